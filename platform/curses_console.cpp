// The real console: the 80x25 grid shown on the terminal through ncursesw,
// keys read as the PC delivered them, and the terminal's mouse. Owns the
// terminal library's screen, a copy of what the terminal shows, the colour
// pairs and the mouse state.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/pc_keys.h"
#include "platform/platform.h"
#include "platform/real_internal.h"
#include "platform/term_output.h"

namespace platform {
namespace {

// The [ESC] key alone is told from the start of a sequence within this time.
constexpr int kEscDelayMs = 25;
// The smallest terminal the grid is shown on: 24 rows show all but one row.
constexpr int kMinRows = kRows - 1;
// A terminal that keeps saying "readable" but gives nothing this many times
// in a row is gone.
constexpr int kMaxEmptyReads = 3;
// Keys kept while the program waits on the mouse buttons.
constexpr size_t kHeldKeys = 15;

struct ConsoleState {
  SCREEN* screen = nullptr;
  bool started = false;
  bool suspended = false;
  bool utf8 = true;
  // What the terminal shows in the grid's place (valid unless a full redraw
  // is due), its capabilities, and the grid last presented.
  TermCaps caps;
  TermState term;
  bool shown_valid = false;
  Grid last;
  bool have_last = false;
  bool notice_shown = false;
  int cursor_state = -1;  // as last given to curs_set
  // Mouse.
  bool mouse_on = false;
  MouseReport mouse;
  int pointer_row = 0;
  int pointer_col = 0;
  // Keys read while waiting on the mouse, not yet given to the program.
  std::deque<Key> held_keys;
  bool at_exit_registered = false;
  int foreground_taken = 0;  // times in a row the foreground was taken back
};

ConsoleState state;

bool Active() { return state.started && !state.suspended; }

// ---- Restoring the terminal where no library call may be made ------------

// What a signal handler needs to give the terminal back: the settings the
// terminal had before the program started and the bytes that undo every
// mode full-screen mode set, made ready beforehand.
struct HandlerRestore {
  struct termios found_mode {};
  bool have_mode = false;
  char undo[256] = {};
  size_t undo_size = 0;
  volatile sig_atomic_t armed = 0;  // full-screen mode is on
};

HandlerRestore handler_restore;

// Appends a terminfo string to the bytes that undo the modes, without its
// padding: a signal handler cannot wait.
void AddUndo(const char* name) {
  const char* raw = tigetstr(const_cast<char*>(name));
  if (raw == nullptr || raw == reinterpret_cast<char*>(-1)) return;
  const std::string cap = ApplyPadding(raw, PadRule{});
  const size_t n = cap.size();
  if (handler_restore.undo_size + n > sizeof handler_restore.undo) return;
  std::memcpy(handler_restore.undo + handler_restore.undo_size, cap.data(), n);
  handler_restore.undo_size += n;
}

void AddUndoRaw(const char* text) {
  const size_t n = std::strlen(text);
  if (handler_restore.undo_size + n > sizeof handler_restore.undo) return;
  std::memcpy(handler_restore.undo + handler_restore.undo_size, text, n);
  handler_restore.undo_size += n;
}

// Made once the terminal description is loaded: colours and attributes
// off, mouse reporting off (every xterm mode the library or the program may
// have asked for), keypad off, cursor shown, out of the alternate screen.
void PrepareHandlerRestore(bool xterm_mouse) {
  handler_restore.undo_size = 0;
  AddUndo("sgr0");
  if (xterm_mouse) AddUndoRaw("\033[?1003l\033[?1006l\033[?1002l\033[?1000l");
  AddUndo("rmkx");
  AddUndo("cnorm");
  AddUndo("rmcup");
}

// Writes a terminfo string (with up to one number) straight to the terminal,
// its padding as the line needs it.
void SendCapability(const char* name, int param = -1) {
  char* cap = tigetstr(const_cast<char*>(name));
  if (cap == nullptr || cap == reinterpret_cast<char*>(-1)) return;
  const char* expanded = param >= 0 ? tiparm(cap, param) : cap;
  if (expanded == nullptr) return;
  const std::string padded = ApplyPadding(expanded, state.caps.pad, LINES);
  const char* text = padded.data();
  size_t left = padded.size();
  while (left > 0) {
    const ssize_t put = write(1, text, left);
    if (put < 0) {
      if (errno == EINTR) continue;
      return;
    }
    text += put;
    left -= static_cast<size_t>(put);
  }
}

void SendRaw(const char* text) {
  ssize_t ignored = write(1, text, std::strlen(text));
  (void)ignored;
}

void SetCursor(int visibility) {
  if (state.cursor_state == visibility) return;
  curs_set(visibility);
  state.cursor_state = visibility;
}

// True when the terminal is too small to show the grid.
bool TooSmall() { return LINES < kMinRows || COLS < kCols; }

// The notice of a terminal too small for the grid, wrapped into the window.
void ShowTooSmall() {
  const std::string text = "Please enlarge the window to 80x24 (now " +
                           std::to_string(COLS) + "x" + std::to_string(LINES) +
                           ") or press Ctrl+C to quit";
  werase(stdscr);
  std::vector<std::string> lines;
  std::string line;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(' ', pos);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(pos, end - pos);
    pos = end + 1;
    while (!word.empty()) {
      const size_t width = static_cast<size_t>(std::max(COLS, 1));
      if (line.empty() && word.size() > width) {
        lines.push_back(word.substr(0, width));
        word.erase(0, width);
        continue;
      }
      if (!line.empty() && line.size() + 1 + word.size() > width) {
        lines.push_back(line);
        line.clear();
        continue;
      }
      line += (line.empty() ? "" : " ") + word;
      word.clear();
    }
  }
  if (!line.empty()) lines.push_back(line);
  for (int y = 0; y < LINES && y < static_cast<int>(lines.size()); ++y) {
    mvwaddnstr(stdscr, y, 0, lines[y].c_str(), COLS);
  }
  SetCursor(0);
  wnoutrefresh(stdscr);
  doupdate();
  state.notice_shown = true;
  state.shown_valid = false;
}

// Writes all of bytes to the terminal.
void WriteOut(const std::string& bytes) {
  const char* text = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t put = write(1, text, left);
    if (put < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        struct pollfd out = {1, POLLOUT, 0};
        poll(&out, 1, 100);
        continue;
      }
      return;
    }
    text += put;
    left -= static_cast<size_t>(put);
  }
}

