// The setup hub, drawn in the report program's style with the colours of
// TALVEN.SET: A) back to the menu shell, B) the usage report, C) a rebuild
// from TALVEN.TOML with its result shown. It owns its screen and the block
// it received, and ends by chaining to talven or ruvak beside itself.
#include "setup/hub.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/platform.h"
#include "setup/commands.h"
#include "shared/bar_menu.h"
#include "shared/limits.h"
#include "shared/line_input.h"
#include "shared/program_frame.h"
#include "shared/seat_note.h"
#include "shared/shell_title.h"
#include "shared/text.h"

namespace setup {
namespace {

constexpr int kItems = 3;
const char* const kItemText[kItems] = {
    "Return to the Menu Shell", "Usage Report", "Rebuild from TALVEN.TOML"};
constexpr int kFirstItemRow = 10;
constexpr int kItemColumn = 27;  // the letter; the bar starts two after it
constexpr int kResultRow = 17;
constexpr int kResultRows = 5;
constexpr int kResultColumn = 4;
constexpr int kResultWidth = 74;
constexpr int kPasswordRow = 12;
constexpr int kPasswordLabelColumn = 22;
constexpr int kPasswordColumn = 38;
constexpr int kPasswordWidth = shared::kPromptWidth;

// The hub's screens, named after the functions that run them.
enum class HubStep {
  DrawHub,
  HubKeyLoop,
  Rebuild,
  ChainToShell,   // ChainToProgram with talven
  ChainToReport,  // ChainToProgram with ruvak
  End
};

// The frame (screen, settings, key stream, the block received, function
// keys) and the hub's own state.
struct HubState : shared::ProgramFrame {
  HubStart start = HubStart::kHandedOver;
  shared::BarMenu menu{kItemText, kItems, kFirstItemRow, kItemColumn};
  std::vector<std::string> result;  // lines shown below the items
  std::string program_dir;
  // Nesting of step functions: 1 while one runs; the deepest seen.
  int depth = 0;
  int max_depth = 0;
};

// Joins drive and directory in DOS form, C:\srv/talven for the shipped example, and leaves the
// conversion to a path of this system to LinuxPath.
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
      // The search starts at index 74, one past the last column, so a blank right after a full
      // line of 74 characters still counts as the place to cut.
      size_t cut = rest.rfind(' ', static_cast<size_t>(kResultWidth));
      // A word longer than the line is cut hard at 74. A blank at index 0 is treated the same way,
      // since cutting there would only give an empty line.
      if (cut == std::string::npos || cut == 0) {
        cut = static_cast<size_t>(kResultWidth);
      }
      lines.push_back(rest.substr(0, cut));
      // The blank at the cut is dropped, so that the next line does not start with it; after a
      // hard cut the character there belongs to the text and is kept.
      rest = rest.substr(cut + (rest[cut] == ' ' ? 1 : 0));
    }
    lines.push_back(rest);
  }
  if (lines.size() > static_cast<size_t>(kResultRows)) {
    lines.resize(kResultRows);
    std::string& last = lines.back();
    // Shortened to 71 characters at most, so that the three dots still end within the 74 columns.
    if (last.size() > static_cast<size_t>(kResultWidth - 3)) {
      last.resize(kResultWidth - 3);
    }
    last += "...";
  }
  return lines;
}

void DrawResult(HubState& st) {
  for (int r = 0; r < kResultRows; ++r) {
    PutText(st, kResultRow + r, kResultColumn, st.settings.colors.text,
            std::string(kResultWidth, ' '));
  }
  const std::vector<std::string> lines = Wrap(st.result);
  for (size_t i = 0; i < lines.size(); ++i) {
    PutText(st, kResultRow + static_cast<int>(i), kResultColumn,
            i == 0 ? st.settings.colors.title : st.settings.colors.text,
            lines[i]);
  }
  shared::ShowCursor(st.screen, false);
}

