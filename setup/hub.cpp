// The setup hub, drawn in the report program's style with the colours of
// TALVEN.SET: A) back to the menu shell, B) the usage report, C) a rebuild
// from TALVEN.TOML with its result shown. It owns its screen and the block
// it received, and ends by chaining to talven or ruvak beside itself.
#include "setup/hub.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/platform.h"
#include "setup/commands.h"
#include "shared/input.h"
#include "shared/screen.h"
#include "shared/settings.h"

namespace setup {
namespace {

constexpr int kItems = 3;
const char* const kItemText[kItems] = {"Return to the Menu Shell",
                                       "Usage Report",
                                       "Rebuild from TALVEN.TOML"};
constexpr int kFirstItemRow = 10;
constexpr int kItemColumn = 27;  // the letter; the bar starts two after it
constexpr int kResultRow = 17;
constexpr int kResultRows = 5;
constexpr int kResultColumn = 4;
constexpr int kResultWidth = 74;
constexpr int kPasswordRow = 12;
constexpr int kPasswordLabelColumn = 22;
constexpr int kPasswordColumn = 38;
constexpr int kPasswordWidth = 20;
constexpr uint8_t kReturn = 13, kEscape = 27, kBackspace = 8;

struct HubState {
  shared::Screen screen;
  shared::FunctionKeys keys;
  shared::KeyStream ks;
  shared::Settings settings;
  shared::HandOver block;
  HubStart start = HubStart::kHandedOver;
  int current = 0;
  int previous = 0;
  std::vector<std::string> result;  // lines shown below the items
  std::string program_dir;
};

int ItemRow(int item) { return kFirstItemRow + 2 * item; }

// Writes text at (row, col) in a foreground on the settings' background.
void Put(HubState& st, int row, int col, int fg, const std::string& text) {
  shared::SetColor(st.screen, fg, st.settings.colors.background);
  shared::Locate(st.screen, row, col);
  shared::Print(st.screen, text);
}

std::string SystemDirectoryPath(const shared::Settings& s) {
  return platform::LinuxPath(s.system_drive + ":\\" + s.system_directory);
}

// Cuts the messages into lines of the result area; the last line shown
// ends in "..." when more would follow.
std::vector<std::string> Wrap(const std::vector<std::string>& messages) {
  std::vector<std::string> lines;
  for (const std::string& m : messages) {
    std::string rest = m;
    while (rest.size() > static_cast<size_t>(kResultWidth)) {
      size_t cut = rest.rfind(' ', static_cast<size_t>(kResultWidth));
      if (cut == std::string::npos || cut == 0) {
        cut = static_cast<size_t>(kResultWidth);
      }
      lines.push_back(rest.substr(0, cut));
      rest = rest.substr(cut + (rest[cut] == ' ' ? 1 : 0));
    }
    lines.push_back(rest);
  }
  if (lines.size() > static_cast<size_t>(kResultRows)) {
    lines.resize(kResultRows);
    std::string& last = lines.back();
    if (last.size() > static_cast<size_t>(kResultWidth - 3)) {
      last.resize(kResultWidth - 3);
    }
    last += "...";
  }
  return lines;
}

void DrawBar(HubState& st, int item, bool selected) {
  const shared::Colors& c = st.settings.colors;
  shared::SetColor(st.screen, selected ? c.bar_fg : c.text,
                   selected ? c.bar_bg : c.background);
  shared::Locate(st.screen, ItemRow(item), kItemColumn + 2);
  shared::Print(st.screen, std::string(" ") + kItemText[item] + " ");
}

void MoveBar(HubState& st) {
  DrawBar(st, st.previous, false);
  DrawBar(st, st.current, true);
  st.previous = st.current;
}

void DrawResult(HubState& st) {
  for (int r = 0; r < kResultRows; ++r) {
    Put(st, kResultRow + r, kResultColumn, st.settings.colors.text,
        std::string(kResultWidth, ' '));
  }
  const std::vector<std::string> lines = Wrap(st.result);
  for (size_t i = 0; i < lines.size(); ++i) {
    Put(st, kResultRow + static_cast<int>(i), kResultColumn,
        i == 0 ? st.settings.colors.title : st.settings.colors.text, lines[i]);
  }
  shared::ShowCursor(st.screen, false);
}

void DrawHub(HubState& st) {
  const shared::Colors& c = st.settings.colors;
  shared::DrawScreenFrame(st.screen, c, "S E T U P");
  const std::string where = "System directory " + SystemDirectoryPath(st.settings);
  Put(st, 7, 40 - shared::RoundHalfEven(static_cast<double>(where.size()) / 2.0),
      c.text, where);
  Put(st, 24, 24, c.title, "[ESC] - RETURN TO THE MENU SHELL");
  for (int i = 0; i < kItems; ++i) {
    Put(st, ItemRow(i), kItemColumn, c.text,
        std::string(1, static_cast<char>('A' + i)) + ") " + kItemText[i]);
  }
  st.previous = st.current;
  DrawBar(st, st.current, true);
  DrawResult(st);
}

// Reads TALVEN.SET from the current directory, or from the system
// directory the block names; then makes the system directory current.
bool LoadSettings(HubState& st, std::string* error) {
  if (!shared::ReadSettings(st.ks, st.block, &st.settings, error)) {
    if (st.block.system_drive.empty()) return false;
    const shared::HandOver received = st.block;
    if (!platform::ChangeDir(platform::LinuxPath(
            received.system_drive + ":\\" + received.system_directory)) ||
        !shared::ReadSettings(st.ks, st.block, &st.settings, error)) {
      return false;
    }
  }
  platform::ChangeDir(SystemDirectoryPath(st.settings));
  return true;
}

bool IsExecutable(const std::string& path) {
  std::error_code ec;
  const auto st = std::filesystem::status(path, ec);
  return !ec && std::filesystem::is_regular_file(st) &&
         (st.permissions() & std::filesystem::perms::owner_exec) !=
             std::filesystem::perms::none;
}

// Starts program with the block, from the system directory; returns only
// when it cannot be found (with the reason shown).
void ChainToProgram(HubState& st, const std::string& program) {
  const std::string path = st.program_dir + "/" + program;
  if (!IsExecutable(path)) {
    st.result = {"Cannot start " + program + ": " + path +
                 " is not an executable program."};
    shared::ErrorTone(st.settings);
    DrawResult(st);
    return;
  }
  shared::HandOver block = st.block;
  // The report program runs only for a block that names a user; a session
  // started at the prompt has none, and the shell is started to ask who is
  // there, also after a round through the report program.
  if (program == "ruvak" && block.user.user_name.empty()) {
    block.user = PromptSession();
  } else if (program == "talven" && block.user == PromptSession()) {
    block.user = shared::SignedOnUser{};
  }
  shared::Present(st.screen);
  const std::string why =
      platform::ChainToPath(path, shared::EncodeHandOver(block));
  platform::Fatal("cannot start " + path + ": " + why);
}

void Rebuild(HubState& st) {
  const std::string config = platform::LinuxPath("TALVEN.TOML");
  std::error_code ec;
  if (!std::filesystem::exists(config, ec)) {
    st.result = {"There is no TALVEN.TOML in the system directory; nothing "
                 "was changed."};
    shared::ErrorTone(st.settings);
    DrawResult(st);
    return;
  }
  const BuildReport report = BuildFromFile(config, ".");
  if (!report.ok) {
    st.result = {"Not rebuilt; the installation is as it was."};
    st.result.insert(st.result.end(), report.errors.begin(),
                     report.errors.end());
    shared::ErrorTone(st.settings);
    DrawResult(st);
    return;
  }
  std::string written;
  for (const std::string& name : report.written) written += " " + name;
  st.result = {"Rebuilt from TALVEN.TOML:" + written + "."};
  for (const std::string& w : report.warnings) st.result.push_back("Warning: " + w);
  // The colours may have changed with the settings.
  std::string error;
  if (!shared::ReadSettings(st.ks, st.block, &st.settings, &error)) {
    platform::Fatal(error);
  }
  DrawHub(st);
}

// Asks for the setup password; false when the user gives up ([ESC]) or
// the attempts of the settings are used up.
bool AskSetupPassword(HubState& st) {
  const shared::Colors& c = st.settings.colors;
  shared::DrawScreenFrame(st.screen, c, "S E T U P");
  Put(st, 24, 34, c.title, "[ESC] - CANCEL");
  Put(st, kPasswordRow, kPasswordLabelColumn, c.title, "SETUP PASSWORD: ");
  int tries = 0;
  for (;;) {
    std::string typed;
    auto draw_input = [&] {
      shared::SetColor(st.screen, c.bar_fg, c.bar_bg);
      shared::Locate(st.screen, kPasswordRow, kPasswordColumn);
      shared::Print(st.screen, std::string(typed.size(), '*') +
                                   std::string(kPasswordWidth - typed.size(), ' '));
      shared::Locate(st.screen, kPasswordRow,
                     kPasswordColumn +
                         static_cast<int>(typed.size() < kPasswordWidth
                                              ? typed.size()
                                              : kPasswordWidth - 1));
      shared::ShowCursor(st.screen, true);
    };
    draw_input();
    for (;;) {
      const platform::Key key = shared::WaitKey(st.screen, st.keys);
      if (key.ch == kReturn) break;
      if (key.ch == kEscape) return false;
      uint8_t ch = key.ch;
      if (ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 'a' + 'A');
      if (ch == kBackspace || (key.Extended() && key.scan == platform::scan::kLeft)) {
        if (typed.empty()) {
          shared::ErrorTone(st.settings);
        } else {
          typed.pop_back();
        }
      } else if (ch >= 32 && ch <= 90 && typed.size() < kPasswordWidth) {
        if (typed.empty()) {
          Put(st, kPasswordRow + 3, 3, c.title, std::string(76, ' '));
        }
        typed += static_cast<char>(ch);
        shared::KeyClick(st.settings);
      } else {
        shared::ErrorTone(st.settings);
      }
      draw_input();
    }
    if (!typed.empty() && typed == st.settings.setup_password) {
      shared::ShowCursor(st.screen, false);
      return true;
    }
    shared::ErrorTone(st.settings);
    const std::string message = "INVALID PASSWORD";
    Put(st, kPasswordRow + 3, 40 - static_cast<int>(message.size()) / 2,
        c.title, message);
    ++tries;
    if (st.settings.password_attempts != 0 &&
        tries >= st.settings.password_attempts) {
      return false;
    }
  }
}

void ChooseItem(HubState& st, int item) {
  st.current = item;
  MoveBar(st);
  if (item == 0) ChainToProgram(st, "talven");
  if (item == 1) ChainToProgram(st, "ruvak");
  if (item == 2) Rebuild(st);
}

}  // namespace

std::string ProgramDirectory() {
  const std::string self = platform::SelfExecutable();
  const size_t slash = self.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : self.substr(0, slash);
}

int RunHub(const shared::HandOver& block, HubStart start,
           const std::string& program_dir, std::ostream& err) {
  std::string why;
  if (!platform::ConsoleStart(&why)) {
    err << "talven-setup: the setup hub needs a terminal"
        << (why.empty() ? "" : " (" + why + ")") << "\n";
    return 1;
  }
  auto st = std::make_unique<HubState>();
  st->block = block;
  st->start = start;
  st->program_dir = program_dir;
  if (!LoadSettings(*st, &why)) platform::Fatal(why);
  if (start == HubStart::kFromPrompt) {
    if (!st->settings.setup_password.empty() && !AskSetupPassword(*st)) {
      platform::ConsoleStop();
      err << "talven-setup: the setup password was not given\n";
      return 1;
    }
  }
  DrawHub(*st);
  for (;;) {
    const platform::Key key = shared::WaitKey(st->screen, st->keys);
    uint8_t ch = key.ch;
    if (ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 'a' + 'A');
    if (ch == kReturn) {
      ChooseItem(*st, st->current);
    } else if (ch == kEscape) {
      ChooseItem(*st, 0);
    } else if (ch >= 'A' && ch < 'A' + kItems) {
      ChooseItem(*st, ch - 'A');
    } else if (key.Extended() && (key.scan == platform::scan::kUp ||
                                  key.scan == platform::scan::kLeft)) {
      st->current = (st->current + kItems - 1) % kItems;
      MoveBar(*st);
      shared::KeyClick(st->settings);
    } else if (key.Extended() && (key.scan == platform::scan::kDown ||
                                  key.scan == platform::scan::kRight)) {
      st->current = (st->current + 1) % kItems;
      MoveBar(*st);
      shared::KeyClick(st->settings);
    } else if (key.Extended() && key.scan == platform::scan::kHome) {
      st->current = 0;
      MoveBar(*st);
      shared::KeyClick(st->settings);
    } else if (key.Extended() && key.scan == platform::scan::kEnd) {
      st->current = kItems - 1;
      MoveBar(*st);
      shared::KeyClick(st->settings);
    } else {
      shared::ErrorTone(st->settings);
    }
  }
}

}  // namespace setup
