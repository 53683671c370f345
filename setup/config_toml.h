// The configuration file: a readable TOML description of an installation,
// read into a Config (every value checked for its type and its place) and
// written back from one (what dump prints).
#pragma once

#include <string>
#include <vector>

#include "setup/install.h"

namespace setup {

// Parses text (the contents of file_name, used in messages) into config.
// False with problems naming the line and the field: a TOML syntax error,
// an unknown key, a value of the wrong type, or any limit of the formats.
// Warnings are returned for values that are allowed but likely mistakes.
[[nodiscard]] bool ParseConfig(const std::string& text,
                               const std::string& file_name, Config* config,
                               std::vector<Problem>* problems,
                               std::vector<Problem>* warnings);

// The configuration file that describes config, passwords as "********"
// unless show_passwords; heading is written as comment lines at the top.
std::string WriteConfig(const Config& config, bool show_passwords,
                        const std::vector<std::string>& heading);

// True when any password of config is not empty.
bool HoldsPasswords(const Config& config);

}  // namespace setup
