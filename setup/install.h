// An installation as a plain description (settings, menus, users, logo,
// batch files), the checks of every limit of the file formats, the builder
// that writes the files of a system directory and the reader that takes them
// back.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "shared/settings.h"
#include "shared/usage_syslog.h"

namespace setup {

// Where the parts of one item stood in the configuration file (0: unknown),
// for messages that name the line.
struct Lines {
  int item = 0;
  std::map<std::string, int> fields;
  // Text fields given as the list of their stored bytes.
  std::set<std::string> as_stored;
};

// The line of a field, or of its item when the field was not written.
int LineOf(const Lines& lines, const std::string& field);

// Texts below are the bytes the files hold: screen texts in the PC
// character set, paths and commands as Linux takes them.

// One entry of the main menu; it opens the sub-menu with its number.
struct MainEntry {
  std::string title;        // 1-32 characters, not blank
  int sub_menu = 0;         // 0-255
  std::string password;     // empty: none; at most 20 characters
  std::vector<int> access;  // access numbers (0-119) that see the entry
  Lines lines;
};

// One entry of a sub-menu: the program it runs and where.
struct SubEntry {
  std::string title;
  std::string password;
  std::vector<int> access;
  std::string drive;      // one letter, or empty for the system drive
  std::string directory;  // below the root, at most 30 characters
  std::string command;    // command specification, at most 30 characters
  Lines lines;
};

struct User {
  std::string name;
  std::string password;   // empty: none
  int access_number = 0;  // 0-255
  Lines lines;
};

// A "Startup-Sequence" batch file written into the system directory as it
// stands.
struct BatchFile {
  std::string name;  // STARTxxx.BAT
  std::string text;
  Lines lines;
};

struct Config {
  shared::Settings settings;
  // False when the configuration leaves the system directory to the build,
  // which names the directory it writes to.
  bool system_directory_given = true;
  std::vector<MainEntry> main_menu;
  std::map<int, std::vector<SubEntry>> sub_menus;  // keyed by sub-menu number
  std::vector<User> users;
  bool has_logo = false;
  std::vector<std::string> logo;  // up to 15 lines of up to 72 characters
  std::vector<BatchFile> batch_files;
  // Whether the shell also sends its usage records to the system log, and
  // when it signs an idle user off (TALVEN.SYS).
  shared::SystemLogSetting system_log;
  Lines system_log_lines;
  Lines shell_lines;
  Lines settings_lines;                 // fields by setting key
  std::map<int, Lines> sub_menu_lines;  // by sub-menu number
  Lines logo_lines;
};

// One thing wrong with a configuration: the line, the field in words, and
// the problem.
struct Problem {
  int line = 0;
  std::string field;
  std::string text;
};

// "LINE: FIELD: TEXT" (without the line when it is unknown).
std::string ProblemText(const Problem& p);

// Every value that cannot be written or could never be used (a field too
// long, a number out of range, a password that cannot be typed at the
// prompt), in file order of the checks; empty when all is well.
std::vector<Problem> ConfigProblems(const Config& config);
// What is allowed but probably a mistake (an entry nobody sees, a sub-menu
// that no entry opens, a user who can never sign on).
std::vector<Problem> ConfigWarnings(const Config& config);
// The first problem as text, or empty.
std::string CheckConfig(const Config& config);

// The password that dump writes in place of every password.
inline constexpr char kHiddenPassword[] = "********";

// Name and bytes of one file of an installation.
struct OutputFile {
  std::string name;
  std::string bytes;
};

// The files of the installation in the order they are put in place, the
// settings file last; false with the problems when config does not pass.
[[nodiscard]] bool EncodeInstallation(const Config& config,
                                      std::vector<OutputFile>* files,
                                      std::vector<Problem>* problems);

// True when a password of the settings is not empty.
bool SettingsHoldPasswords(const shared::Settings& s);

// True when the file of that name (TALVEN.SET, .MAN, .SUB, .USR) holds a
// password of config.
bool FileHoldsPasswords(const Config& config, const std::string& name);

// Writes the files of config into dir: each first to a temporary name
// beside it, and only when every one is written are they renamed into
// place, the settings file last. On any failure nothing in dir changes.
[[nodiscard]] bool BuildInstallation(const Config& config,
                                     const std::string& dir,
                                     std::string* error);

// Reads the installation in dir back through the programs' own readers.
// Notes on what the programs would not read, or what a configuration could
// not hold exactly, go to notes.
[[nodiscard]] bool ReadInstallation(const std::string& dir, Config* config,
                                    std::vector<std::string>* notes,
                                    std::string* error);

}  // namespace setup
