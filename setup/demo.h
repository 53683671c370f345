// The ready-made demonstration installation and the command that creates it,
// "talven-setup init DIR [--force]".
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "setup/install.h"

namespace setup {

inline constexpr size_t kMaxSystemDirectory = 50;
inline constexpr size_t kMaxEntryDirectory = 30;

// The demonstration for a system directory (without its leading "/"): its
// menus run harmless commands through batch files in that directory.
Config DemoConfig(const std::string& system_directory);

// The logo: the word TALVEN in large letters and a line of welcome.
std::vector<std::string> DemoLogo();

// "init DIR [--force]": the arguments after the program name. Returns the
// exit status: 0 done, 1 refused or failed (message on err), 2 bad usage.
int RunInit(const std::vector<std::string>& args, std::ostream& out,
            std::ostream& err);

// The whole command line of talven-setup; the exit status.
int SetupMain(const std::vector<std::string>& args, std::ostream& out,
              std::ostream& err);

}  // namespace setup
