// Fixture installations for the menu shell's scripted tests: settings,
// menus, users and logo written into a temporary system directory, and a
// run of the shell's loop on the scripted platform.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/script.h"
#include "shared/setup_files.h"
#include "shared/usage_log.h"
#include "talven/shell.h"
#include "tests/support/test_support.h"

namespace shell_test {

// The names every shell test file uses.
namespace script = platform::script;
using testing_support::Attr;
using testing_support::TempDir;
using testing_support::Text;

// Colours chosen so that every role has an attribute of its own.
inline constexpr int kTitle = 14, kText = 15, kFrame = 11, kBarBg = 3,
                     kBarFg = 0, kBackground = 1;
inline constexpr uint8_t kTitleAttr = 0x1E, kTextAttr = 0x1F, kFrameAttr = 0x1B,
                         kBarAttr = 0x30;
inline constexpr char kClick[] = "tone 1000 5";
inline constexpr char kError[] = "tone 200 55";

struct Installation {
  shared::Settings settings;
  std::vector<shared::MainMenuRecord> main;
  std::map<int, std::vector<shared::SubMenuRecord>> subs;
  std::vector<shared::UserRecord> users;
  std::vector<std::string> logo;
  bool write_main = true;
  bool write_subs = true;
  bool write_users = true;
};

// Settings for dir: logging and sign-on security on, letter select on,
// three password attempts, click and error tone on.
shared::Settings TestSettings(const testing_support::TempDir& dir);
// A mask that lets the access numbers given in.
shared::AccessMask Mask(std::initializer_list<int> access_numbers);
shared::MainMenuRecord Main(const std::string& title, int sub_menu,
                            shared::AccessMask mask,
                            const std::string& password = "");
shared::SubMenuRecord Sub(const std::string& title, const std::string& command,
                          shared::AccessMask mask,
                          const std::string& directory = "",
                          const std::string& password = "");
// An installation with users ALICE (access 3, password SECRET) and BOB
// (access 9, no password), three main entries and their sub-menus.
Installation Standard(const testing_support::TempDir& dir);
void Write(const testing_support::TempDir& dir, const Installation& inst);

struct Run {
  std::unique_ptr<talven::ShellState> st;
  bool ended = false;  // the program ended (exit, fatal, chain)
  int status = 0;
  std::string message;
  bool returned = false;  // the loop reached End
};
// Runs the shell's loop until the script runs out or the program ends.
Run RunShell();
// Gives the scripted shell a seat whose notes go into dir/seat: the
// terminal and the process named.
void UseSeat(const testing_support::TempDir& dir,
             const std::string& terminal = "pts-7", long process = 4242,
             long session = 4000);

// Keys: text and [RETURN].
void Type(const std::string& text);
void TypeLine(const std::string& text);
void Code(uint8_t ch);
void SignOnAlice();

// A fresh script and the standard installation in a temporary directory;
// each subject's test class derives from it.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    script::Reset();
    UseSeat(dir);
    inst = Standard(dir);
  }
  // Writes the installation, signs ALICE on, then the given keys; runs.
  shell_test::Run SignedOn(const std::function<void()>& keys = [] {}) {
    Write(dir, inst);
    SignOnAlice();
    keys();
    return RunShell();
  }
  TempDir dir;
  Installation inst;
};

// Row r of the state's screen as code page 437 bytes.
std::string RowText(const talven::ShellState& st, int row);
int Count(const std::vector<std::string>& record, const std::string& line);
// The usage log's records as decoded.
std::vector<shared::LogRecord> LogRecords(const testing_support::TempDir& dir);

}  // namespace shell_test
