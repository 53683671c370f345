// talven-setup share: makes an installation right for a group of users in
// one step (owners, groups and modes) and says what it changed.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "setup/commands.h"

namespace setup {

// The mode a file of the installation gets when shared, by its name in any
// case spelling; nothing for a file that is not the installation's own.
std::optional<unsigned> SharedModeFor(const std::string& name);

int RunShare(const CommandLine& line, std::ostream& out, std::ostream& err);

}  // namespace setup
