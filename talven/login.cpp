// Login: who uses the shell. Signs a user on against TALVEN.USR (or lets
// everyone in under "*" in open mode), signs a user on again after a stay at
// the DOS prompt, and owns the password prompt and the one-line text input.
#include "shared/limits.h"
#include "shared/line_input.h"
#include "shared/trim.h"
#include "talven/shell.h"

namespace talven {
namespace {

constexpr uint8_t kBlock = 219;  // the input mark

// Looks a name up in the user file; a missing user file ends the program.
std::optional<shared::UserRecord> LookUpUser(ShellState& st,
                                             const std::string& name) {
  const std::string path = SystemPath(st, "TALVEN.USR");
  std::string bytes;
  std::string error;
  if (!platform::ReadWholeFile(path, shared::kUserFileLimit, &bytes, &error)) {
    // The reason is empty when the file opened but could not be read.
    platform::Fatal("cannot read the user file " + path +
                    (error.empty() ? "" : ": " + error));
  }
  shared::ResetKeyPosition(st.key_stream);
  return shared::FindUser(st.key_stream, bytes, name);
}

// Open mode: everyone enters under "*" after any key or button press.
void OpenModeSignOn(ShellState& st) {
  st.user.access_number = 0;
  st.user.user_name = "*";
  st.user.password.clear();
  PutText(st, 6, 3, st.settings.colors.title, "PRESS ANY KEY FOR MAIN MENU");
  const shared::PollResult input = WaitKeyOrPress(st, true);
  // Choice: a button that was pressed is let go before the main menu, whose
  // pointer pass would take it still held for a click on an entry.
  if (st.settings.mouse == 1 &&
      (input.left_presses != 0 || input.right_presses != 0)) {
    WaitButtonsReleased(st, true);
  }
  PutText(st, 6, 3, st.settings.colors.title, std::string(27, ' '));
}

}  // namespace

// Establishes the signed-on user, then the main menu.
// Choice: any sign-on security value other than 0 counts as on, as the
// settings define it, so that no value leaves the user file unchecked.
ShellStep SignOn(ShellState& st) {
  const shared::Settings& set = st.settings;
  const bool security = set.sign_on_security != 0;
  while (true) {
    if (!st.user.user_name.empty()) return ShellStep::EnterMainMenu;
    if (set.sign_on_security == 0 && set.logging == 0) {
      OpenModeSignOn(st);
      return ShellStep::EnterMainMenu;
    }
    st.user.pending_access_number = 0;
    PutText(st, 6, 3, set.colors.title, "USER NAME: ");
    bool refused = false;
    while (!refused) {
      const std::string name = ReadLine(st, 6, 14, shared::kPromptWidth, false);
      if (name.empty()) {
        ErrorBeep(st);
        ShowStatus(st, "INVALID USER NAME");
        continue;
      }
      const std::optional<shared::UserRecord> found = LookUpUser(st, name);
      if (!found) {
        if (security) {
          ErrorBeep(st);
          ShowStatus(st, "INVALID USER NAME");
          continue;
        }
        st.user.user_name = name;
        st.user.access_number = 0;
        st.user.password.clear();
        return ShellStep::EnterMainMenu;
      }
      st.user.user_name = name;
      st.user.access_number = static_cast<int16_t>(found->access_number);
      st.user.password = found->password;
      if (security) {
        if (st.user.password.empty()) return ShellStep::EnterMainMenu;
        if (AskPassword(st, Purpose::SignOn, st.user.password)) {
          return ShellStep::EnterMainMenu;
        }
        // The attempts are used up: the name is asked for again.
        st.user.user_name.clear();
        refused = true;
      } else {
        st.user.pending_access_number = st.user.access_number;
        st.user.access_number = 0;
        return ShellStep::EnterMainMenu;
      }
    }
  }
}

// Signs the user of a stay at the DOS prompt on again without a prompt.
void ResumeUser(ShellState& st, const std::string& name) {
  const std::optional<shared::UserRecord> found = LookUpUser(st, name);
  const bool security = st.settings.sign_on_security != 0;
  if (found) {
    st.user.user_name = name;
    st.user.password = found->password;
    const int16_t access = static_cast<int16_t>(found->access_number);
    st.user.access_number = security ? access : int16_t{0};
    st.user.pending_access_number = security ? int16_t{0} : access;
    return;
  }
  if (security) {
    st.user.user_name.clear();
    return;
  }
  st.user.user_name = name;
  st.user.password.clear();
  st.user.access_number = 0;
  st.user.pending_access_number = 0;
}

// Asks for a password until it is right or the attempts are used up; true
// when it was right.
bool AskPassword(ShellState& st, Purpose purpose, const std::string& expected) {
  PutText(st, 6, 3, st.settings.colors.title, "PASSWORD: ");
  int tries = 0;
  while (true) {
    const std::string text = ReadLine(st, 6, 13, shared::kPromptWidth, true);
    if (st.idle.due) return false;
    if (!text.empty() && text == expected) break;
    ErrorBeep(st);
    ShowStatus(st, "INVALID PASSWORD");
    ++tries;
    if (tries == st.settings.password_attempts) {
      if (purpose == Purpose::OwnRights) {
        PutText(st, 6, 3, st.settings.colors.title, std::string(32, ' '));
        PutText(st, 6, 3, st.settings.colors.title, kMainMenuCaption);
      }
      return false;
    }
  }
  if (purpose == Purpose::OwnRights) {
    st.user.access_number = st.user.pending_access_number;
    st.user.pending_access_number = 0;
    st.menu.status_flag = 0;
  }
  return true;
}

// Asks for an entry's own password, if it has one.
bool CheckEntryPassword(ShellState& st, MenuEntry& entry) {
  entry.password = shared::TrimRight(entry.password);
  if (entry.password.empty()) return true;
  st.menu.status_flag = 2;
  const bool accepted = AskPassword(st, Purpose::Other, entry.password);
  ClearTitlePane(st);
  return accepted;
}

// [F10]: a user known in the user file gains his own access number.
bool OwnRightsCheck(ShellState& st) {
  if (st.user.password.empty()) return true;
  return AskPassword(st, Purpose::OwnRights, st.user.password);
}

// One-line input at (row, col) of up to length characters, shown as "*"
// when masked; letters become capitals.
std::string ReadLine(ShellState& st, int row, int col, int length,
                     bool masked) {
  const int text_fg = st.settings.colors.text;
  const std::string block(1, static_cast<char>(kBlock));
  shared::Locate(st.screen, row, col);
  shared::ShowCursor(st.screen, false);
  PutText(st, row, col, text_fg,
          block + std::string(static_cast<size_t>(length - 1), ' '));
  shared::Locate(st.screen, row, col);
  std::string text;
  while (true) {
    UpdateClock(st);
    // The idle sign-off ends the prompt; the menu then signs the user off.
    if (st.idle.due) return "";
    const Key key = PollShellKey(st);
    if (key.Empty()) continue;
    const int at = col + static_cast<int>(text.size());
    switch (shared::EditLine(text, length, key, false)) {
      case shared::LineEdit::kDone:
        PutText(st, row, at, text_fg, " ");
        return text;
      case shared::LineEdit::kErased:
        PutText(st, row, at - 1, text_fg, block + " ");
        shared::Locate(st.screen, row, at - 1);
        break;
      case shared::LineEdit::kTyped:
        if (text.size() == 1) ShowStatus(st, std::string(41, ' '));
        PutText(st, row, at, text_fg,
                std::string(1, masked ? '*' : text.back()) + block);
        shared::Locate(st.screen, row, at + 1);
        Click(st);
        break;
      case shared::LineEdit::kCancelled:
      case shared::LineEdit::kRefused:
        ErrorBeep(st);
        break;
    }
  }
}

}  // namespace talven
