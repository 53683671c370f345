// The terminal output encoder: turns the grid into the bytes that bring the
// terminal from what it shows to the grid, sending only the cells that
// changed, with the shortest cursor move and attribute change that the
// terminal's capabilities allow. Pure apart from expanding capabilities; it
// owns no state of its own: what the terminal shows lives in TermState.
#pragma once

#include <string>

#include "platform/platform.h"

namespace platform {

// How a terminal's padding ($<ms>, $<ms*>, $<ms/> in its strings) goes out,
// as the terminal library's tputs sends it: a delay only where the line is
// slow enough for the terminal to need one (no XON/XOFF flow control and a
// speed at or above the entry's padding speed, or a mandatory delay), sent
// as pad characters; never on a pseudo-terminal, whose speed is no line's.
struct PadRule {
  int baud = 0;      // the line's speed; 0 for a pseudo-terminal
  bool xon = false;  // the terminal stops the sender itself
  int pb = 0;        // padding_baud_rate: no delays below it (0: none)
  char pad = 0;      // the pad character
  bool npc = false;  // the terminal has no pad character
};

// s with its padding replaced by what goes out under rule: pad characters
// for a delay that is needed, nothing otherwise. lines counts for a
// proportional delay ($<ms*>).
std::string ApplyPadding(const std::string& s, const PadRule& rule,
                         int lines = 1);

// What the encoder uses of a terminal description. Strings are as terminfo
// gives them with their padding applied (empty when the terminal lacks
// one); those with parameters are expanded, then padded, when used.
struct TermCaps {
  std::string cup, hpa, vpa, cuf, cuf1, cub, cub1, cuu, cuu1, cud, cud1, cr,
      nel;
  std::string sgr0, setaf, setab, bold, blink, rev, smul, smacs, rmacs;
  std::string ech, el, clear_all, rmam, smam, sc, rc, smir, rmir, ich1, ich;
  // sc and rc are the DEC save and restore of the cursor, which keep its
  // place, its attributes and its character set.
  bool dec_save = false;
  // The terminal's character for each line-drawing character of the
  // alternate set ('q', 'x', 'l', ...); 0 where it has none.
  char acs[128] = {};
  bool am = false;    // writing the last column wraps
  bool xenl = false;  // ... only when the next character comes
  bool bce = false;   // erasing fills with the current background
  int colors = 0;
  bool utf8 = true;  // glyphs go out as UTF-8
  // The line's output settings leave a line feed alone (no carriage return
  // added), so that a cud1 of "\n" moves down; the console tells.
  bool plain_line_feed = false;
  PadRule pad;
};

// The colours and modes the terminal writes with.
struct Pen {
  int fg = -1;  // terminal colour numbers; -1 without colours
  int bg = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;
  bool acs = false;  // the alternate (line-drawing) character set
  bool operator==(const Pen&) const = default;
};

// Where the grid lies on the terminal: from terminal row top and column
// left (0-based), every grid row but skip (0-based; -1 shows all 25),
// on a terminal of term_rows by term_cols.
struct View {
  int top = 0;
  int left = 0;
  int skip = -1;
  int term_rows = kRows;
  int term_cols = kCols;
  bool operator==(const View&) const = default;
};

// What the terminal shows, as far as the encoder knows it.
struct TermState {
  View view;
  Cell shown[kRows][kCols];
  bool known[kRows][kCols] = {};  // false: the cell is drawn on the next call
  int row = -1;                   // 0-based cursor; -1 not known
  int col = -1;
  Pen pen;
  bool pen_known = false;
  // What the last save of the cursor (sc) kept, when it is known.
  bool saved = false;
  int saved_row = -1;
  int saved_col = -1;
  Pen saved_pen;
};

// The pen that shows a PC attribute (bits 0-3 foreground, 4-6 background,
// 7 blink) on this terminal.
Pen PenOf(const TermCaps& caps, uint8_t attr);

// The capabilities of the terminal the library has set up, for a line of
// baud (0: a pseudo-terminal).
TermCaps LoadTermCaps(bool utf8, int baud = 0);
// The capabilities of a named terminal type from the terminfo database,
// without touching any terminal. False when the type is unknown.
bool LoadTermCapsFor(const std::string& term, bool utf8, TermCaps* caps,
                     int baud = 0);

using CellRows = Cell[kRows][kCols];

// Appends the bytes that make the terminal show cells; state follows.
void EncodeCells(const TermCaps& caps, const CellRows& cells, TermState& state,
                 std::string* out);
// Appends a clear of the whole screen in the background most blank cells of
// cells have, which EncodeCells then builds on; state follows.
void EncodeClear(const TermCaps& caps, const CellRows& cells, TermState& state,
                 std::string* out);
// Appends the shortest move of the cursor to (row, col), 1-based, in the
// grid (a row the view leaves out counts as the nearest shown one).
void EncodeMove(const TermCaps& caps, int row, int col, TermState& state,
                std::string* out);
// Appends the move of the cursor to (row, col), 1-based, where it rests
// until the next change: the same as EncodeMove, with the place saved where
// the terminal can save it, so that coming back to it later costs little.
void EncodeRest(const TermCaps& caps, int row, int col, TermState& state,
                std::string* out);
// Appends the reset to the terminal's normal attributes, if they are not.
void EncodeReset(const TermCaps& caps, TermState& state, std::string* out);

}  // namespace platform