// Before the library writes to the terminal itself: the attributes it
// assumes (its normal ones) are put back, and what the terminal shows, where
// its cursor is and which attributes it has are no longer known here.
void HandToLibrary() {
  // A pen not known is the library's own: the terminal has it already.
  if (state.term.pen_known) {
    std::string bytes;
    EncodeReset(state.caps, state.term, &bytes);
    WriteOut(bytes);
  }
  state.term.pen_known = false;
  state.term.saved = false;
  state.term.row = -1;
  state.term.col = -1;
  clearok(curscr, TRUE);
}

// The grid as the terminal should show it: the mouse pointer's cell with
// its colours inverted.
void CellsToShow(const Grid& grid, CellRows& cells) {
  std::memcpy(cells, grid.cells, sizeof(cells));
  if (state.pointer_row >= 1 && state.pointer_row <= kRows &&
      state.pointer_col >= 1 && state.pointer_col <= kCols) {
    Cell& cell = cells[state.pointer_row - 1][state.pointer_col - 1];
    // Choice: the mouse driver's default text pointer: the colours of the
    // cell turned over, blink and intensity off.
    cell.attr = static_cast<uint8_t>((cell.attr & 0x77) ^ 0x77);
  }
}

// A row that holds only frame lines and blanks (0-based).
bool FrameOnlyRow(const Grid& grid, int r) {
  for (const Cell& cell : grid.cells[r]) {
    const bool blank = cell.ch == 0 || cell.ch == 32 || cell.ch == 255;
    if (!blank && !(cell.ch >= 179 && cell.ch <= 218)) return false;
  }
  return true;
}

bool BlankRow(const Grid& grid, int r) {
  for (const Cell& cell : grid.cells[r]) {
    if (cell.ch != 0 && cell.ch != 32 && cell.ch != 255) return false;
  }
  return true;
}

