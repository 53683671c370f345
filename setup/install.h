// An installation as a plain description (settings, menus, users, logo,
// batch files) and the builder that turns it into the configuration files of
// a system directory.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "shared/settings.h"

namespace setup {

// One entry of the main menu; it opens the sub-menu with its number.
struct MainEntry {
  std::string title;     // at most 32 characters, not blank
  int sub_menu = 0;      // 0-255
  std::string password;  // empty: none; at most 20 characters
  std::vector<int> access;  // access numbers (0-119) that see the entry
};

// One entry of a sub-menu: the program it runs and where.
struct SubEntry {
  std::string title;
  std::string password;
  std::vector<int> access;
  std::string drive;      // one letter, or empty for the system drive
  std::string directory;  // below the root, at most 30 characters
  std::string command;    // command specification, at most 30 characters
};

struct User {
  std::string name;
  std::string password;   // empty: none
  int access_number = 0;  // 0-255
};

// A file written into the system directory as it stands (the batch files of
// "Startup-Sequence" entries).
struct BatchFile {
  std::string name;
  std::string text;
};

struct Config {
  shared::Settings settings;
  std::vector<MainEntry> main_menu;
  std::map<int, std::vector<SubEntry>> sub_menus;  // keyed by sub-menu number
  std::vector<User> users;
  std::vector<std::string> logo;  // up to 15 lines of up to 72 characters
  std::vector<BatchFile> batch_files;
};

// The first thing in config that cannot be written or could never be used
// (a field too long, an access number out of range, a password that cannot
// be typed at the prompt), as a sentence; empty when all is well.
std::string CheckConfig(const Config& config);

// Writes TALVEN.MAN, TALVEN.SUB, TALVEN.USR, LOGO.TXT, the batch files and
// last TALVEN.SET into dir, each through a temporary file and a rename.
// Nothing is written when the description does not pass CheckConfig.
bool BuildInstallation(const Config& config, const std::string& dir,
                       std::string* error);

}  // namespace setup
