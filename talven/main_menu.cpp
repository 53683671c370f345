// The main menu and the machinery both menu levels share: loading TALVEN.MAN
// through the access filter, the layout of the entries, the menu key loop
// with its moves and dispatch, choosing an entry and the status pane.
#include <optional>

#include "shared/shell_title.h"
#include "shared/text.h"
#include "shared/trim.h"
#include "shared/usage_syslog.h"
#include "talven/shell.h"

namespace talven {
namespace {

// One pass of the dispatch: what the key loop does next.
enum class Phase { kHighlight, kWait, kRead, kDispatch };

bool MoveForScan(uint8_t scan, Move* move) {
  switch (scan) {
    case platform::scan::kUp:
      *move = Move::kUp;
      return true;
    case platform::scan::kDown:
      *move = Move::kDown;
      return true;
    case platform::scan::kRight:
      *move = Move::kRight;
      return true;
    case platform::scan::kLeft:
      *move = Move::kLeft;
      return true;
    case platform::scan::kHome:
      *move = Move::kHome;
      return true;
    case platform::scan::kEnd:
      *move = Move::kEnd;
      return true;
    default:
      return false;
  }
}

}  // namespace

// True when the entry's mask has the user's access bit.
// Choice: a negative access number (possible only in a damaged hand-over
// block) sees no entry, like one of 120 or more.
bool EntryVisible(const MenuState& m, const shared::AccessMask& mask) {
  if (m.access_byte < 0 || m.access_byte >= shared::kAccessMaskSize) {
    return false;
  }
  return (mask[static_cast<size_t>(m.access_byte)] & m.access_bit) != 0;
}

// The rows and left column of a menu whose last index is n.
MenuLayout LayoutFor(int n) {
  MenuLayout layout;
  if (n < 13) {
    layout.left_column = 23;
    layout.first_row = 15 - (n + 1) / 2;
    layout.last_row = layout.first_row + n;
  } else {
    layout.left_column = 4;
    layout.first_row = 15 - (n + 2) / 4;
    layout.last_row = layout.first_row + n / 2;
  }
  return layout;
}

// Where the letter of entry i stands: the left column holds 0..n/2.
void EntryPlace(int i, int n, int* row, int* column) {
  const MenuLayout layout = LayoutFor(n);
  const int per_column = layout.last_row - layout.first_row + 1;
  if (n < 13 || i < per_column) {
    *row = layout.first_row + i;
    *column = layout.left_column;
  } else {
    *row = layout.first_row + i - per_column;
    *column = 42;
  }
}

// The selection after a move; both directions wrap around.
int MoveSelection(Move move, int selection, int n) {
  const int h = n / 2;
  const bool one_column = n < 13;
  if (one_column && move == Move::kRight) move = Move::kDown;
  if (one_column && move == Move::kLeft) move = Move::kUp;
  switch (move) {
    case Move::kUp:
      return selection == 0 ? n : selection - 1;
    case Move::kDown:
      return selection == n ? 0 : selection + 1;
    case Move::kHome:
      return 0;
    case Move::kEnd:
      return n;
    case Move::kRight: {
      if (selection == n && n % 2 == 1) return 0;
      const int next = selection <= h ? selection + h + 1 : selection - h;
      return next == n + 1 ? 0 : next;
    }
    case Move::kLeft:
      if (selection == 0 && n % 2 == 1) return n;
      return selection <= h ? selection + h : selection - h - 1;
  }
  return selection;
}

// Writes a message of at most 41 characters into the status pane.
void ShowStatus(ShellState& st, const std::string& text) {
  const int row = st.screen.grid.cursor_row;
  const int col = st.screen.grid.cursor_col;
  shared::Locate(st.screen, 6, 38);
  shared::ShowCursor(st.screen, false);
  shared::SetColor(st.screen, st.settings.colors.title, st.screen.bg);
  std::string shown = text.substr(0, 41);
  shown.resize(41, ' ');
  shared::Print(st.screen, shown);
  shared::Locate(st.screen, row, col);
}

std::string LogNotice(const shared::LogUse& use, bool system_log) {
  if (use.full) {
    return system_log ? "LOG FULL: RUNS GO TO THE SYSTEM LOG ONLY"
                      : "LOG FULL: RUNS ARE NOT LOGGED";
  }
  // The reason is what follows the path: "cannot write PATH: REASON".
  std::string reason = use.problem;
  const size_t colon = reason.rfind(": ");
  if (colon != std::string::npos) reason = reason.substr(colon + 2);
  if (reason.rfind("its ", 0) == 0) reason = reason.substr(4);
  return shared::UpperCase("LOG NOT KEPT: " + reason).substr(0, 41);
}

void ShowMenuStatus(ShellState& st) {
  if (st.log_use.problem.empty()) {
    ShowStatus(st, kStatusLine);
    return;
  }
  ShowStatus(st, LogNotice(st.log_use,
                           shared::ReadSystemLogSetting(st.settings).enabled));
  st.log_use.problem.clear();
  st.menu.status_flag = 2;
}

// Shows the user line, works out the access byte and bit, then the menu.
ShellStep EnterMainMenu(ShellState& st) {
  if (st.user.user_name != "*") {
    PutText(st, 24, 49, st.settings.colors.title, "USERNAME: ");
    // Choice: a longer name (only from a hand-over block) is cut to the 20
    // cells of the user line so the frame stays whole.
    std::string name = st.user.user_name.substr(0, 20);
    name.resize(20, ' ');
    PutText(st, 24, 59, st.settings.colors.text, name);
  }
  ClearTitlePane(st);
  ClearMenuArea(st);
  st.menu.level = 1;
  ShowDoing(st, shared::kDoingMenu);
  const int a = st.user.access_number;
  st.menu.access_byte = a < 0 ? -1 : a / 8;
  st.menu.access_bit = a < 0 ? 0 : 1 << (a % 8);
  return ShellStep::ShowMainMenu;
}

// Shows the main menu and runs its key loop until the user leaves it.
ShellStep ShowMainMenu(ShellState& st) {
  MenuState& m = st.menu;
  ClearTitlePane(st);
  PutText(st, 6, 3, st.settings.colors.title, kMainMenuCaption);
  ShowMenuStatus(st);
  m.caption = kMainMenuCaption;
  m.level = 1;
  LoadMainMenu(st);
  m.selection = 0;
  m.previous_bar = 0;
  if (m.empty) {
    shared::ShowCursor(st.screen, false);
    PutText(st, 15, 30, st.settings.colors.title, "This menu is empty.");
  } else {
    DrawMenuEntries(st);
    if (!m.remembered_main.empty()) {
      bool found = false;
      for (int i = 0; i <= m.last_index && !found; ++i) {
        if (st.entries[static_cast<size_t>(i)].title == m.remembered_main) {
          m.selection = i;
          found = true;
        }
      }
      if (!found) m.remembered_main.clear();
    }
  }
  m.key = Key{};
  while (true) {
    switch (MenuKeyLoop(st)) {
      case LoopEnd::LogOff:
        return ShellStep::ShowLogo;
      case LoopEnd::Exit:
        return ShellStep::End;
      case LoopEnd::OwnRights:
        if (OwnRightsCheck(st)) return ShellStep::EnterMainMenu;
        // Refused: back into the key loop, the bar drawn again.
        m.key = Key{};
        break;
      case LoopEnd::Chosen:
        m.caption = st.entries[static_cast<size_t>(m.selection)].title;
        return ShellStep::ShowSubMenu;
      case LoopEnd::Escape:
        m.key = Key{};
        break;
    }
  }
}

// Fills the entry table from TALVEN.MAN with the entries the user may see.
void LoadMainMenu(ShellState& st) {
  MenuState& m = st.menu;
  int count = 0;
  RecordFile file =
      OpenMenuFile(SystemPath(st, "TALVEN.MAN"), shared::kMainRecordSize);
  shared::ResetKeyPosition(st.key_stream);
  {
    std::string bytes;
    for (int index = 0; ReadRecord(file, index, &bytes); ++index) {
      // The title decides first: a blank one ends the menu before the
      // scrambled fields take their key positions.
      if (shared::TrimRight(bytes.substr(0, 32)).empty()) break;
      const shared::MainMenuRecord r =
          shared::DecodeMainMenuRecord(st.key_stream, bytes);
      MenuEntry& e = st.entries[static_cast<size_t>(count)];
      e.title = r.title;
      e.access = r.access;
      e.sub_menu = r.sub_menu;
      e.password = r.password;
      if (EntryVisible(m, e.access)) {
        ++count;
        if (count == kEntrySlots) break;
      }
    }
  }
  m.last_index = count - 1;
  m.empty = count == 0;
}

// Lays the entries out in one or two columns and draws them.
void DrawMenuEntries(ShellState& st) {
  MenuState& m = st.menu;
  UpdateClock(st);
  const int n = m.last_index;
  const MenuLayout layout = LayoutFor(n);
  m.first_row = layout.first_row;
  m.last_row = layout.last_row;
  m.left_column = layout.left_column;
  for (int i = 0; i <= n; ++i) {
    MenuEntry& e = st.entries[static_cast<size_t>(i)];
    int row = 0;
    int column = 0;
    EntryPlace(i, n, &row, &column);
    std::string line(1, static_cast<char>('A' + i));
    line += ") " + e.title + " ";
    PutText(st, row, column, st.settings.colors.text, line);
    e.row = row;
    e.column = column + 2;
  }
}

// Remembers the entry's title and asks its password; true when it may open.
bool ChooseEntry(ShellState& st) {
  MenuState& m = st.menu;
  MenuEntry& e = st.entries[static_cast<size_t>(m.selection)];
  e.password = shared::TrimRight(e.password);
  if (m.level == 1) {
    m.remembered_main = e.title;
  } else {
    m.remembered_sub = e.title;
  }
  if (e.password.empty()) return true;
  m.status_flag = 2;
  const bool accepted = AskPassword(st, Purpose::Other, e.password);
  ClearTitlePane(st);
  if (accepted) return true;
  RestoreCaption(st);
  return false;
}

namespace {

// What a phase of the key loop leads to: the next phase, or, when end is
// set, the end of the loop.
struct Next {
  Phase phase = Phase::kWait;
  std::optional<LoopEnd> end;
};

Next Go(Phase phase) { return Next{phase, std::nullopt}; }
Next End(LoopEnd end) { return Next{Phase::kWait, end}; }

// Moves the bar to the selection; an entry picked by its letter is chosen
// at once when the settings say so.
Next HighlightSelection(ShellState& st) {
  MenuState& m = st.menu;
  if (!m.key.Empty()) Click(st);
  if (m.empty) return Go(Phase::kRead);
  DrawEntryPlain(st, m.previous_bar);
  if (st.settings.mouse == 1 && m.key.Empty()) MouseHide(st);
  m.previous_bar = m.selection;
  DrawEntryBar(st, m.selection);
  const bool choose = m.letter_flag && st.settings.letter_select == 0;
  m.letter_flag = false;
  if (choose && ChooseEntry(st)) return End(LoopEnd::Chosen);
  return Go(Phase::kWait);
}

// One pass of the pointer over a menu with entries.
Next PointerOverEntries(ShellState& st) {
  MenuState& m = st.menu;
  switch (MenuPointerPass(st)) {
    case PointerResult::kMoved:
      m.key = Key{};
      return Go(Phase::kHighlight);
    case PointerResult::kChoose:
      m.key = Key{};
      if (ChooseEntry(st)) return End(LoopEnd::Chosen);
      return Go(Phase::kWait);
    case PointerResult::kCancelled:
      m.key = Key{kEscape, 0};
      return End(LoopEnd::Escape);
    case PointerResult::kNone:
      break;
  }
  return Go(Phase::kRead);
}

// The clock, then the pointer when there is a mouse; an empty menu hears
// only its right button, which acts as [ESC].
Next WaitForInput(ShellState& st) {
  MenuState& m = st.menu;
  UpdateClock(st);
  if (st.idle.due) {
    IdleSignOffNow(st);
    return End(LoopEnd::LogOff);
  }
  if (st.settings.mouse != 1) return Go(Phase::kRead);
  if (!m.empty) return PointerOverEntries(st);
  int16_t left = 0;
  int16_t right = 0;
  MouseButtons(st, &left, &right);
  if (right == 0) return Go(Phase::kRead);
  // Choice: the right button acts once per press, when it is let go; held
  // down it would otherwise sound the error tone of the empty main menu on
  // every pass.
  WaitButtonsReleased(st, true);
  m.key = Key{kEscape, 0};
  return Go(Phase::kDispatch);
}

// Reads a key without waiting long; none goes back to the wait.
Next ReadMenuKey(ShellState& st) {
  MenuState& m = st.menu;
  // Choice: while the pointer passes are still bringing the pointer back to
  // the visible level, the read does not wait, so that it shows as soon as
  // it did when the loop ran without pause.
  const bool catching_up = st.settings.mouse == 1 && !m.empty &&
                           st.mouse.driver.reset &&
                           st.mouse.driver.show_count < 0;
  const Key key = catching_up ? shared::ReadKey(st.screen, st.function_keys, 0)
                              : PollShellKey(st);
  if (key.Empty()) return Go(Phase::kWait);
  NoteInput(st);
  m.key = key;
  return Go(Phase::kDispatch);
}

// [RETURN], [ESC] in a sub-menu, the moves and the letters; nothing when
// the key is none of them.
std::optional<Next> EntryKey(ShellState& st, const Key& key) {
  MenuState& m = st.menu;
  const bool ext = key.Extended();
  const int n = m.last_index;
  if (m.status_flag != 0) {
    m.status_flag = 0;
    ShowStatus(st, kStatusLine);
  }
  if (!ext && key.ch == kReturn) {
    if (ChooseEntry(st)) return End(LoopEnd::Chosen);
    return Go(Phase::kWait);
  }
  if (!ext && key.ch == kEscape && m.level != 1) return End(LoopEnd::Escape);
  Move move = Move::kUp;
  if (ext && MoveForScan(key.scan, &move)) {
    m.selection = MoveSelection(move, m.selection, n);
    return Go(Phase::kHighlight);
  }
  if (!ext && key.ch >= 'A' && key.ch <= 'A' + n) {
    m.selection = key.ch - 'A';
    m.letter_flag = true;
    return Go(Phase::kHighlight);
  }
  if (!ext && key.ch >= 'a' && key.ch <= 'a' + n) {
    m.selection = key.ch - 'a';
    m.letter_flag = true;
    return Go(Phase::kHighlight);
  }
  return std::nullopt;
}

// The function keys: own rights, log off, exit and the setup program; any
// other key sounds the error tone.
Next FunctionKey(ShellState& st, const Key& key) {
  MenuState& m = st.menu;
  const bool ext = key.Extended();
  if (!ext && key.ch == kCodeF10 && st.settings.sign_on_security == 0 &&
      st.user.pending_access_number != 0 && m.level == 1) {
    m.status_flag = 1;
    return End(LoopEnd::OwnRights);
  }
  if (!ext && key.ch == kCodeF1) {
    LogOff(st);
    return End(LoopEnd::LogOff);
  }
  if (!ext && key.ch == kCodeF2) {
    if (ExitToDos(st)) return End(LoopEnd::Exit);
    return Go(Phase::kWait);
  }
  if (!ext && key.ch == kCodeF3) {
    GoToSetup(st);
    return Go(Phase::kWait);
  }
  ErrorBeep(st);
  return Go(Phase::kWait);
}

// Acts on the key read last.
Next DispatchMenuKey(ShellState& st) {
  const Key key = st.menu.key;
  if (!st.menu.empty || (!key.Extended() && key.ch == kEscape)) {
    if (const std::optional<Next> next = EntryKey(st, key)) return *next;
  }
  return FunctionKey(st, key);
}

Next RunPhase(ShellState& st, Phase phase) {
  switch (phase) {
    case Phase::kHighlight:
      return HighlightSelection(st);
    case Phase::kWait:
      return WaitForInput(st);
    case Phase::kRead:
      return ReadMenuKey(st);
    case Phase::kDispatch:
      return DispatchMenuKey(st);
  }
  return Go(Phase::kWait);
}

}  // namespace

// Moves the bar and dispatches keys until one ends the loop.
LoopEnd MenuKeyLoop(ShellState& st) {
  Next next = Go(Phase::kHighlight);
  while (!next.end) next = RunPhase(st, next.phase);
  return *next.end;
}

}  // namespace talven