// The row a terminal of 24 rows leaves out (0-based). Choice: the last row
// where it holds only the frame's bottom line (every framed screen);
// otherwise the lowest blank row (a report page's gap above its prompt
// line); otherwise the first row, so that the prompts and keys of the last
// row stay.
int RowLeftOut(const Grid& grid) {
  if (FrameOnlyRow(grid, kRows - 1)) return kRows - 1;
  for (int r = kRows - 2; r >= 1; --r) {
    if (BlankRow(grid, r)) return r;
  }
  return 0;
}

// Where the grid goes on the terminal: centred in a larger one, all rows
// but one in 24 rows.
View ViewFor(const Grid& grid) {
  View v;
  v.term_rows = LINES;
  v.term_cols = COLS;
  v.left = (COLS - kCols) / 2;
  if (LINES >= kRows) {
    v.top = (LINES - kRows) / 2;
  } else {
    v.skip = RowLeftOut(grid);
  }
  return v;
}

// Shows the grid with the bytes of the output encoder: only cells that
// differ from what the terminal shows, in one write. A full redraw lets the
// library put the terminal in full-screen mode again first (after a start,
// a command or a resize, or when the grid's place on the terminal changes),
// then clears the screen in the grid's background.
void Render(const Grid& grid) {
  if (TooSmall()) {
    HandToLibrary();
    ShowTooSmall();
    return;
  }
  static CellRows cells;
  CellsToShow(grid, cells);
  std::string bytes;
  const View view = ViewFor(grid);
  if (!(view == state.term.view)) {
    state.term.view = view;
    state.shown_valid = false;
  }
  if (!state.shown_valid) {
    HandToLibrary();
    werase(stdscr);
    wnoutrefresh(stdscr);
    doupdate();
    state.term.pen_known = false;
    EncodeClear(state.caps, cells, state.term, &bytes);
  }
  // A cursor that shows is hidden while the cells are drawn.
  if (!grid.cursor_visible) SetCursor(0);
  EncodeCells(state.caps, cells, state.term, &bytes);
  state.shown_valid = true;
  state.notice_shown = false;
  // The terminal's cursor, shown or not, rests where the PC cursor is, or
  // while that is hidden on what has the focus (the selected entry), so
  // that a screen reader that follows the cursor follows the screen.
  const bool focus =
      !grid.cursor_visible && grid.focus_row > 0 && grid.focus_col > 0;
  EncodeRest(state.caps,
             std::clamp(focus ? grid.focus_row : grid.cursor_row, 1, kRows),
             std::clamp(focus ? grid.focus_col : grid.cursor_col, 1, kCols),
             state.term, &bytes);
  WriteOut(bytes);
  if (grid.cursor_visible) SetCursor(1);
}

// True when the terminal reports the mouse as xterm does (terminfo kmous).
bool XtermMouse() {
  char* kmous = tigetstr(const_cast<char*>("kmous"));
  return kmous != nullptr && kmous != reinterpret_cast<char*>(-1) &&
         *kmous != 0;
}

// Any-motion tracking of an xterm-like terminal on or off.
void SetAnyMotion(bool on) {
  if (XtermMouse()) SendRaw(on ? "\033[?1003h" : "\033[?1003l");
}

// Mouse reporting as asked: every event and any motion.
void ApplyMouse() {
  if (state.mouse_on) {
    mousemask(ALL_MOUSE_EVENTS | REPORT_MOUSE_POSITION, nullptr);
    mouseinterval(0);
    // The library asks for button events only; any-motion tracking is
    // asked for on top, in the encoding the library chose.
    SetAnyMotion(true);
  } else {
    SetAnyMotion(false);
    mousemask(0, nullptr);
  }
}

// One button's part of a mouse event: its state and its press count.
void ApplyButton(mmask_t b, mmask_t pressed, mmask_t released, mmask_t clicked,
                 mmask_t double_clicked, mmask_t triple_clicked, bool* down,
                 int* presses) {
  if (b & pressed) {
    *down = true;
    ++*presses;
  }
  if (b & released) *down = false;
  if (b & (clicked | double_clicked | triple_clicked)) {
    *down = false;
    *presses += (b & triple_clicked) ? 3 : (b & double_clicked) ? 2 : 1;
  }
}

