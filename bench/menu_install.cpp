// Writes the installation the menu benchmark runs in: a main menu of 13
// entries that everyone sees, the first opening a sub-menu whose one entry
// runs `true` in the installation, no mouse, no screen blanking, logging on,
// and the hand-over block that starts the shell at the main menu. With
// --mouse the mouse switch is 1.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "shared/hand_over.h"
#include "shared/settings.h"
#include "shared/setup_files.h"

namespace {

bool Write(const std::string& path, const std::string& bytes) {
  std::string error;
  if (!shared::WriteFileAtomic(path, bytes, &error)) {
    std::fprintf(stderr, "menu_install: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool mouse = argc == 3 && std::string(argv[2]) == "--mouse";
  if ((argc != 2 && !mouse) || argv[1][0] != '/') {
    std::fprintf(stderr, "usage: menu_install ABSOLUTE-DIR [--mouse]\n");
    return 2;
  }
  const std::string dir = argv[1];
  shared::Settings s;
  s.system_title = "Benchmark System";
  s.system_drive = "C";
  s.system_directory = dir.substr(1);
  s.sign_on_security = 1;
  s.logging = 1;
  s.mouse = mouse ? 1 : 0;
  s.colors = shared::Colors{14, 7, 11, 3, 15, 1, 0};
  s.screen_blank_delay = "00:00";
  s.password_attempts = 3;
  s.letter_select = 1;
  s.reserved = "       ";
  std::vector<shared::MainMenuRecord> main;
  std::vector<std::string> titles;
  for (int i = 1; i <= 13; ++i) {
    shared::MainMenuRecord r;
    r.title = "Menu entry number " + std::to_string(i);
    r.sub_menu = static_cast<uint8_t>(i);
    for (int a = 0; a < 120; ++a) shared::AllowAccess(r.access, a);
    main.push_back(r);
  }
  std::string man, sub, usr, error;
  shared::SubMenuRecord run_true;
  run_true.title = "Run true";
  for (int a = 0; a < 120; ++a) shared::AllowAccess(run_true.access, a);
  run_true.drive = "C";
  run_true.directory = s.system_directory;
  run_true.command = "true";
  if (!shared::EncodeMainMenuFile(main, &man, &error) ||
      !shared::EncodeSubMenuFile({{1, {run_true}}}, &sub, &error) ||
      !shared::EncodeUserFile({{"BENCH", 1, ""}}, &usr, &error)) {
    std::fprintf(stderr, "menu_install: %s\n", error.c_str());
    return 1;
  }
  shared::HandOver block;
  block.system_drive = "C";
  block.system_directory = s.system_directory;
  block.user.user_name = "BENCH";
  block.user.access_number = 1;
  return Write(dir + "/TALVEN.SET", shared::EncodeSettings(s)) &&
                 Write(dir + "/TALVEN.MAN", man) &&
                 Write(dir + "/TALVEN.SUB", sub) &&
                 Write(dir + "/TALVEN.USR", usr) &&
                 Write(dir + "/BLOCK", shared::EncodeHandOver(block))
             ? 0
             : 1;
}
