// talven-setup: the setup program's command line; the work is done in
// setup_logic so that tests can run it on the scripted platform.
#include <iostream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/processes.h"
#include "setup/demo.h"

int main(int argc, char** argv) {
  platform::SetProgramName("talven-setup");
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The hub started by the menu shell says so in its title (setup/hub.cpp).
  platform::KeepArgumentArea(argc, argv);
  return setup::SetupMain(args, std::cout, std::cerr);
}
