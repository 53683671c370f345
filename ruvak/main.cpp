// Entry point of ruvak: the real platform is linked in; the program logic
// does the rest. Arguments are ignored, except --help or --version alone.
#include <cstdio>
#include <cstring>

#include "platform/processes.h"
#include "ruvak/report.h"

namespace {

const char kHelp[] =
    "usage: ruvak\n"
    "  The usage report program, started by the setup hub (SETUP.EXE) with\n"
    "  the signed-on user handed over; started from the prompt it shows its\n"
    "  banner and ends. Other arguments are ignored.\n"
    "  --version  prints the version\n"
    "See ruvak(1).\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("ruvak %s\n", TALVEN_VERSION);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  // The title says the user is in setup, for ps, w and talven-setup who.
  platform::KeepArgumentArea(argc, argv);
  return ruvak::RunReportProgram();
}
