// Writes the seed corpus of the fuzz targets, one directory per target under
// the directory given (tests/fuzz/corpus), from the writers the setup and
// report programs use, so that every seed is a file they would write.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ruvak/printer_config.h"
#include "shared/hand_over.h"
#include "shared/settings.h"
#include "shared/setup_files.h"
#include "shared/usage_log.h"

namespace {

// Builds sample files in memory and writes each below root, in a directory named after the target
// it feeds. main sets root before any seed function runs, since Seed joins it to every path. Most
// content comes from the shared and ruvak encoders, while some seeds are then cut or padded and a
// few are typed out as literals. Encoders that can refuse their input are wrapped in Require,
// which ends the program; seeds written up to then stay on disk.
std::filesystem::path root;

// A seed of the same name is replaced, and binary mode keeps the line ends in bytes from being
// translated.
void Seed(const std::string& target, const std::string& name,
          const std::string& bytes) {
  const std::filesystem::path dir = root / target;
  std::filesystem::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Because error is a reference, a call such as Require(Encode(..., &error), error) prints the text
// the encoder stored, whichever argument is evaluated first.
void Require(bool ok, const std::string& error) {
  if (!ok) {
    std::fprintf(stderr, "make_corpus: %s\n", error.c_str());
    std::exit(1);
  }
}

void SettingsSeeds() {
  shared::Settings s;
  s.system_title = "DEMONSTRATION SYSTEM";
  s.system_drive = "C";
  s.system_directory = "TALVEN";
  s.setup_password = "SETUP";
  s.dos_password = "DOS";
  s.dos_exit_command = "EXIT";
  s.sign_on_security = 1;
  s.logging = 1;
  s.mouse = 1;
  s.screen_blank_delay = "05:00";
  s.password_attempts = 3;
  s.key_click = 1;
  s.key_click_frequency = 1000;
  s.error_tone = 1;
  s.error_tone_frequency = 440;
  s.reserved = "       ";
  const std::string full = shared::EncodeSettings(s);
  Seed("fuzz_settings", "demo.set", full);
  // Keeps at most the first 100 bytes of the same encoding, as a start for input that ends early.
  Seed("fuzz_settings", "short.set", full.substr(0, 100));
  shared::Settings plain;
  plain.system_drive = "C";
  plain.screen_blank_delay = "00:00";
  plain.reserved = "       ";
  Seed("fuzz_settings", "defaults.set", shared::EncodeSettings(plain));
}

void MenuSeeds() {
  std::vector<shared::MainMenuRecord> main(3);
  main[0].title = "Word Processing";
  main[0].sub_menu = 0;
  shared::AllowAccess(main[0].access, 0);
  main[1].title = "Accounts";
  main[1].sub_menu = 1;
  main[1].password = "LEDGER";
  shared::AllowAccess(main[1].access, 5);
  shared::AllowAccess(main[1].access, 119);
  main[2].title = "Games";
  main[2].sub_menu = 2;
  // No access number is allowed for this entry, so it keeps the mask of a new record, unlike the
  // two above.
  main[2].password = "PLAY";
  std::string bytes, error;
  Require(shared::EncodeMainMenuFile(main, &bytes, &error), error);
  // One record's length of blanks follows the encoded entries, so that the input goes on after the
  // last real one.
  Seed("fuzz_main_menu", "three.man",
       bytes + std::string(shared::kMainRecordSize, ' '));

  // The keys are sub-menu numbers as the main entries hold them: 0 for Word Processing and 1 for
  // Accounts. Games names 2, which has no block here.
  std::map<int, std::vector<shared::SubMenuRecord>> blocks;
  shared::SubMenuRecord edit;
  edit.title = "Editor";
  edit.drive = "C";
  edit.directory = "\\APPS\\EDIT";
  edit.command = "EDIT";
  shared::AllowAccess(edit.access, 0);
  // Copied once edit is complete, so its drive, directory and access mask carry over and only the
  // differences are set.
  shared::SubMenuRecord sheet = edit;
  sheet.title = "Spreadsheet";
  sheet.password = "CELLS";
  sheet.command = "CALC /Q";
  blocks[0] = {edit, sheet};
  shared::SubMenuRecord ledger = edit;
  ledger.title = "Ledger";
  ledger.directory = "\\ACCOUNTS";
  ledger.command = "LEDGER.BAT";
  blocks[1] = {ledger};
  Require(shared::EncodeSubMenuFile(blocks, &bytes, &error), error);
  Seed("fuzz_sub_menu", "two_blocks.sub", bytes);
}

void UserSeeds() {
  // The fuzz target expects a password field to begin with the byte 255 minus the access number:
  // 255 for ADMIN, 250 for CLERK, 136 for GUEST. With its empty password, GUEST's field is that
  // one byte alone.
  std::vector<shared::UserRecord> users = {
      {"ADMIN", 0, "SECRET"}, {"CLERK", 5, "LEDGER"}, {"GUEST", 119, ""}};
  std::string bytes, error;
  Require(shared::EncodeUserFile(users, &bytes, &error), error);
  Seed("fuzz_user_file", "three.usr", bytes);
  // Typed out by hand to vary the form: no quotes and blanks around the comma, then quotes on the
  // second field only, then the DOS end-of-file byte 1A.
  Seed("fuzz_user_file", "unquoted.usr", "ANN , x\r\nBOB,\"y\"\r\n\x1a");
}

void LogSeeds() {
  shared::LogRecord header;
  header.application = "TALVEN";
  header.date = "03-07-26";
  // In a header this field carries the number of the last record as text: 4 for header, blank,
  // done and dos.
  header.start_time = " 4";
  const shared::LogRecord blank;
  shared::LogRecord done{"ADMIN", "Editor", "03-07-26", "09:05:01", "09:30:12"};
  // The empty stop time leaves this use open, where the one before it is closed.
  shared::LogRecord dos{"CLERK", "DOS", "03-07-26", "10:00:00", ""};
  Seed("fuzz_usage_log", "dos_open.log",
       shared::EncodeLogRecord(header) + shared::EncodeLogRecord(blank) +
           shared::EncodeLogRecord(done) + shared::EncodeLogRecord(dos));
  // Two records follow from this header, itself and the blank one; the number has no leading blank
  // this time. Application and date carry over from above.
  header.start_time = "2";
  header.user_name = "ADMIN";
  Seed("fuzz_usage_log", "new.log",
       shared::EncodeLogRecord(header) + shared::EncodeLogRecord(blank));
  // The header names record 32767 as the last although it is the only record in the file.
  header.start_time = " 32767";
  Seed("fuzz_usage_log", "full.log", shared::EncodeLogRecord(header));
  Seed("fuzz_usage_log", "empty.log", "");
}

void OtherSeeds() {
  Seed("fuzz_printer_info", "lpt1.pif",
       ruvak::EncodePrinterInfo(ruvak::PrinterInfo{}));
  Seed("fuzz_printer_info", "com2.pif",
       ruvak::EncodePrinterInfo(ruvak::PrinterInfo{"COM2", -60}));

  Seed("fuzz_logo", "two_lines.txt",
       shared::EncodeLogo({"   WELCOME", "   to the demonstration system"}));

  shared::HandOver block;
  block.launch_drive = "C";
  block.launch_directory = "\\APPS\\EDIT";
  block.launch_command = "EDIT";
  block.system_drive = "C";
  block.system_directory = "TALVEN";
  block.user.user_name = "ADMIN";
  block.user.password = "SECRET";
  block.user.access_number = 5;
  block.user.pending_access_number = -1;
  Seed("fuzz_hand_over", "launch.blk", shared::EncodeHandOver(block));
  Seed("fuzz_hand_over", "empty.blk",
       shared::EncodeHandOver(shared::HandOver{}));

  // Paths go in as plain text: mixed case below a drive, a step to the parent without a drive, and
  // a drive with nothing after it.
  Seed("fuzz_linux_path", "deep.txt", "C:\\alpha\\BETA\\gamma.txt");
  Seed("fuzz_linux_path", "relative.txt", "menu\\SUB\\..\\Dos.Bat");
  Seed("fuzz_linux_path", "drive_only.txt", "D:");
}

}  // namespace

// A wrong argument count returns 2 before anything is written. The seed functions share nothing
// but root, so their order is free.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_DIRECTORY\n", argv[0]);
    return 2;
  }
  root = argv[1];
  SettingsSeeds();
  MenuSeeds();
  UserSeeds();
  LogSeeds();
  OtherSeeds();
  return 0;
}
