// A run of talven-setup's command line on the scripted platform, with what
// it wrote to each stream.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "setup/commands.h"

namespace setup_test {

struct SetupRun {
  int status;
  std::string out;
  std::string err;
};

inline SetupRun RunSetup(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = setup::SetupMain(args, out, err);
  return {status, out.str(), err.str()};
}

}  // namespace setup_test