void DrawHub(HubState& st) {
  const shared::Colors& c = st.settings.colors;
  shared::DrawScreenFrame(st.screen, c, "S E T U P");
  const std::string where =
      "System directory " + SystemDirectoryPath(st.settings);
  PutText(st, 7,
          40 - shared::RoundHalfEven(static_cast<double>(where.size()) / 2.0),
          c.text, where);
  PutText(st, 24, 24, c.title, "[ESC] - RETURN TO THE MENU SHELL");
  shared::DrawBarMenu(st, st.menu);
  DrawResult(st);
}

// Reads TALVEN.SET from the current directory, or from the system
// directory the block names; then makes the system directory current.
bool LoadSettings(HubState& st, std::string* error) {
  if (!shared::ReadSettings(st.key_stream, st.hand_over, &st.settings, error)) {
    if (st.hand_over.system_drive.empty()) return false;
    const shared::HandOver received = st.hand_over;
    if (!platform::ChangeDir(platform::LinuxPath(received.system_drive + ":\\" +
                                                 received.system_directory)) ||
        !shared::ReadSettings(st.key_stream, st.hand_over, &st.settings,
                              error)) {
      return false;
    }
  }
  // Where the directory the settings name cannot be entered, the hub stays
  // in the one it found them in.
  static_cast<void>(platform::ChangeDir(SystemDirectoryPath(st.settings)));
  return true;
}

// True for a regular file (links followed) that its owner may run.
bool IsExecutable(const std::string& path) {
  constexpr unsigned kOwnerExec = 0100;
  const std::optional<unsigned> perms = platform::PermissionsOf(path);
  return perms && (*perms & kOwnerExec) != 0 && platform::IsRegularFile(path);
}

