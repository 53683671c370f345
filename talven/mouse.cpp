// The shell's mouse: the driver services over the terminal's mouse (pointer
// in pixels of a 640 x 200 screen, limits, the show/hide count), starting
// the mouse, the waits on the buttons and the pointer pass of the menu key
// loop. Owns the driver state and the values the pass keeps.
#include <algorithm>
#include <utility>

#include "talven/shell.h"

namespace talven {
namespace {

constexpr int kCellPixels = 8;
// Choice: the terminal's mouse counts as a two-button mouse: the buttons
// the shell uses.
constexpr int16_t kButtons = 2;
constexpr int kMenuTop = 8, kMenuBottom = 22;

int RowOfPixel(int y) { return y / kCellPixels + 1; }
int ColumnOfPixel(int x) { return x / kCellPixels + 1; }
int PixelOfCell(int cell) { return (cell - 1) * kCellPixels; }

void Clamp(MouseDriver& d) {
  d.x = std::clamp(d.x, d.min_x, d.max_x);
  d.y = std::clamp(d.y, d.min_y, d.max_y);
}

// The pointer cell on the terminal: shown at the driver's position while
// the count is at the visible level.
void SyncPointer(const ShellState& st) {
  const MouseDriver& d = st.mouse.driver;
  if (d.reset && d.show_count == 0) {
    platform::MouseShowPointer(RowOfPixel(d.y), ColumnOfPixel(d.x));
  } else {
    platform::MouseShowPointer(0, 0);
  }
}

// Takes the terminal's mouse state: a real movement puts the pointer at
// the cell reported, within the limits. No mouse reads as buttons up.
platform::MouseReport TakeReport(ShellState& st) {
  MouseDriver& d = st.mouse.driver;
  if (!d.reset) return platform::MouseReport{};
  const platform::MouseReport report = platform::MouseRead();
  if (report.moved || report.left || report.right) NoteInput(st);
  if (report.moved) {
    d.x = PixelOfCell(report.col);
    d.y = PixelOfCell(report.row);
    Clamp(d);
    SyncPointer(st);
  }
  return report;
}

}  // namespace

// Resets the driver: pointer hidden in the middle of the screen, no limits,
// press counts cleared. The number of buttons, 0 without a mouse.
int16_t MouseReset(ShellState& st) {
  MouseDriver& d = st.mouse.driver;
  d = MouseDriver{};
  if (!platform::MouseInstalled()) {
    SyncPointer(st);
    return 0;
  }
  platform::MouseEnable(true);
  d.reset = true;
  // What the terminal reported before the reset does not count.
  platform::MouseRead();
  platform::MouseTakePresses(0);
  platform::MouseTakePresses(1);
  SyncPointer(st);
  return kButtons;
}

// One show request: the count rises, never above the visible level.
void MouseShow(ShellState& st) {
  MouseDriver& d = st.mouse.driver;
  if (d.show_count < 0) ++d.show_count;
  SyncPointer(st);
}

// One hide request: the count falls by one.
void MouseHide(ShellState& st) {
  --st.mouse.driver.show_count;
  SyncPointer(st);
}

void MouseButtons(ShellState& st, int16_t* left, int16_t* right) {
  const platform::MouseReport report = TakeReport(st);
  *left = report.left ? -1 : 0;
  *right = report.right ? -1 : 0;
}

// The text cell under the pointer, counted from 1.
void MouseGetCell(ShellState& st, int* row, int* col) {
  TakeReport(st);
  const MouseDriver& d = st.mouse.driver;
  *row = RowOfPixel(d.y);
  *col = ColumnOfPixel(d.x);
}

// Moves the pointer to the top-left pixel of the cell, within the limits;
// the program sees it there until the mouse really moves.
void MouseSetCell(ShellState& st, int row, int col) {
  TakeReport(st);
  MouseDriver& d = st.mouse.driver;
  d.x = PixelOfCell(col);
  d.y = PixelOfCell(row);
  Clamp(d);
  SyncPointer(st);
}

// Limits the pointer to the top-left pixels of the cells from (top, left)
// to (bottom, right); a pointer outside is moved inside.
void MouseSetCellRange(ShellState& st, int top, int left, int bottom,
                       int right) {
  MouseDriver& d = st.mouse.driver;
  d.min_x = PixelOfCell(left);
  d.max_x = PixelOfCell(right);
  d.min_y = PixelOfCell(top);
  d.max_y = PixelOfCell(bottom);
  if (d.min_x > d.max_x) std::swap(d.min_x, d.max_x);
  if (d.min_y > d.max_y) std::swap(d.min_y, d.max_y);
  Clamp(d);
  SyncPointer(st);
}

// Stops the terminal's mouse reporting; the next InitMouse starts it again.
void MouseOff(ShellState& st) {
  if (!st.mouse.driver.reset) return;
  st.mouse.driver.reset = false;
  platform::MouseEnable(false);
  SyncPointer(st);
}

// Starts the mouse for this run, or turns the mouse switch off when the
// terminal has none.
void InitMouse(ShellState& st) {
  if (MouseReset(st) == 0) {
    ShowStatus(st, "MOUSE NOT INSTALLED");
    ErrorBeep(st);
    st.settings.mouse = 0;
    return;
  }
  MouseShow(st);
  MouseSetCell(st, kMenuTop, 1);
  MouseSetCellRange(st, kMenuTop, 1, kMenuBottom, 80);
}

// Waits until neither button is down, with the clock running when asked.
// Keys typed meanwhile stay for the key reads that follow.
void WaitButtonsReleased(ShellState& st, bool clock) {
  while (true) {
    if (clock) UpdateClock(st);
    int16_t left = 0;
    int16_t right = 0;
    MouseButtons(st, &left, &right);
    if (left == 0 && right == 0) return;
    shared::Present(st.screen);
    // With the clock, the wait ends at its next second to redraw it.
    platform::MouseWaitReport(clock ? platform::MsToNextSecond() : -1);
  }
}

// Choice: the first look, which does not wait, only empties the press
// counts, so that clicks made in the menus before the wait (which only look
// at the buttons) do not end it at once, while a press made once the wait
// has begun does; a key it finds ends the wait.
shared::PollResult WaitKeyOrPress(ShellState& st, bool clock) {
  shared::PollResult input;
  input.key = shared::ReadKey(st.screen, st.function_keys, 0);
  if (!input.key.Empty()) NoteInput(st);
  if (st.settings.mouse != 0) {
    platform::MouseTakePresses(0);
    platform::MouseTakePresses(1);
  }
  // The wait also ends when the idle sign-off falls due: with the clock it
  // sleeps until the clock's next second or that moment, without it (the
  // blanked screen) until that moment, and otherwise until input comes.
  while (input.key.Empty() && input.left_presses == 0 &&
         input.right_presses == 0 && !st.idle.due) {
    if (clock) UpdateClock(st);
    const int ms = clock ? ShellWaitMs(st) : IdleWaitMs(st);
    if (st.idle.due) break;
    input = shared::PollResult{};
    input.key = shared::ReadKey(st.screen, st.function_keys, ms);
    if (st.settings.mouse != 0) {
      input.left_presses = platform::MouseTakePresses(0);
      input.right_presses = platform::MouseTakePresses(1);
    }
    if (!input.key.Empty() || input.left_presses != 0 ||
        input.right_presses != 0) {
      NoteInput(st);
    } else if (!clock && IdleSignOffArmed(st)) {
      // A movement on the blanked screen counts as input too.
      if (st.settings.mouse == 1) {
        int16_t left = 0;
        int16_t right = 0;
        MouseButtons(st, &left, &right);
      }
      IdleSignOffDue(st);
    }
  }
  return input;
}

// One column: columns 21 to 58 of the entries' rows; two columns: columns
// 1 to 39 for the left one, 40 to 80 for the second.
int PointerEntry(int row, int col, int n, int first_row, int last_row) {
  if (row < first_row || row > last_row) return -1;
  int entry = -1;
  if (n < 13) {
    if (col >= 21 && col <= 58) entry = row - first_row;
  } else if (col <= 39) {
    entry = row - first_row;
  } else {
    entry = row - first_row + 1 + n / 2;
  }
  return entry > n ? -1 : entry;
}

// The pointer pass of the menu key loop: the bar follows the pointer, the
// left button chooses, the right one leaves a sub-menu.
PointerResult MenuPointerPass(ShellState& st) {
  MenuState& m = st.menu;
  MouseShow(st);
  int r = 0;
  int c = 0;
  MouseGetCell(st, &r, &c);
  int16_t left = 0;
  int16_t right = 0;
  MouseButtons(st, &left, &right);
  const int b = (left != 0 ? 1 : 0) + (right != 0 ? 2 : 0);
  MouseState& kept = st.mouse;
  const bool moved = r != kept.row || c != kept.col;
  if (moved || b != kept.buttons) st.clock.idle = 0;
  kept.row = r;
  kept.col = c;
  kept.buttons = b;
  if (b != 0) {
    if (left != 0) {
      WaitButtonsReleased(st, true);
      return PointerResult::kChoose;
    }
    if (m.level <= 1) return PointerResult::kNone;
    m.key = Key{kEscape, 0};
    WaitButtonsReleased(st, true);
    return PointerResult::kCancelled;
  }
  // Choice: the bar follows the pointer when the pointer has moved since
  // the last pass. A pointer at rest over an entry would otherwise pull the
  // bar back after every move made with the keyboard.
  if (!moved) return PointerResult::kNone;
  const int entry = PointerEntry(r, c, m.last_index, m.first_row, m.last_row);
  if (entry < 0 || entry == m.selection) return PointerResult::kNone;
  m.selection = entry;
  if (m.status_flag != 0) {
    m.status_flag = 0;
    ShowStatus(st, kStatusLine);
  }
  return PointerResult::kMoved;
}

}  // namespace talven
