// The command line of talven-setup: build, dump, log, init and, without
// arguments, the setup hub; and the build from a configuration file that the
// command and the hub share.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace setup {

// What a build from a configuration file did: the messages name the file
// and line of each problem.
struct BuildReport {
  bool ok = false;
  std::string dir;                    // the system directory, absolute
  std::vector<std::string> errors;    // why nothing was written
  std::vector<std::string> warnings;  // written, but worth a look
  std::vector<std::string> written;   // names of the files put in place
};

// Reads config_path, checks it and writes the installation into dir
// (created when missing). A configuration without a system directory gets
// dir's. Nothing in dir changes unless every check passes.
// Unless allow_unusable, a configuration that leaves nobody able to sign on
// or has no main menu is refused.
BuildReport BuildFromFile(const std::string& config_path,
                          const std::string& dir, bool allow_unusable = false);

// Makes path absolute against the current directory and removes ".", ".."
// and repeated separators without touching the file system.
std::string AbsoluteLexical(const std::string& path);

// Reads "DIR" and an optional "FLAG" in any order; false for anything else.
bool ParseDirAndFlag(const std::vector<std::string>& args,
                     const std::string& flag, std::string* dir, bool* flag_set);

// The whole command line of talven-setup (without the program name); the
// exit status: 0 done, 1 failed, 2 bad usage.
int SetupMain(const std::vector<std::string>& args, std::ostream& out,
              std::ostream& err);

}  // namespace setup