// Starts program with the block, from the system directory; returns to the
// key loop only when it cannot be found (with the reason shown).
HubStep ChainToProgram(HubState& st, const std::string& program) {
  const std::string path = st.program_dir + "/" + program;
  if (!IsExecutable(path)) {
    st.result = {"Cannot start " + program + ": " + path +
                 " is not an executable program."};
    ErrorBeep(st);
    DrawResult(st);
    return HubStep::HubKeyLoop;
  }
  shared::HandOver block = st.hand_over;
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

// Builds the installation anew from TALVEN.TOML and shows how it went.
HubStep Rebuild(HubState& st) {
  const std::string config = platform::LinuxPath("TALVEN.TOML");
  if (!platform::PathExists(config)) {
    st.result = {
        "There is no TALVEN.TOML in the system directory; nothing "
        "was changed."};
    ErrorBeep(st);
    DrawResult(st);
    return HubStep::HubKeyLoop;
  }
  const BuildReport report = BuildFromFile(config, ".");
  if (!report.ok) {
    st.result = {"Not rebuilt; the installation is as it was."};
    st.result.insert(st.result.end(), report.errors.begin(),
                     report.errors.end());
    ErrorBeep(st);
    DrawResult(st);
    return HubStep::HubKeyLoop;
  }
  std::string written;
  for (const std::string& name : report.written) written += " " + name;
  st.result = {"Rebuilt from TALVEN.TOML:" + written + "."};
  for (const std::string& w : report.warnings)
    st.result.push_back("Warning: " + w);
  // The colours may have changed with the settings.
  std::string error;
  if (!shared::ReadSettings(st.key_stream, st.hand_over, &st.settings,
                            &error)) {
    platform::Fatal(error);
  }
  return HubStep::DrawHub;
}

// Asks for the setup password; false when the user gives up ([ESC]) or
// the attempts of the settings are used up.
bool AskSetupPassword(HubState& st) {
  const shared::Colors& c = st.settings.colors;
  shared::DrawScreenFrame(st.screen, c, "S E T U P");
  PutText(st, 24, 34, c.title, "[ESC] - CANCEL");
  PutText(st, kPasswordRow, kPasswordLabelColumn, c.title, "SETUP PASSWORD: ");
  int tries = 0;
  for (;;) {
    std::string typed;
    auto draw_input = [&] {
      shared::SetColor(st.screen, c.bar_fg, c.bar_bg);
      shared::Locate(st.screen, kPasswordRow, kPasswordColumn);
      shared::Print(st.screen,
                    std::string(typed.size(), '*') +
                        std::string(kPasswordWidth - typed.size(), ' '));
      shared::Locate(
          st.screen, kPasswordRow,
          kPasswordColumn + static_cast<int>(typed.size() < kPasswordWidth
                                                 ? typed.size()
                                                 : kPasswordWidth - 1));
      shared::ShowCursor(st.screen, true);
    };
    draw_input();
    for (;;) {
      const platform::Key key = shared::WaitKey(st.screen, st.function_keys);
      const shared::LineEdit edit =
          shared::EditLine(typed, kPasswordWidth, key, true);
      if (edit == shared::LineEdit::kDone) break;
      if (edit == shared::LineEdit::kCancelled) return false;
      if (edit == shared::LineEdit::kRefused) {
        ErrorBeep(st);
      } else if (edit == shared::LineEdit::kTyped) {
        if (typed.size() == 1) {
          PutText(st, kPasswordRow + 3, 3, c.title, std::string(76, ' '));
        }
        Click(st);
      }
      draw_input();
    }
    if (!typed.empty() && typed == st.settings.setup_password) {
      shared::ShowCursor(st.screen, false);
      return true;
    }
    ErrorBeep(st);
    const std::string message = "INVALID PASSWORD";
    PutText(st, kPasswordRow + 3, 40 - static_cast<int>(message.size()) / 2,
            c.title, message);
    ++tries;
    if (st.settings.password_attempts != 0 &&
        tries >= st.settings.password_attempts) {
      return false;
    }
  }
}

// The step of each item of the menu.
HubStep ItemStep(int item) {
  if (item == 0) return HubStep::ChainToShell;
  if (item == 1) return HubStep::ChainToReport;
  return HubStep::Rebuild;
}

// Waits for the keys of the menu until an item is chosen; [ESC] chooses the
// menu shell.
HubStep HubKeyLoop(HubState& st) {
  for (;;) {
    const platform::Key key = shared::WaitKey(st.screen, st.function_keys);
    switch (shared::BarMenuKey(st, st.menu, key)) {
      case shared::BarKey::kChosen:
        return ItemStep(st.menu.current);
      case shared::BarKey::kCancelled:
        shared::MoveBar(st, st.menu, 0);
        return ItemStep(0);
      case shared::BarKey::kMoved:
      case shared::BarKey::kRefused:
        break;
    }
  }
}

// Runs one step and returns the step that follows it.
HubStep RunStep(HubState& st, HubStep step) {
  const shared::StepGuard guard(st.depth, st.max_depth);
  switch (step) {
    case HubStep::DrawHub:
      DrawHub(st);
      return HubStep::HubKeyLoop;
    case HubStep::HubKeyLoop:
      return HubKeyLoop(st);
    case HubStep::Rebuild:
      return Rebuild(st);
    case HubStep::ChainToShell:
      return ChainToProgram(st, "talven");
    case HubStep::ChainToReport:
      return ChainToProgram(st, "ruvak");
    case HubStep::End:
      break;
  }
  return HubStep::End;
}

}  // namespace

std::string ProgramDirectory() {
  return shared::DirectoryOf(platform::SelfExecutable());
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
  st->hand_over = block;
  st->start = start;
  st->program_dir = program_dir;
  if (!LoadSettings(*st, &why)) platform::Fatal(why);
  // Started by the menu shell, the process is still that user's shell.
  if (start == HubStart::kHandedOver) {
    shared::ShowActivity(st->settings, shared::kDoingSetup,
                         block.user.user_name);
  }
  // Ended before it hands back (a hang-up, SIGTERM, a program that cannot
  // be started), the hub finishes the stay in setup that the shell began in
  // this process.
  HubState* state = st.get();
  platform::SetEndingHook([state, note = shared::SeatNotePath()] {
    shared::FinishSetupStay(state->settings, note);
  });
  if (start == HubStart::kFromPrompt) {
    if (!st->settings.setup_password.empty() && !AskSetupPassword(*st)) {
      platform::ConsoleStop();
      err << "talven-setup: the setup password was not given\n";
      return 1;
    }
  }
  HubStep step = HubStep::DrawHub;
  while (step != HubStep::End) step = RunStep(*st, step);
  platform::SetEndingHook(nullptr);
  return 0;
}

}  // namespace setup