// Takes the mouse events the library has decoded into the mouse state.
void TakeMouseEvent() {
  MEVENT ev;
  while (getmouse(&ev) == OK) {
    // From the terminal's cell to the grid's, where the view puts it.
    const View& v = state.term.view;
    int y = ev.y - v.top;
    if (v.skip >= 0 && y >= v.skip) ++y;
    const int row = std::clamp(y + 1, 1, kRows);
    const int col = std::clamp(ev.x - v.left + 1, 1, kCols);
    if (row != state.mouse.row || col != state.mouse.col) {
      state.mouse.row = row;
      state.mouse.col = col;
      state.mouse.moved = true;
    }
    const mmask_t b = ev.bstate;
    ApplyButton(b, BUTTON1_PRESSED, BUTTON1_RELEASED, BUTTON1_CLICKED,
                BUTTON1_DOUBLE_CLICKED, BUTTON1_TRIPLE_CLICKED,
                &state.mouse.left, &state.mouse.left_presses);
    ApplyButton(b, BUTTON3_PRESSED, BUTTON3_RELEASED, BUTTON3_CLICKED,
                BUTTON3_DOUBLE_CLICKED, BUTTON3_TRIPLE_CLICKED,
                &state.mouse.right, &state.mouse.right_presses);
    // The library holds one event per KEY_MOUSE; the loop ends here.
    break;
  }
}

// After a resize: the size is taken again and the whole grid redrawn.
void OnResize() {
  state.shown_valid = false;
  if (state.have_last) {
    Render(state.last);
  } else if (TooSmall()) {
    HandToLibrary();
    ShowTooSmall();
  }
}

// The terminal seems gone. A program left in the background (a command
// kept the foreground group) reads errors too: it takes the foreground back
// and goes on; otherwise the program ends.
void TerminalGone() {
  // Taking it back more than a few times without a key in between means
  // the terminal is gone after all.
  if (state.foreground_taken < 3 && real::TakeForeground()) {
    ++state.foreground_taken;
    return;
  }
  Fatal("the terminal has gone away");
}

// While the terminal is too small for the grid the notice hides the screen,
// so nothing typed or clicked may act on it.
bool InputHidden() { return TooSmall(); }

// Handles what the library returned; true with *key set when it is a key
// for the program or an event that ends the wait (resize, mouse).
bool TakeInput(int rc, wint_t wch, Key* key) {
  if (rc == KEY_CODE_YES) {
    if (wch == KEY_RESIZE) {
      OnResize();
      *key = Key{};
      return true;
    }
    if (wch == KEY_MOUSE) {
      if (InputHidden()) {
        MEVENT dropped;
        getmouse(&dropped);
        return false;
      }
      TakeMouseEvent();
      *key = Key{};
      return true;
    }
    *key = PcKeyFromTerminal(true, static_cast<uint32_t>(wch));
  } else {
    *key = PcKeyFromTerminal(false, static_cast<uint32_t>(wch));
  }
  if (InputHidden()) {
    // The notice says how to leave: Ctrl+C ends the program as a hang-up
    // does.
    if (*key == Key{3, 0}) Exit(128 + SIGHUP);
    *key = Key{};
  }
  return !key->Empty();
}

void StopAtExit() { ConsoleStop(); }

// True when the terminal description can move the cursor to any cell; a
// terminal that cannot (TERM=dumb) cannot show the grid.
bool CanAddressCursor() {
  const char* cup = tigetstr(const_cast<char*>("cup"));
  return cup != nullptr && cup != reinterpret_cast<char*>(-1) && *cup != 0;
}

