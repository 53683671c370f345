// The demonstration installation: the shipped example configuration (built
// into the program), and "talven-setup init DIR [--force]", which writes it
// as DIR/TALVEN.TOML for DIR and builds the installation from it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "setup/commands.h"
#include "setup/install.h"

namespace setup {

// The text of setup/example.toml.
extern const char kExampleConfig[];

// The system directory the example names, and that init replaces.
inline constexpr char kExampleSystemDirectory[] = "srv/talven";

// The example configuration with the system directory (without its leading
// "/") put in, and the entries that run in it moved along.
std::string ExampleConfigFor(const std::string& system_directory);

// The example configuration for a system directory, parsed.
Config DemoConfig(const std::string& system_directory);

// "init DIR [--force]". Returns the exit status: 0 done, 1 refused or
// failed (message on err).
int RunInit(const CommandLine& line, std::ostream& out, std::ostream& err);

}  // namespace setup
