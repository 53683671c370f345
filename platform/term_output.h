// The terminal output encoder: turns the grid into the bytes that bring the
// terminal from what it shows to the grid, sending only the cells that
// changed, with the shortest cursor move and attribute change that the
// terminal's capabilities allow. Pure apart from expanding capabilities; it
// owns no state of its own: what the terminal shows lives in TermState.
#pragma once

#include <string>

#include "platform/platform.h"

namespace platform {

// What the encoder uses of a terminal description. Strings are as terminfo
// gives them (empty when the terminal lacks one); those with parameters are
// expanded when used.
struct TermCaps {
  std::string cup, hpa, vpa, cuf, cuf1, cub, cub1, cuu, cuu1, cud, cud1, cr,
      nel;
  std::string sgr0, setaf, setab, bold, blink, rev, smacs, rmacs;
  std::string ech, el, clear_all, rmam, smam;
  // The terminal's character for each line-drawing character of the
  // alternate set ('q', 'x', 'l', ...); 0 where it has none.
  char acs[128] = {};
  bool am = false;    // writing the last column wraps
  bool xenl = false;  // ... only when the next character comes
  bool bce = false;   // erasing fills with the current background
  int colors = 0;
  bool utf8 = true;  // glyphs go out as UTF-8
};

// The colours and modes the terminal writes with.
struct Pen {
  int fg = -1;  // terminal colour numbers; -1 without colours
  int bg = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool acs = false;  // the alternate (line-drawing) character set
  bool operator==(const Pen&) const = default;
};

// What the terminal shows, as far as the encoder knows it.
struct TermState {
  Cell shown[kRows][kCols];
  bool known[kRows][kCols] = {};  // false: the cell is drawn on the next call
  int row = -1;                   // 0-based cursor; -1 not known
  int col = -1;
  Pen pen;
  bool pen_known = false;
};

// The pen that shows a PC attribute (bits 0-3 foreground, 4-6 background,
// 7 blink) on this terminal.
Pen PenOf(const TermCaps& caps, uint8_t attr);

// The capabilities of the terminal the library has set up.
TermCaps LoadTermCaps(bool utf8);
// The capabilities of a named terminal type from the terminfo database,
// without touching any terminal. False when the type is unknown.
bool LoadTermCapsFor(const std::string& term, bool utf8, TermCaps* caps);

using CellRows = Cell[kRows][kCols];

// Appends the bytes that make the terminal show cells; state follows.
void EncodeCells(const TermCaps& caps, const CellRows& cells, TermState& state,
                 std::string* out);
// Appends a clear of the whole screen in the background most blank cells of
// cells have, which EncodeCells then builds on; state follows.
void EncodeClear(const TermCaps& caps, const CellRows& cells, TermState& state,
                 std::string* out);
// Appends the shortest move of the cursor to (row, col), 1-based.
void EncodeMove(const TermCaps& caps, int row, int col, TermState& state,
                std::string* out);
// Appends the reset to the terminal's normal attributes, if they are not.
void EncodeReset(const TermCaps& caps, TermState& state, std::string* out);

}  // namespace platform