// Choice: the sequences that xterm-like terminals send for the cursor,
// editing and function keys are known even where the terminal description
// names others (a TERM that does not quite match the terminal); sequences
// the description already binds keep their meaning.
void DefineCommonKeys() {
  static const struct {
    const char* seq;
    int code;
  } kKeys[] = {
      {"\033[A", KEY_UP},      {"\033[B", KEY_DOWN},    {"\033[C", KEY_RIGHT},
      {"\033[D", KEY_LEFT},    {"\033OA", KEY_UP},      {"\033OB", KEY_DOWN},
      {"\033OC", KEY_RIGHT},   {"\033OD", KEY_LEFT},    {"\033[H", KEY_HOME},
      {"\033[F", KEY_END},     {"\033OH", KEY_HOME},    {"\033OF", KEY_END},
      {"\033[1~", KEY_HOME},   {"\033[4~", KEY_END},    {"\033[7~", KEY_HOME},
      {"\033[8~", KEY_END},    {"\033[2~", KEY_IC},     {"\033[3~", KEY_DC},
      {"\033[5~", KEY_PPAGE},  {"\033[6~", KEY_NPAGE},  {"\033OP", KEY_F(1)},
      {"\033OQ", KEY_F(2)},    {"\033OR", KEY_F(3)},    {"\033OS", KEY_F(4)},
      {"\033[11~", KEY_F(1)},  {"\033[12~", KEY_F(2)},  {"\033[13~", KEY_F(3)},
      {"\033[14~", KEY_F(4)},  {"\033[15~", KEY_F(5)},  {"\033[17~", KEY_F(6)},
      {"\033[18~", KEY_F(7)},  {"\033[19~", KEY_F(8)},  {"\033[20~", KEY_F(9)},
      {"\033[21~", KEY_F(10)}, {"\033[23~", KEY_F(11)}, {"\033[24~", KEY_F(12)},
  };
  for (const auto& k : kKeys) {
    if (key_defined(k.seq) == 0) define_key(k.seq, k.code);
  }
  // A second way to type each function key, on every terminal: [ESC] and a
  // digit typed together (within the [ESC] delay), 1-9 for F1-F9 and 0 for
  // F10. An [ESC] alone waits no longer than before.
  for (int d = 0; d <= 9; ++d) {
    const char seq[3] = {'\033', static_cast<char>('0' + d), 0};
    if (key_defined(seq) == 0) define_key(seq, KEY_F(d == 0 ? 10 : d));
  }
}

// True when the line's output settings send a line feed as it is (full-screen
// mode turns the carriage return before it off).
bool PlainLineFeed() {
  struct termios mode {};
  if (tcgetattr(1, &mode) != 0) return false;
  return (mode.c_oflag & OPOST) == 0 || (mode.c_oflag & ONLCR) == 0;
}

// The speed of the terminal's line for its padding; 0 for a
// pseudo-terminal, whose speed stands for no line.
int LineBaud() {
  const char* name = ttyname(1);
  if (name == nullptr || std::strncmp(name, "/dev/pts/", 9) == 0) return 0;
  struct termios mode {};
  if (tcgetattr(1, &mode) != 0) return 0;
  static const struct {
    speed_t code;
    int baud;
  } kSpeeds[] = {{B50, 50},       {B75, 75},         {B110, 110},
                 {B134, 134},     {B150, 150},       {B200, 200},
                 {B300, 300},     {B600, 600},       {B1200, 1200},
                 {B1800, 1800},   {B2400, 2400},     {B4800, 4800},
                 {B9600, 9600},   {B19200, 19200},   {B38400, 38400},
                 {B57600, 57600}, {B115200, 115200}, {B230400, 230400}};
  const speed_t code = cfgetospeed(&mode);
  for (const auto& s : kSpeeds) {
    if (s.code == code) return s.baud;
  }
  return 0;
}

// Sets every mode of full-screen mode on the library's screen.
void SetModes() {
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  set_escdelay(kEscDelayMs);
}

}  // namespace

namespace real {

bool ConsoleActive() { return Active(); }

void RestoreTerminalFromHandler() {
  if (handler_restore.armed == 0) return;
  handler_restore.armed = 0;
  const int saved = errno;
  // Screen output still queued for a terminal that stopped reading would
  // hold the undoing bytes back; it is dropped.
  tcflush(1, TCOFLUSH);
  const int flags = fcntl(1, F_GETFL);
  if (flags >= 0) fcntl(1, F_SETFL, flags | O_NONBLOCK);
  ssize_t ignored = write(1, handler_restore.undo, handler_restore.undo_size);
  (void)ignored;
  if (flags >= 0) fcntl(1, F_SETFL, flags);
  if (handler_restore.have_mode) {
    tcsetattr(0, TCSANOW, &handler_restore.found_mode);
  }
  errno = saved;
}

void ConsoleBeep() { beep(); }

}  // namespace real

