// The shell's use of the mouse: starting it, the driver's show/hide count,
// the buttons, the wait for released buttons and the pointer pass of the
// menu key loop. Owns the pointer values kept from pass to pass.
#include <algorithm>

#include "talven/shell.h"

namespace talven {
namespace {

constexpr int kTopRow = 8;
constexpr int kBottomRow = 22;

// The cell under the pointer, kept within the menu area.
void ReadPointer(ShellState& st, bool* left, bool* right) {
  const platform::MouseReport report = platform::MouseRead();
  if (report.moved) {
    st.mouse.pointer_row = std::clamp(report.row, kTopRow, kBottomRow);
    st.mouse.pointer_col = std::clamp(report.col, 1, 80);
  }
  *left = report.left;
  *right = report.right;
}

void ShowPointer(ShellState& st) {
  if (st.mouse.hide_count == 0) {
    platform::MouseShowPointer(st.mouse.pointer_row, st.mouse.pointer_col);
  } else {
    platform::MouseShowPointer(0, 0);
  }
}

}  // namespace

// Starts the mouse, or turns the mouse switch off for this run.
void InitMouse(ShellState& st) {
  if (!platform::MouseInstalled()) {
    ShowStatus(st, "MOUSE NOT INSTALLED");
    ErrorBeep(st);
    st.settings.mouse = 0;
    return;
  }
  platform::MouseEnable(true);
  st.mouse.hide_count = -1;
  MouseShow(st);
  st.mouse.pointer_row = kTopRow;
  st.mouse.pointer_col = 1;
  ShowPointer(st);
}

// One show request: the pointer is visible at level 0 only.
void MouseShow(ShellState& st) {
  if (st.mouse.hide_count < 0) ++st.mouse.hide_count;
  ShowPointer(st);
}

// One hide request.
void MouseHide(ShellState& st) {
  --st.mouse.hide_count;
  ShowPointer(st);
}

// The buttons held down: bit 0 left, bit 1 right.
int MouseButtons(ShellState& st) {
  bool left = false;
  bool right = false;
  ReadPointer(st, &left, &right);
  return (left ? 1 : 0) | (right ? 2 : 0);
}

// Waits until neither button is down, with the clock running when asked.
// Choice: a key typed while a button is held is read and dropped, because
// the terminal delivers the mouse reports among the keys.
void WaitButtonsReleased(ShellState& st, bool clock) {
  while (true) {
    if (clock) UpdateClock(st);
    if (MouseButtons(st) == 0) return;
    PollShellKey(st);
  }
}

// The pointer pass of the menu key loop: the bar follows the pointer, the
// left button chooses, the right one leaves a sub-menu.
PointerResult MenuPointerPass(ShellState& st) {
  MenuState& m = st.menu;
  MouseShow(st);
  bool left = false;
  bool right = false;
  ReadPointer(st, &left, &right);
  const int r = st.mouse.pointer_row;
  const int c = st.mouse.pointer_col;
  const int b = (left ? 1 : 0) + (right ? 2 : 0);
  if (r != st.mouse.row || c != st.mouse.col || b != st.mouse.buttons) {
    st.clock.idle = 0;
  }
  st.mouse.row = r;
  st.mouse.col = c;
  st.mouse.buttons = b;
  if (left) {
    WaitButtonsReleased(st, true);
    return PointerResult::Choose;
  }
  if (right) {
    if (m.level <= 1) return PointerResult::None;
    WaitButtonsReleased(st, true);
    return PointerResult::Escape;
  }
  const int n = m.last_index;
  const int h = n / 2;
  int entry = -1;
  if (r >= m.first_row && r <= m.last_row) {
    if (n < 13) {
      if (c >= 21 && c <= 58) entry = r - m.first_row;
    } else if (c <= 39) {
      entry = r - m.first_row;
    } else {
      entry = r - m.first_row + 1 + h;
    }
  }
  if (entry < 0 || entry > n || entry == m.selection) {
    return PointerResult::None;
  }
  m.selection = entry;
  if (m.status_flag != 0) {
    m.status_flag = 0;
    ShowStatus(st, kStatusLine);
  }
  return PointerResult::Moved;
}

}  // namespace talven
