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

namespace platform {
namespace {

// Terminal colour of each PC colour 0-7, by meaning.
constexpr short kCursesColor[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,
                                   COLOR_CYAN,  COLOR_RED,     COLOR_MAGENTA,
                                   COLOR_YELLOW, COLOR_WHITE};

// The [ESC] key alone is told from the start of a sequence within this time.
constexpr int kEscDelayMs = 25;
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
  bool colors = false;
  bool colors16 = false;
  // What the terminal shows in the grid's place (valid unless a full redraw
  // is due), and the grid last presented.
  Cell shown[kRows][kCols];
  bool shown_valid = false;
  Grid last;
  bool have_last = false;
  bool notice_shown = false;
  int cursor_state = -1;  // as last given to curs_set
  // Colour pair of each terminal foreground 0-15 on background 0-7; 0 none.
  short pair_of[16][8] = {};
  short next_pair = 1;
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

// Appends a terminfo string to the bytes that undo the modes.
void AddUndo(const char* name) {
  const char* cap = tigetstr(const_cast<char*>(name));
  if (cap == nullptr || cap == reinterpret_cast<char*>(-1)) return;
  const size_t n = std::strlen(cap);
  if (handler_restore.undo_size + n > sizeof handler_restore.undo) return;
  std::memcpy(handler_restore.undo + handler_restore.undo_size, cap, n);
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

// Writes a terminfo string (with up to one number) straight to the terminal.
void SendCapability(const char* name, int param = -1) {
  char* cap = tigetstr(const_cast<char*>(name));
  if (cap == nullptr || cap == reinterpret_cast<char*>(-1)) return;
  const char* text = param >= 0 ? tiparm(cap, param) : cap;
  if (text == nullptr) return;
  size_t left = std::strlen(text);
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

// The colour pair of a terminal foreground on a background, made when first
// needed; pair 0 (the library's white on black) when the terminal runs out.
short PairOf(short fg, short bg) {
  if (fg == COLOR_WHITE && bg == COLOR_BLACK) return 0;
  short& pair = state.pair_of[fg][bg];
  if (pair == 0 && state.next_pair < COLOR_PAIRS) {
    if (init_pair(state.next_pair, fg, bg) == OK) pair = state.next_pair++;
  }
  return pair;
}

// Terminal attributes and colour pair of a PC attribute byte: bits 0-3
// foreground, 4-6 background, 7 blink.
void LookOf(uint8_t attr, attr_t* attrs, short* pair) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  *attrs = (attr & 0x80) ? A_BLINK : A_NORMAL;
  *pair = 0;
  if (state.colors) {
    short term_fg = kCursesColor[fg & 7];
    if (fg >= 8) {
      if (state.colors16) {
        term_fg = static_cast<short>(term_fg + 8);
      } else {
        *attrs |= A_BOLD;
      }
    }
    *pair = PairOf(term_fg, kCursesColor[bg]);
  } else {
    // Choice: a terminal without colours shows a background as reverse
    // video and a bright foreground as bold.
    if (bg != 0) *attrs |= A_REVERSE;
    if (fg >= 8) *attrs |= A_BOLD;
  }
}

// The terminal's line-drawing character for a box-drawing glyph 179-218;
// the terminal has single lines only, so double lines become single.
chtype AcsOf(uint8_t ch) {
  switch (ch) {
    case 179: case 186: return ACS_VLINE;
    case 196: case 205: return ACS_HLINE;
    case 180: case 181: case 182: case 185: return ACS_RTEE;
    case 195: case 198: case 199: case 204: return ACS_LTEE;
    case 193: case 202: case 207: case 208: return ACS_BTEE;
    case 194: case 203: case 209: case 210: return ACS_TTEE;
    case 197: case 206: case 215: case 216: return ACS_PLUS;
    case 183: case 184: case 187: case 191: return ACS_URCORNER;
    case 188: case 189: case 190: case 217: return ACS_LRCORNER;
    case 192: case 200: case 211: case 212: return ACS_LLCORNER;
    case 201: case 213: case 214: case 218: return ACS_ULCORNER;
    default: return static_cast<chtype>(Cp437Ascii(ch));
  }
}

// Puts one cell into the library's screen (0-based position).
void DrawCell(int y, int x, const Cell& cell) {
  attr_t attrs;
  short pair;
  LookOf(cell.attr, &attrs, &pair);
  if (!state.utf8 && Cp437IsLineDrawing(cell.ch)) {
    mvwaddch(stdscr, y, x, AcsOf(cell.ch) | attrs | static_cast<attr_t>(COLOR_PAIR(pair)));
    return;
  }
  wchar_t text[2] = {L' ', 0};
  if (cell.ch != 0 && cell.ch != 32 && cell.ch != 255) {
    text[0] = state.utf8 ? static_cast<wchar_t>(Cp437ToUnicode(cell.ch))
                         : static_cast<wchar_t>(Cp437Ascii(cell.ch));
  }
  cchar_t cc;
  setcchar(&cc, text, attrs, pair, nullptr);
  mvwadd_wch(stdscr, y, x, &cc);
}

void SetCursor(int visibility) {
  if (state.cursor_state == visibility) return;
  curs_set(visibility);
  state.cursor_state = visibility;
}

// The notice of a terminal too small for the grid, wrapped into the window.
void ShowTooSmall() {
  const std::string text = "Please enlarge the window to 80x25 (now " +
                           std::to_string(COLS) + "x" + std::to_string(LINES) + ")";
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

// Shows the grid, sending only cells that differ from what is shown; the
// mouse pointer's cell is shown with its colours inverted.
void Render(const Grid& grid) {
  if (LINES < kRows || COLS < kCols) {
    ShowTooSmall();
    return;
  }
  if (!state.shown_valid) {
    // A full redraw: whatever the terminal had is cleared first.
    werase(stdscr);
    clearok(curscr, TRUE);
  }
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      Cell cell = grid.cells[r][c];
      if (state.pointer_row == r + 1 && state.pointer_col == c + 1) {
        // Choice: the mouse driver's default text pointer: the colours of
        // the cell turned over, blink and intensity off.
        cell.attr = static_cast<uint8_t>((cell.attr & 0x77) ^ 0x77);
      }
      if (state.shown_valid && state.shown[r][c] == cell) continue;
      DrawCell(r, c, cell);
      state.shown[r][c] = cell;
    }
  }
  state.shown_valid = true;
  state.notice_shown = false;
  if (grid.cursor_visible) {
    wmove(stdscr, std::clamp(grid.cursor_row, 1, kRows) - 1,
          std::clamp(grid.cursor_col, 1, kCols) - 1);
    SetCursor(1);
  } else {
    SetCursor(0);
  }
  wnoutrefresh(stdscr);
  doupdate();
}

// True when the terminal reports the mouse as xterm does (terminfo kmous).
bool XtermMouse() {
  char* kmous = tigetstr(const_cast<char*>("kmous"));
  return kmous != nullptr && kmous != reinterpret_cast<char*>(-1) && *kmous != 0;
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
    const int row = std::clamp(ev.y + 1, 1, kRows);
    const int col = std::clamp(ev.x + 1, 1, kCols);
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
  } else if (LINES < kRows || COLS < kCols) {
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
bool InputHidden() { return LINES < kRows || COLS < kCols; }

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
  if (InputHidden()) *key = Key{};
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
      {"\033[A", KEY_UP},     {"\033[B", KEY_DOWN},    {"\033[C", KEY_RIGHT},
      {"\033[D", KEY_LEFT},   {"\033OA", KEY_UP},      {"\033OB", KEY_DOWN},
      {"\033OC", KEY_RIGHT},  {"\033OD", KEY_LEFT},    {"\033[H", KEY_HOME},
      {"\033[F", KEY_END},    {"\033OH", KEY_HOME},    {"\033OF", KEY_END},
      {"\033[1~", KEY_HOME},  {"\033[4~", KEY_END},    {"\033[7~", KEY_HOME},
      {"\033[8~", KEY_END},   {"\033[2~", KEY_IC},     {"\033[3~", KEY_DC},
      {"\033[5~", KEY_PPAGE}, {"\033[6~", KEY_NPAGE},  {"\033OP", KEY_F(1)},
      {"\033OQ", KEY_F(2)},   {"\033OR", KEY_F(3)},    {"\033OS", KEY_F(4)},
      {"\033[11~", KEY_F(1)}, {"\033[12~", KEY_F(2)},  {"\033[13~", KEY_F(3)},
      {"\033[14~", KEY_F(4)}, {"\033[15~", KEY_F(5)},  {"\033[17~", KEY_F(6)},
      {"\033[18~", KEY_F(7)}, {"\033[19~", KEY_F(8)},  {"\033[20~", KEY_F(9)},
      {"\033[21~", KEY_F(10)}, {"\033[23~", KEY_F(11)}, {"\033[24~", KEY_F(12)},
  };
  for (const auto& k : kKeys) {
    if (key_defined(k.seq) == 0) define_key(k.seq, k.code);
  }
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

void ConsoleBeep() {
  beep();
}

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
      handler_restore.have_mode = tcgetattr(0, &handler_restore.found_mode) == 0;
    }
    state.screen = newterm(nullptr, stdout, stdin);
    const char* term = getenv("TERM");
    if (state.screen == nullptr) {
      if (why) *why = std::string("unknown terminal type \"") + (term ? term : "") + "\"";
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
  state.colors = has_colors();
  if (state.colors) {
    start_color();
    state.colors16 = COLORS >= 16;
  }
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
    if (timeout_ms > 0) poll(nullptr, 0, timeout_ms);
    return Key{};
  }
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
    const int n = poll(fds, count, static_cast<int>(std::max<int64_t>(left, 0)));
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
  int& count = button == 0 ? state.mouse.left_presses : state.mouse.right_presses;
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
  if (row == state.pointer_row && (row == 0 || col == state.pointer_col)) return;
  state.pointer_row = row;
  state.pointer_col = row == 0 ? 0 : col;
  if (Active() && state.have_last && !state.notice_shown) Render(state.last);
}

}  // namespace platform
