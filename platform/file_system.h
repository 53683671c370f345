// File-system services beyond the File class that the setup program and the
// log need: directories, links, the running executable and a rename that
// never replaces (posix_file.cpp); and the setup hub's chain to a program
// by its path (posix_system.cpp, scripted in script_exec.cpp).
#pragma once

#include <string>

namespace platform {

// Creates the directory and any missing parents (like mkdir -p).
bool MakeDirectories(const std::string& path, std::string* error);
// Makes link a symbolic link to target, replacing whatever link named.
bool MakeSymlink(const std::string& target, const std::string& link,
                 std::string* error);
// The absolute path of the running executable, links resolved.
std::string SelfExecutable();
// The absolute, link-free form of an existing path; empty when it fails.
std::string RealPath(const std::string& path);
// Renames from to to only when to does not exist; false with "File exists"
// when it does.
bool RenameNoReplace(const std::string& from, const std::string& to,
                     std::string* error);

// Replaces the program by the executable at path, started in the current
// directory with block_bytes on descriptor 3, as ChainTo does for
// ./PROGRAM. Returns only on failure, with the reason; the console has been
// stopped before.
std::string ChainToPath(const std::string& path, const std::string& block_bytes);

}  // namespace platform
