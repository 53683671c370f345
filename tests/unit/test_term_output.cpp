// The terminal output encoder: the bytes of a few changes of the screen
// under two terminal descriptions, worked out by hand from their terminfo
// entries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/term_output.h"

namespace {

using platform::Cell;
using platform::CellRows;
using platform::TermCaps;
using platform::TermState;

constexpr uint8_t kText = 0x17;  // light grey on blue
constexpr uint8_t kBar = 0x3F;   // bright white on cyan

void Put(CellRows& cells, int row, int col, const std::string& text,
         uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i) {
    cells[row - 1][col - 1 + static_cast<int>(i)] =
        Cell{static_cast<uint8_t>(text[i]), attr};
  }
}

// A menu screen: blue, the time on row 24, the bar on the first entry.
void Base(CellRows& cells) {
  for (auto& row : cells) {
    for (Cell& cell : row) cell = Cell{' ', kText};
  }
  Put(cells, 24, 35, " 6:19:59 pm ", kText);
  Put(cells, 9, 25, " Menu entry number 1 ", kBar);
  Put(cells, 10, 25, " Menu entry number 2 ", kText);
}

struct Case {
  const char* name;
  const char* term;
  bool utf8;
  int cursor_row, cursor_col;  // 0: not known
  int pen_attr;                // -1: not known
  void (*change)(CellRows&);
  const char* bytes;
};

const Case kCases[] = {
    {"second, cursor after it", "xterm-256color", true, 24, 43, kText,
     [](CellRows& c) { Put(c, 24, 42, "0", kText); }, "\b0"},
    {"minute turns over", "xterm-256color", true, 24, 43, kText,
     [](CellRows& c) { Put(c, 24, 36, "6:20:00", kText); }, "\033[5D20:00"},
    {"bar moves down", "xterm-256color", true, 24, 43, kText,
     [](CellRows& c) {
       Put(c, 9, 25, " Menu entry number 1 ", kText);
       Put(c, 10, 25, " Menu entry number 2 ", kBar);
     },
     "\033[9;25H Menu entry number 1 \033E\033[24C\033[97;46m Menu entry "
     "number 2 "},
    {"bar moves down", "linux", true, 24, 43, kText,
     [](CellRows& c) {
       Put(c, 9, 25, " Menu entry number 1 ", kText);
       Put(c, 10, 25, " Menu entry number 2 ", kBar);
     },
     "\033[9;25H Menu entry number 1 \033[10;25H\033[1;46m Menu entry number "
     "2 "},
    {"a blank between two pens changes only the background", "xterm-256color",
     true, 24, 43, kText,
     [](CellRows& c) {
       Put(c, 10, 25, " Menu", kBar);
       Put(c, 10, 30, " ", 0x40);
       Put(c, 10, 31, "entry number 2 ", kBar);
     },
     "\033[10;25H\033[97;46m Menu\033[41m \033[46mentry number 2 "},
    {"bright to plain needs the reset", "linux", true, 0, 0, kBar,
     [](CellRows& c) { Put(c, 24, 42, "0", kText); },
     "\033[24;42H\033[m\017\033[37;44m0"},
    {"pen not known", "xterm-256color", true, 0, 0, -1,
     [](CellRows& c) { Put(c, 24, 42, "0", kText); },
     "\033[24;42H\033(B\033[0;37;44m0"},
    {"a blank keeps its look whatever its foreground", "xterm-256color", true,
     24, 43, kText, [](CellRows& c) { Put(c, 12, 1, "    ", 0x1E); }, ""},
    {"one row down", "xterm-256color", true, 24, 43, kText,
     [](CellRows& c) { Put(c, 25, 43, "x", kText); }, "\033[1Bx"},
    {"line drawing without UTF-8", "linux", false, 1, 1, kText,
     [](CellRows& c) { Put(c, 1, 1, "\xCD", kText); }, "\016q"},
    {"line drawing in UTF-8", "xterm-256color", true, 1, 1, kText,
     [](CellRows& c) { Put(c, 1, 1, "\xCD", kText); }, "\xE2\x95\x90"},
};

TEST(TermOutput, BytesOfAChange) {
  for (const Case& k : kCases) {
    SCOPED_TRACE(std::string(k.name) + " under " + k.term);
    TermCaps caps;
    if (!platform::LoadTermCapsFor(k.term, k.utf8, &caps)) {
      GTEST_SKIP() << "no terminfo entry for " << k.term;
    }
    TermState state;
    Base(state.shown);
    std::memset(state.known, 1, sizeof(state.known));
    state.row = k.cursor_row - 1;
    state.col = k.cursor_col - 1;
    if (k.pen_attr >= 0) {
      state.pen = platform::PenOf(caps, static_cast<uint8_t>(k.pen_attr));
      state.pen_known = true;
    }
    CellRows cells;
    Base(cells);
    k.change(cells);
    std::string out;
    platform::EncodeCells(caps, cells, state, &out);
    EXPECT_EQ(out, k.bytes);
    // What the encoder believes the terminal shows is the new screen.
    std::string again;
    platform::EncodeCells(caps, cells, state, &again);
    EXPECT_EQ(again, "");
  }
}

TEST(TermOutput, FullRedrawClearsInTheCommonBackground) {
  TermCaps caps;
  if (!platform::LoadTermCapsFor("xterm-256color", true, &caps)) {
    GTEST_SKIP() << "no terminfo entry for xterm-256color";
  }
  CellRows cells;
  for (auto& row : cells) {
    for (Cell& cell : row) cell = Cell{' ', kText};
  }
  Put(cells, 1, 1, "X", 0x1E);
  Put(cells, 25, 79, "ab", kText);  // the last cell too
  Put(cells, 2, 1, "  ", 0x07);     // blanks in another background
  TermState state;
  std::string out;
  platform::EncodeClear(caps, cells, state, &out);
  platform::EncodeCells(caps, cells, state, &out);
  EXPECT_EQ(out,
            "\033(B\033[0;37;44m\033[H\033[2J\033[93mX\033E\033[40m  "
            "\033[25;79H\033[37;44mab");
  // After the last column the cursor is not trusted: the next move is
  // absolute.
  Put(cells, 25, 1, "c", kText);
  out.clear();
  platform::EncodeCells(caps, cells, state, &out);
  EXPECT_EQ(out, "\033[25;1Hc");
}

TEST(TermOutput, UnknownTerminalType) {
  TermCaps caps;
  EXPECT_FALSE(platform::LoadTermCapsFor("no-such-terminal-type", true, &caps));
}

}  // namespace
