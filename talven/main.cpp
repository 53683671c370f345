// Entry point of talven: starts the terminal console and runs the menu
// shell's step loop in one state record. Arguments are ignored (as a login
// shell it may be given some), except --help or --version alone.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/processes.h"
#include "talven/shell.h"

namespace {

const char kHelp[] =
    "usage: talven\n"
    "  The menu shell of the installation in the current directory (the\n"
    "  one that holds TALVEN.SET). Other arguments are ignored.\n"
    "  --version  prints the version\n"
    "See talven(1).\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("talven %s\n", TALVEN_VERSION);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  platform::SetProgramName("talven");
  // The title says what the shell does, for ps, w and talven-setup who.
  platform::KeepArgumentArea(argc, argv);
  std::string why;
  if (!platform::ConsoleStart(&why)) {
    const std::string reason =
        why.empty() || why == "needs a terminal" ? "" : " (" + why + ")";
    std::fprintf(stderr, "talven: needs a terminal%s\n", reason.c_str());
    return 1;
  }
  auto state = std::make_unique<talven::ShellState>();
  talven::RunShell(*state);
  platform::ConsoleStop();
  return 0;
}
