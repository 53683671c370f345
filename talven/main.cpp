// Entry point of talven: starts the terminal console and runs the menu
// shell's step loop in one state record; takes no arguments.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "talven/shell.h"

int main() {
  platform::SetProgramName("talven");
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
