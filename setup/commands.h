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

// The operands and options given to one command, as its table entry allows.
struct CommandLine {
  std::vector<std::string> operands;
  std::vector<std::string> options;
};

// One command of talven-setup: the names of its operands in order (used in
// messages), how many of them are required, whether the last may repeat,
// and the options it takes (one that ends in "=" takes a value, given as
// "--by=user" or "--by user").
struct CommandForm {
  const char* name;
  std::vector<std::string> operands;
  size_t required;
  bool repeat_last;
  std::vector<std::string> options;
  int (*run)(const CommandLine& line, std::ostream& out, std::ostream& err);
};

// Sorts args into operands and options by form. False with a one-line reason
// naming the wrong argument: an unknown option, an operand too many, a
// missing required or an empty one. "--" makes all that follow operands.
bool ParseCommandLine(const CommandForm& form,
                      const std::vector<std::string>& args, CommandLine* line,
                      std::string* error);

// Whether the option was given.
bool HasOption(const CommandLine& line, const std::string& option);
// The values given to an option that takes one, in order.
std::vector<std::string> OptionValues(const CommandLine& line,
                                      const std::string& option);

// Prints "talven-setup: <what>; see talven-setup --help" on err and returns
// the status of wrong use, 2.
int WrongUse(std::ostream& err, const std::string& what);

// The whole command line of talven-setup (without the program name); the
// exit status: 0 done, 1 failed, 2 bad usage.
int SetupMain(const std::vector<std::string>& args, std::ostream& out,
              std::ostream& err);

}  // namespace setup
