// The setup hub: the screen SETUP.EXE shows when the menu shell or the
// report program hands over to it, from which the user goes back to the
// shell, on to the usage report, or rebuilds the configuration.
#pragma once

#include <ostream>
#include <string>

#include "shared/hand_over.h"

namespace setup {

enum class HubStart {
  kHandedOver,  // started through a hand-over, with its block
  kFromPrompt,  // started at the prompt in a system directory
};

// The user the hub hands to the report program when it was started at the
// prompt, where nobody is signed on: the report program runs only for a
// block that names a user.
inline shared::SignedOnUser PromptSession() {
  return shared::SignedOnUser{"SETUP", "", 0, 0};
}

// Runs the hub until it chains to talven or ruvak in program_dir (it does
// not return then); returns the exit status when it ends otherwise: 1
// without a terminal or when the setup password is refused.
int RunHub(const shared::HandOver& block, HubStart start,
           const std::string& program_dir, std::ostream& err);

// The directory of the running program, links resolved: where talven and
// ruvak are installed beside talven-setup (SETUP.EXE is a link to it).
std::string ProgramDirectory();

}  // namespace setup
