// The launch of a sub-menu entry: the command specification with its
// diskette and parameter requests, the start record, the hand-over of the
// user, the run in the entry's directory and the new start of the shell.
#include "shared/dos.h"
#include "shared/shell_title.h"
#include "shared/text.h"
#include "shared/trim.h"
#include "shared/usage_log.h"
#include "shared/window.h"
#include "talven/shell.h"

namespace talven {
namespace {

constexpr char kStartupSequence[] = "Startup-Sequence";
constexpr uint8_t kMark = 219;  // the input mark of the parameter prompt
constexpr size_t kMaxExtra = 68;
constexpr int kInputColumn = 7;

// A framed box drawn at once in the frame colours, without title or shadow.
void DrawBox(ShellState& st, int top, int left, int bottom, int right) {
  int style = 2;
  int explode = 0;
  int shadow = 0;
  std::string title;
  shared::DrawWindow(st.screen, top, left, bottom, right, style,
                     st.settings.colors.frame, st.settings.colors.background,
                     explode, shadow, -1, title);
}

// The key of a prompt's wait loop: mouse buttons count as [RETURN] (left)
// and [ESC] (right); empty when nothing arrived.
Key PromptKey(ShellState& st) {
  UpdateClock(st);
  // The idle sign-off leaves the prompt as [ESC] does; the sub-menu then
  // signs the user off.
  if (st.idle.due) return Key{kEscape, 0};
  if (st.settings.mouse == 1) {
    int16_t left = 0;
    int16_t right = 0;
    MouseButtons(st, &left, &right);
    if (left != 0 || right != 0) {
      WaitButtonsReleased(st, true);
      return Key{left != 0 ? kReturn : kEscape, 0};
    }
  }
  return PollShellKey(st);
}

// "The requested file is not currently available." until a key or a button.
ShellStep NotAvailable(ShellState& st) {
  const shared::Colors& c = st.settings.colors;
  st.screen_buffer = shared::SaveRegion(st.screen, 1, 1, 25, 80);
  // Choice: the clock runs in the wait, so the screen blanker may save the
  // message screen into the same buffer; the menu screen is kept apart and
  // is what comes back when the message ends.
  const shared::CellBuffer menu_screen = st.screen_buffer;
  DrawBox(st, 14, 2, 14, 79);
  ErrorBeep(st);
  shared::Locate(st.screen, 14, 3);
  shared::ShowCursor(st.screen, false);
  PutTextHere(st, c.text,
              "The requested file is not currently available.  Press ");
  PutTextHere(st, c.title, "[RETURN] ");
  PutTextHere(st, c.text, "to continue.");
  const shared::PollResult input = WaitKeyOrPress(st, true);
  if (st.settings.mouse == 1 &&
      (input.left_presses == 1 || input.right_presses == 1)) {
    WaitButtonsReleased(st, false);
  }
  shared::RestoreRegion(st.screen, menu_screen, 1, 1, 25, 80);
  if (st.settings.auto_run == 1 && st.menu.last_index == 0) {
    return ShellStep::ShowMainMenu;
  }
  return ShellStep::SubMenuKeyLoop;
}

// Asks for the diskette named by the title; true on [RETURN], false on
// [ESC].
bool DiskettePrompt(ShellState& st, const std::string& title, char drive) {
  const shared::Colors& c = st.settings.colors;
  const int w = static_cast<int>(title.size()) + 41;
  const int left = shared::RoundHalfEven(38 - w / 2.0);
  DrawBox(st, 12, left + 1, 16, w + left);
  shared::Locate(st.screen, 13, left + 3);
  PutTextHere(st, c.text, "Please insert ");
  PutTextHere(st, c.title, title);
  PutTextHere(st, c.text, " diskette into drive ");
  PutTextHere(st, c.title, std::string(1, drive) + ":");
  shared::Locate(st.screen, 15, 25);
  PutTextHere(st, c.text, "then press [RETURN] to continue.");
  while (true) {
    const Key key = PromptKey(st);
    if (key.Empty()) continue;
    if (key.ch == kReturn) return true;
    if (key.ch == kEscape) return false;
    ErrorBeep(st);
  }
}

// Draws one cell of the parameter input.
void InputCell(ShellState& st, int col, uint8_t ch, int fg, int bg) {
  shared::Locate(st.screen, 15, col);
  shared::SetColor(st.screen, fg, bg);
  shared::Print(st.screen, std::string(1, static_cast<char>(ch)));
}

// Asks for extra parameters; true with the text on [RETURN], false on
// [ESC].
bool ParameterPrompt(ShellState& st, const std::string& title,
                     std::string* extra) {
  const shared::Colors& c = st.settings.colors;
  extra->clear();
  DrawBox(st, 12, 5, 16, 76);
  const int t = static_cast<int>(title.size());
  shared::Locate(st.screen, 13, shared::RoundHalfEven(40 - (t + 40) / 2.0));
  PutTextHere(st, c.text, "Please enter additional parameters for ");
  PutTextHere(st, c.title, title);
  shared::Locate(st.screen, 15, kInputColumn);
  shared::SetColor(st.screen, c.bar_fg, c.bar_bg);
  shared::Print(st.screen, std::string(kMaxExtra, ' '));
  InputCell(st, kInputColumn, kMark, c.bar_fg, c.bar_bg);
  shared::Locate(st.screen, 15, kInputColumn);
  while (true) {
    const Key key = PromptKey(st);
    if (key.Empty()) continue;
    const int mark = kInputColumn + static_cast<int>(extra->size());
    if (key.ch == kReturn) return true;
    if (key.ch == kEscape) return false;
    if (key.ch == kBackspace) {
      if (extra->empty()) {
        ErrorBeep(st);
        continue;
      }
      extra->pop_back();
      // With 67 characters left the two cells come out on the background.
      const int bg = extra->size() == kMaxExtra - 1 ? c.background : c.bar_bg;
      InputCell(st, mark, ' ', c.bar_fg, bg);
      InputCell(st, mark - 1, kMark, c.bar_fg, bg);
      shared::Locate(st.screen, 15, mark - 1);
      continue;
    }
    if (!key.Extended() && key.ch >= 32 && key.ch <= 126) {
      if (extra->size() >= kMaxExtra) {
        ErrorBeep(st);
        continue;
      }
      const uint8_t ch = shared::UpperLetter(key.ch);
      *extra += static_cast<char>(ch);
      InputCell(st, mark, ch, c.bar_fg, c.bar_bg);
      InputCell(st, mark + 1, kMark, c.bar_fg, c.bar_bg);
      shared::Locate(st.screen, 15, mark + 1);
      Click(st);
      continue;
    }
    ErrorBeep(st);
  }
}

// Runs a line with the terminal handed back, and waits for it.
void RunWithTerminal(bool script, const std::string& what) {
  platform::ConsoleSuspend();
  std::string error;
  if (script) {
    platform::RunScript(what, platform::CurrentDir(), &error);
  } else {
    platform::RunCommand(what, platform::CurrentDir(), &error);
  }
  platform::ConsoleResume();
}

}  // namespace

// Splits a command specification into its command part and its requests.
CommandRequest ParseCommand(const std::string& command) {
  CommandRequest request;
  request.command_part = command;
  const size_t comma = command.find(',');
  const size_t amp = command.find('&');
  if (comma != std::string::npos) {
    request.comma = comma + 1;
    request.drive_letter =
        comma + 1 < command.size() ? command[comma + 1] : '\0';
    request.drive_ok =
        request.drive_letter >= 'A' && request.drive_letter <= 'Z';
    request.command_part = command.substr(0, comma);
  }
  if (amp != std::string::npos) {
    request.ampersand = amp + 1;
    if (amp < request.command_part.size()) {
      request.command_part = request.command_part.substr(0, amp);
    }
  }
  return request;
}

// Choice: the typed text is data, not shell code. Each run of non-blanks is
// single-quoted for /bin/sh and the blanks stay as typed, so the text still
// joins the command part directly as it always did.
std::string QuoteWords(const std::string& text) {
  std::string out;
  bool in_word = false;
  for (char ch : text) {
    if (ch == ' ') {
      if (in_word) out += '\'';
      in_word = false;
      out += ch;
      continue;
    }
    if (!in_word) out += '\'';
    in_word = true;
    if (ch == '\'') {
      out += "'\\''";
    } else {
      out += ch;
    }
  }
  if (in_word) out += '\'';
  return out;
}

// Choice: the three characters of a batch file name must be characters a
// DOS file name may hold (no separators, no dots, no control characters),
// so the name can never leave the system directory.
bool PlainNameCharacters(const std::string& three) {
  static const std::string kOthers = "!#$%&'()-@^_`{}~";
  if (three.size() != 3) return false;
  for (char ch : three) {
    const bool alnum = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                       (ch >= '0' && ch <= '9');
    if (!alnum && kOthers.find(ch) == std::string::npos) return false;
  }
  return true;
}

// Runs the chosen sub-menu entry; ends in a new start of the shell or back
// in a menu.
ShellStep LaunchEntry(ShellState& st) {
  MenuEntry& e = st.entries[static_cast<size_t>(st.launch_index)];
  e.directory = shared::TrimRight(e.directory);
  e.command = shared::TrimRight(e.command);
  if (e.command.empty()) return NotAvailable(st);
  const CommandRequest request = ParseCommand(e.command);
  if (!request.drive_ok) {
    ErrorBeep(st);
    return ShellStep::SubMenuKeyLoop;
  }
  if (request.comma != 0 &&
      !DiskettePrompt(st, e.title, request.drive_letter)) {
    ClearMenuArea(st);
    return ShellStep::SubMenuKeyLoop;
  }
  std::string extra;
  if (request.ampersand != 0 && !ParameterPrompt(st, e.title, &extra)) {
    ClearMenuArea(st);
    return ShellStep::SubMenuKeyLoop;
  }
  const std::string line = request.command_part + extra;
  const bool startup = line.rfind(kStartupSequence, 0) == 0;
  const std::string three = line.substr(line.size() >= 3 ? line.size() - 3 : 0);
  if (startup && !PlainNameCharacters(three)) {
    // The prompts go; the sub-menu comes back unless a sole entry was run
    // at once, whose sub-menu was never shown.
    if (request.comma != 0 || request.ampersand != 0) {
      ClearMenuArea(st);
      if (st.settings.auto_run != 1 || st.menu.last_index != 0) {
        DrawMenuEntries(st);
      }
    }
    return NotAvailable(st);
  }

  if (st.settings.mouse == 1) {
    MouseHide(st);
    // The mouse is off while the program runs; the new start turns it on.
    MouseOff(st);
  }
  shared::SetColor(st.screen, 7, 0);
  shared::Locate(st.screen, 1, 1);
  shared::ShowCursor(st.screen, true);
  shared::Cls(st.screen);

  const shared::Settings& set = st.settings;
  const std::string drive =
      e.drive.empty() || e.drive == " " ? set.system_drive : e.drive;
  const std::string directory = e.directory.empty() ? "." : e.directory;
  shared::HandOver& block = st.hand_over;
  block.launch_drive = drive;
  block.launch_directory = directory;
  block.launch_command = line;
  block.user = st.user;
  // The program returns into this process, which finishes this record.
  st.started_record =
      shared::WriteStartRecord(set, st.user.user_name, e.title, &st.log_use);
  ShowDoing(st, shared::kDoingRun, e.title);
  const std::string run_line = request.command_part + QuoteWords(extra);

  // The tables go while the program runs; the new start makes them again.
  st.entries.clear();
  st.entries.shrink_to_fit();
  st.month_names.clear();
  st.month_names.shrink_to_fit();

  shared::SelectDrive(drive + ":");
  if (shared::ChangeDirectory("\\" + directory) != 0) {
    return ShellStep::StartShell;
  }
  if (startup) {
    // Choice: the DOS version is 5 here, so the batch file is never fed
    // through "COMMAND < " and runs as a script of /bin/sh.
    const std::string batch = "START" + three + ".BAT";
    RunWithTerminal(true, platform::LinuxPath(shared::SystemFile(set, batch)));
    return ShellStep::StartShell;
  }
  RunWithTerminal(false, run_line);
  shared::SelectDrive(set.system_drive + ":");
  shared::ChangeDirectory("\\" + set.system_directory);
  return ShellStep::StartShell;
}

}  // namespace talven
