// The screen operations: every one changes the grid and nothing else; the
// console shows the grid when the program waits.
#include "shared/screen.h"

namespace shared {
namespace {

Cell& At(Screen& s, int row, int col) { return s.grid.cells[row - 1][col - 1]; }

bool OnScreen(int row, int col) {
  return row >= 1 && row <= kRows && col >= 1 && col <= kCols;
}

}  // namespace

uint8_t MakeAttribute(int fg, int bg) {
  // Foreground bit 16 moves to bit 7, the same bit that background bit 8 lands on, so either one
  // sets it. Foreground 31 on background 1 gives 128 + 16 + 15 = 159.
  return static_cast<uint8_t>(((fg & 16) * 8) | ((bg & 15) * 16) | (fg & 15));
}

void Locate(Screen& s, int row, int col) {
  s.grid.cursor_row = row;
  s.grid.cursor_col = col;
}

void SetColor(Screen& s, int fg, int bg) {
  s.fg = static_cast<uint8_t>(fg);
  s.bg = static_cast<uint8_t>(bg);
}

void ShowCursor(Screen& s, bool visible) { s.grid.cursor_visible = visible; }

void SetFocus(Screen& s, int row, int col) {
  s.grid.focus_row = row;
  s.grid.focus_col = col;
}

void Print(Screen& s, const std::string& text) {
  const uint8_t attr = MakeAttribute(s.fg, s.bg);
  int row = s.grid.cursor_row;
  int col = s.grid.cursor_col;
  for (unsigned char ch : text) {
    // The wrap waits until another character has to be placed, so text that ends exactly in column
    // 80 leaves the loop with col at 81 and is settled below.
    if (col > kCols) {
      col = 1;
      ++row;
    }
    if (!OnScreen(row, col)) break;
    At(s, row, col) = Cell{ch, attr};
    ++col;
  }
  // Printing past the last cell leaves the cursor there: the screen never
  // scrolls.
  if (row > kRows) {
    row = kRows;
    col = kCols + 1;
  }
  // A full row moves the cursor to column 1 of the next one, but on row 25 it stays on column 80,
  // where the next Print overwrites that cell.
  if (col > kCols) {
    if (row < kRows) {
      ++row;
      col = 1;
    } else {
      col = kCols;
    }
  }
  s.grid.cursor_row = row;
  s.grid.cursor_col = col;
}

void Cls(Screen& s) {
  const Cell blank{' ', MakeAttribute(s.fg, s.bg)};
  for (auto& row : s.grid.cells) {
    for (auto& cell : row) cell = blank;
  }
  Locate(s, 1, 1);
  SetFocus(s, 0, 0);
}

Cell CellAt(const Screen& s, int row, int col) {
  return s.grid.cells[row - 1][col - 1];
}

void WriteDirect(Screen& s, const std::string& text, int row, int col,
                 uint8_t attr) {
  // Video memory is one run of cells, so text runs on into the next row.
  int offset = (row - 1) * kCols + (col - 1);
  for (unsigned char ch : text) {
    if (offset < 0 || offset >= kRows * kCols) break;
    s.grid.cells[offset / kCols][offset % kCols] = Cell{ch, attr};
    ++offset;
  }
}

CellBuffer SaveRegion(const Screen& s, int top, int left, int bottom,
                      int right) {
  CellBuffer buffer;
  buffer.reserve(static_cast<size_t>(bottom - top + 1) *
                 static_cast<size_t>(right - left + 1));
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) buffer.push_back(CellAt(s, r, c));
  }
  return buffer;
}

void RestoreRegion(Screen& s, const CellBuffer& buffer, int top, int left,
                   int bottom, int right) {
  size_t i = 0;
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      // A buffer shorter than the rectangle leaves the remaining cells as they are. The corners
      // must match those given to SaveRegion, since the buffer holds no shape.
      if (i < buffer.size()) At(s, r, c) = buffer[i++];
    }
  }
}

void ScrollUp(Screen& s, int top, int left, int bottom, int right, int lines) {
  // Taken before the loop, which overwrites the top-left cell.
  const uint8_t attr = CellAt(s, top, left).attr;
  const int height = bottom - top + 1;
  if (lines <= 0 || lines >= height) lines = height;
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      const int from = r + lines;
      At(s, r, c) = from <= bottom ? CellAt(s, from, c) : Cell{' ', attr};
    }
  }
  Locate(s, top, left);
}

// Choice: worked out here rather than by the maths library, which the
// programs would otherwise load for this one call.
int RoundHalfEven(double value) {
  long long down = static_cast<long long>(value);  // toward zero
  if (static_cast<double>(down) > value) --down;   // now the floor
  const double rest = value - static_cast<double>(down);
  if (rest > 0.5 || (rest == 0.5 && down % 2 != 0)) ++down;
  return static_cast<int>(down);
}

void DrawScreenFrame(Screen& s, const Colors& c, const std::string& title) {
  SetColor(s, c.frame, c.background);
  Cls(s);
  ShowCursor(s, false);
  const std::string across(78, static_cast<char>(205));
  const std::string top = "\xC9" + across + "\xBB";
  const std::string bottom = "\xC8" + across + "\xBC";
  const std::string side = "\xBA";
  Locate(s, 1, 1);
  Print(s, top);
  for (int r = 2; r <= 4; ++r) {
    Locate(s, r, 1);
    Print(s, side);
    Locate(s, r, 80);
    Print(s, side);
  }
  // Row 25 is written directly so that its last cell never scrolls.
  WriteDirect(s, bottom, 25, 1, MakeAttribute(c.frame, c.background));
  Locate(s, 24, 1);
  Print(s, side + std::string(78, ' ') + side);
  Locate(s, 5, 1);
  Print(s, bottom);
  Locate(s, 23, 1);
  Print(s, top);
  SetColor(s, c.title, c.background);
  if (!title.empty()) {
    // A title of 11 characters gives 5.5, rounded to 6, and starts in column 34; one of 9 gives
    // 4.5, rounded to 4, and starts in column 36.
    Locate(s, 3, 40 - RoundHalfEven(static_cast<double>(title.size()) / 2.0));
    Print(s, title);
  }
  ShowCursor(s, false);
}

void Present(const Screen& s) { platform::ConsolePresent(s.grid); }

}  // namespace shared