bool ConsoleStart(std::string* why) {
  if (state.started) return true;
  if (!isatty(0) || !isatty(1)) {
    if (why) *why = "needs a terminal";
    return false;
  }
  // Choice: only the character set of the locale is used, so only that part
  // is loaded; numbers, messages and the rest keep the plain C forms.
  setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  state.utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  if (state.screen == nullptr) {
    if (!handler_restore.have_mode) {
      handler_restore.have_mode =
          tcgetattr(0, &handler_restore.found_mode) == 0;
    }
    state.screen = newterm(nullptr, stdout, stdin);
    const char* term = getenv("TERM");
    if (state.screen == nullptr) {
      if (why) {
        *why =
            std::string("unknown terminal type \"") + (term ? term : "") + "\"";
      }
      return false;
    }
    if (!CanAddressCursor()) {
      endwin();
      delscreen(state.screen);
      state.screen = nullptr;
      if (handler_restore.have_mode) {
        tcsetattr(0, TCSANOW, &handler_restore.found_mode);
      }
      if (why) {
        *why = std::string("terminal type \"") + (term ? term : "") +
               "\" cannot move the cursor";
      }
      return false;
    }
    PrepareHandlerRestore(XtermMouse());
  }
  set_term(state.screen);
  SetModes();
  DefineCommonKeys();
  state.caps = LoadTermCaps(state.utf8, LineBaud());
  state.caps.plain_line_feed = PlainLineFeed();
  state.cursor_state = -1;
  SetCursor(0);
  state.started = true;
  state.suspended = false;
  state.shown_valid = false;
  handler_restore.armed = 1;
  // After the library's own handlers, so that these win.
  real::InstallEndSignals();
  if (!state.at_exit_registered) {
    std::atexit(StopAtExit);
    state.at_exit_registered = true;
  }
  if (state.mouse_on) ApplyMouse();
  return true;
}

void ConsoleStop() {
  if (!state.started) return;
  handler_restore.armed = 0;
  if (!state.suspended) {
    HandToLibrary();
    if (state.mouse_on) {
      SetAnyMotion(false);
      mousemask(0, nullptr);
    }
    keypad(stdscr, FALSE);
    curs_set(1);
    endwin();
  }
  state.started = false;
  state.suspended = false;
  state.cursor_state = -1;
}

void ConsolePresent(const Grid& grid) {
  state.last = grid;
  state.have_last = true;
  if (!Active()) return;
  Render(grid);
}

namespace {

// Waits at most timeout_ms for a key from the terminal; mouse reports and
// resizes are handled and end the wait with an empty key.
Key ReadTerminal(int timeout_ms) {
  if (!Active()) {
    // No terminal to read: the wait still takes its time, so no loop spins.
    if (timeout_ms != 0) poll(nullptr, 0, timeout_ms > 0 ? timeout_ms : 1000);
    return Key{};
  }
  const bool forever = timeout_ms < 0;
  const int64_t deadline = MonotonicMs() + std::max(timeout_ms, 0);
  int empty_reads = 0;
  for (;;) {
    real::EndIfSignalled();
    // Keys the library already holds come first (the rest of a sequence,
    // a second [ESC]).
    wtimeout(stdscr, 0);
    wint_t wch = 0;
    int rc = wget_wch(stdscr, &wch);
    if (rc != ERR) {
      empty_reads = 0;
      Key key;
      if (TakeInput(rc, wch, &key)) return key;
      continue;
    }
    const int64_t left = deadline - MonotonicMs();
    struct pollfd fds[2] = {{0, POLLIN, 0}, {real::EndSignalFd(), POLLIN, 0}};
    const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
    const int n =
        poll(fds, count,
             forever ? -1 : static_cast<int>(std::max<int64_t>(left, 0)));
    if (n < 0) {
      if (errno == EINTR) continue;  // a signal: resize or an ending signal
      TerminalGone();
      continue;
    }
    if (n == 0) return Key{};
    if (count == 2 && (fds[1].revents & POLLIN)) continue;
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      TerminalGone();
      continue;
    }
    if (fds[0].revents & POLLIN) {
      int pending = 0;
      if (ioctl(0, FIONREAD, &pending) == 0 && pending == 0) {
        TerminalGone();
        continue;
      }
      rc = wget_wch(stdscr, &wch);
      if (rc == ERR) {
        // Readable but nothing came: the end of the input, or a read error.
        if (++empty_reads >= kMaxEmptyReads) {
          empty_reads = 0;
          TerminalGone();
        }
        continue;
      }
      empty_reads = 0;
      state.foreground_taken = 0;
      Key key;
      if (TakeInput(rc, wch, &key)) return key;
    }
  }
}

}  // namespace

