// The text screen both programs draw on: the 80x25 grid of cells, the
// cursor and the current colours, with the plain output operations (locate,
// colour, print, clear) and the direct services (attributes, direct writes,
// saving and restoring regions, scrolling, the report program's frame).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace shared {

using platform::Cell;
using platform::kCols;
using platform::kRows;

struct Screen {
  platform::Grid grid;
  uint8_t fg =
      7;  // current colours for Print: foreground 0-31, background 0-15
  uint8_t bg = 0;
};

// A saved rectangle: cells row after row, no gaps.
using CellBuffer = std::vector<Cell>;

// The attribute byte of a foreground (0-31) on a background (0-15).
uint8_t MakeAttribute(int fg, int bg);

// Plain screen output. Rows and columns are 1-based.
void Locate(Screen& s, int row, int col);
void SetColor(Screen& s, int fg, int bg);
void ShowCursor(Screen& s, bool visible);
// Where the terminal's cursor rests while the PC cursor is hidden: the
// selected entry, for a screen reader that follows the cursor; a clear of
// the screen or a new window takes it away (0, 0: where the cursor is).
void SetFocus(Screen& s, int row, int col);
// Prints text at the cursor in the current colours; the cursor moves on and
// wraps to the next row after column 80. Nothing is written past row 25,
// column 80 and the screen never scrolls.
void Print(Screen& s, const std::string& text);
// Clears the whole screen in the current colours; cursor to 1,1.
void Cls(Screen& s);
Cell CellAt(const Screen& s, int row, int col);

// Writes the characters of text with one attribute from (row, col) on,
// running into the following cells; the cursor is untouched.
void WriteDirect(Screen& s, const std::string& text, int row, int col,
                 uint8_t attr);
CellBuffer SaveRegion(const Screen& s, int top, int left, int bottom,
                      int right);
void RestoreRegion(Screen& s, const CellBuffer& buffer, int top, int left,
                   int bottom, int right);
// Scrolls the window up by lines (0 blanks it) in the attribute of its
// top-left cell; leaves the cursor there.
void ScrollUp(Screen& s, int top, int left, int bottom, int right, int lines);

// The seven colour roles of the settings.
struct Colors {
  int title = 15;
  int text = 7;
  int frame = 7;
  int bar_bg = 7;
  int bar_fg = 0;
  int background = 0;
  int border = 0;
};

// Clears the screen and draws the report program's double frame with the
// title centred on row 3; leaves the cursor hidden and the title colour set.
void DrawScreenFrame(Screen& s, const Colors& c, const std::string& title);

// Rounds half to even, for columns computed from halves.
int RoundHalfEven(double value);

// Shows the grid on the console (only changes are sent).
void Present(const Screen& s);

}  // namespace shared