Key ConsoleReadKey(int timeout_ms) {
  if (!state.held_keys.empty()) {
    const Key key = state.held_keys.front();
    state.held_keys.pop_front();
    return key;
  }
  return ReadTerminal(timeout_ms);
}

void ConsoleDiscardInput() {
  state.held_keys.clear();
  if (!state.started) return;
  flushinp();
  tcflush(0, TCIFLUSH);
}

void ConsoleSuspend() {
  if (!Active()) return;
  // Keys held back during a wait on the mouse were meant for the screen
  // that is now left.
  state.held_keys.clear();
  HandToLibrary();
  if (state.mouse_on) {
    SetAnyMotion(false);
    mousemask(0, nullptr);
  }
  handler_restore.armed = 0;
  keypad(stdscr, FALSE);
  curs_set(1);
  endwin();
  // Choice: the screen the command finds is the PC's: light grey on black,
  // cleared, cursor at the top left.
  SendCapability("sgr0");
  SendCapability("setaf", COLOR_WHITE);
  SendCapability("setab", COLOR_BLACK);
  SendCapability("clear");
  state.suspended = true;
  state.cursor_state = -1;
}

void ConsoleResume() {
  if (!state.started || !state.suspended) return;
  SendCapability("sgr0");
  // Keys typed while the command ran are thrown away.
  tcflush(0, TCIFLUSH);
  flushinp();
  reset_prog_mode();
  state.suspended = false;
  SetModes();
  state.caps.plain_line_feed = PlainLineFeed();
  handler_restore.armed = 1;
  struct winsize ws {};
  if (ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
      (ws.ws_row != LINES || ws.ws_col != COLS)) {
    resizeterm(ws.ws_row, ws.ws_col);
  }
  if (state.mouse_on) ApplyMouse();
  state.mouse.left = false;
  state.mouse.right = false;
  // The library enters full screen again (alternate screen) on the next
  // refresh, which draws the whole grid.
  state.shown_valid = false;
  clearok(curscr, TRUE);
}

bool MouseInstalled() {
  if (!state.started) return false;
  return XtermMouse() || has_mouse();
}

void MouseEnable(bool on) {
  state.mouse_on = on;
  if (Active()) ApplyMouse();
}

MouseReport MouseRead() {
  MouseReport report = state.mouse;
  state.mouse.moved = false;
  return report;
}

int MouseTakePresses(int button) {
  int& count =
      button == 0 ? state.mouse.left_presses : state.mouse.right_presses;
  const int taken = count;
  count = 0;
  return taken;
}

void MouseWaitReport(int timeout_ms) {
  const Key key = ReadTerminal(timeout_ms);
  // Choice: as many keys are kept as the PC's type-ahead buffer held (15);
  // further ones are lost, as they were there.
  if (!key.Empty() && state.held_keys.size() < kHeldKeys) {
    state.held_keys.push_back(key);
  }
}

void MouseShowPointer(int row, int col) {
  if (row == state.pointer_row && (row == 0 || col == state.pointer_col))
    return;
  state.pointer_row = row;
  state.pointer_col = row == 0 ? 0 : col;
  // Choice: the pointer's cell goes out with the next present, so that one
  // input event costs one write however often the pointer is hidden and
  // shown meanwhile; every wait presents before it sleeps.
}

}  // namespace platform
