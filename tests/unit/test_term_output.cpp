// The terminal output encoder: the bytes of a few changes of the screen
// under two terminal descriptions, worked out by hand from their terminfo
// entries.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

// ---- padding -------------------------------------------------------------

TEST(TermOutput, PaddingAsTheLineNeedsIt) {
  platform::PadRule pty;  // a pseudo-terminal: no line speed
  platform::PadRule slow;
  slow.baud = 9600;
  slow.pb = 9600;
  platform::PadRule flow = slow;
  flow.xon = true;
  platform::PadRule below = slow;
  below.baud = 4800;
  platform::PadRule npc = slow;
  npc.npc = true;
  const struct {
    const char* s;
    const platform::PadRule* rule;
    int lines;
    std::string want;
  } cases[] = {
      {"\033[10;5H$<5>", &pty, 1, "\033[10;5H"},
      {"\033[m\017$<2>", &pty, 1, "\033[m\017"},
      {"\033[?5h$<100/>\033[?5l", &pty, 1, "\033[?5h\033[?5l"},
      // 9600 baud: about one character a millisecond.
      {"\033[H$<5>", &slow, 1, std::string("\033[H") + std::string(5, '\0')},
      {"x$<2.5>y", &slow, 1, std::string("x") + std::string(2, '\0') + "y"},
      {"\033[J$<1*>", &slow, 24, std::string("\033[J") + std::string(25, '\0')},
      // Flow control, a speed below the padding speed, or no pad character:
      // no delay unless it is mandatory.
      {"\033[H$<5>", &flow, 1, "\033[H"},
      {"\033[H$<5/>", &flow, 1, std::string("\033[H") + std::string(5, '\0')},
      {"\033[H$<5>", &below, 1, "\033[H"},
      {"\033[H$<5>", &npc, 1, "\033[H"},
      // Not padding: kept as text.
      {"$<x>", &slow, 1, "$<x>"},
      {"a$<5", &slow, 1, "a$<5"},
      {"$", &slow, 1, "$"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(k.s)));
    EXPECT_EQ(platform::ApplyPadding(k.s, *k.rule, k.lines), k.want);
  }
}

// The entries of terminals that pad (VT100 family): nothing of their
// padding is written on a pseudo-terminal, and the bar, the text and the
// headings of a screen without colours differ in their attributes.
TEST(TermOutput, PaddedEntriesWithoutColours) {
  const struct {
    const char* term;
    bool utf8;
    void (*change)(CellRows&);
    const char* bytes;
  } cases[] = {
      {"vt100", true,
       [](CellRows& c) {
         Put(c, 9, 25, " Menu entry number 1 ", kText);
         Put(c, 10, 25, " Menu entry number 2 ", kBar);
       },
       "\033[9;25H\033[m\017 Menu entry number 1 \033[10;25H\033[1;7m Menu "
       "entry number 2 "},
      {"vt102", true, [](CellRows& c) { Put(c, 3, 10, "TITLE  X", 0x1E); },
       "\033[3;10H\033[m\017\033[1;4mTITLE\033[2CX"},
      {"vt220", false, [](CellRows& c) { Put(c, 1, 1, "\xCD\xCD", kText); },
       "\033[1;1H\033[m\033(B\033(0qq"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.term);
    TermCaps caps;
    if (!platform::LoadTermCapsFor(k.term, k.utf8, &caps)) {
      GTEST_SKIP() << "no terminfo entry for " << k.term;
    }
    EXPECT_EQ(caps.colors, 0);
    TermState state;
    Base(state.shown);
    std::memset(state.known, 1, sizeof(state.known));
    CellRows cells;
    Base(cells);
    k.change(cells);
    std::string out;
    platform::EncodeCells(caps, cells, state, &out);
    EXPECT_EQ(out, k.bytes);
    EXPECT_EQ(out.find("$<"), std::string::npos);
  }
}

// An entry with padding, a padding speed and no flow control, compiled for
// the test: at 9600 baud its delays go out as pad characters, on a
// pseudo-terminal not at all.
TEST(TermOutput, PaddingOnASlowLine) {
  const std::string dir =
      testing::TempDir() + "/terminfo-" + std::to_string(::getpid());
  const std::string source = dir + ".src";
  {
    FILE* f = std::fopen(source.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(
        "padtest|a slow terminal that pads,\n"
        "\tam, xenl, cols#80, lines#25, pb#1200, pad=\\177,\n"
        "\tcup=\\E[%i%p1%d;%p2%dH$<5>, sgr0=\\E[m$<2>, bold=\\E[1m$<2>,\n"
        "\tclear=\\E[H\\E[J$<1*>, cr=\\r, cuf=\\E[%p1%dC,\n",
        f);
    std::fclose(f);
  }
  const std::string tic =
      "tic -x -o '" + dir + "' '" + source + "' 2>/dev/null";
  if (std::system(tic.c_str()) != 0) GTEST_SKIP() << "tic is not installed";
  ::setenv("TERMINFO", dir.c_str(), 1);
  TermCaps slow;
  TermCaps pty;
  const bool loaded = platform::LoadTermCapsFor("padtest", true, &slow, 9600) &&
                      platform::LoadTermCapsFor("padtest", true, &pty, 0);
  ::unsetenv("TERMINFO");
  ASSERT_TRUE(loaded);
  const std::string pad5(5, '\177');
  const std::string pad2(2, '\177');
  EXPECT_EQ(slow.sgr0, "\033[m" + pad2);
  EXPECT_EQ(slow.clear_all, "\033[H\033[J" + std::string(26, '\177'));
  EXPECT_EQ(pty.sgr0, "\033[m");
  EXPECT_EQ(pty.clear_all, "\033[H\033[J");
  CellRows cells;
  for (auto& row : cells) {
    for (Cell& cell : row) cell = Cell{' ', 0x07};
  }
  Put(cells, 5, 10, "Hi", 0x0F);
  for (const auto* caps : {&slow, &pty}) {
    TermState state;
    std::memset(state.known, 1, sizeof(state.known));
    for (auto& row : state.shown) {
      for (Cell& cell : row) cell = Cell{' ', 0x07};
    }
    std::string out;
    platform::EncodeCells(*caps, cells, state, &out);
    // Without pad characters between them the two renditions are one.
    EXPECT_EQ(out, caps == &slow ? "\033[5;10H" + pad5 + "\033[m" + pad2 +
                                       "\033[1m" + pad2 + "Hi"
                                 : std::string("\033[5;10H\033[0;1mHi"));
  }
}

// ---- where the grid lies on the terminal ---------------------------------

TEST(TermOutput, GridPlacedOnALargerOrShorterTerminal) {
  TermCaps caps;
  if (!platform::LoadTermCapsFor("xterm-256color", true, &caps)) {
    GTEST_SKIP() << "no terminfo entry for xterm-256color";
  }
  CellRows cells;
  Base(cells);
  Put(cells, 10, 1, "x", kText);
  Put(cells, 25, 80, "y", kText);
  // Centred in 100x40: absolute moves are offset, erasing to the end of a
  // line (which would leave the grid) is not used.
  TermState big;
  big.view.top = 7;
  big.view.left = 10;
  big.view.term_rows = 40;
  big.view.term_cols = 100;
  Base(big.shown);
  std::memset(big.known, 1, sizeof(big.known));
  std::string out;
  platform::EncodeCells(caps, cells, big, &out);
  EXPECT_EQ(out, "\033[17;11H\033(B\033[0;37;44mx\033[32;90Hy");
  out.clear();
  platform::EncodeMove(caps, 1, 1, big, &out);
  EXPECT_EQ(out, "\033[8;11H");
  // Cleared in the terminal's own colours, which only the reset brings
  // back from the grid's.
  out.clear();
  platform::EncodeClear(caps, cells, big, &out);
  EXPECT_EQ(out, "\033(B\033[m\033[H\033[2J");
  // 24 rows without row 25: the last row is drawn on the terminal's 24th
  // row, the left-out one not at all, and the cursor kept out of it.
  TermState short_view;
  short_view.view.skip = 24;
  short_view.view.term_rows = 24;
  Base(short_view.shown);
  std::memset(short_view.known, 1, sizeof(short_view.known));
  Put(cells, 24, 1, "z", kText);
  out.clear();
  platform::EncodeCells(caps, cells, short_view, &out);
  EXPECT_EQ(out, "\033[10;1H\033(B\033[0;37;44mx\033[14B\bz");
  out.clear();
  platform::EncodeMove(caps, 25, 5, short_view, &out);
  EXPECT_EQ(out, "\033[3C");
  // 24 rows without row 24: row 25 moves up one.
  TermState gap;
  gap.view.skip = 23;
  gap.view.term_rows = 24;
  Base(gap.shown);
  std::memset(gap.known, 1, sizeof(gap.known));
  out.clear();
  platform::EncodeCells(caps, cells, gap, &out);
  EXPECT_EQ(out, "\033[10;1H\033(B\033[0;37;44mx\033[24;80Hy");
  // 24 rows without the first: after a clear the cursor is on row 2.
  TermState top_out;
  top_out.view.skip = 0;
  top_out.view.term_rows = 24;
  out.clear();
  platform::EncodeClear(caps, cells, top_out, &out);
  EXPECT_EQ(top_out.row, 1);
  EXPECT_EQ(top_out.col, 0);
}

// The cursor resting on the selected entry: its place saved, so that the
// next move of the bar starts from it and comes back to it cheaply.
TEST(TermOutput, RestingCursorAndTheBar) {
  TermCaps caps;
  if (!platform::LoadTermCapsFor("xterm-256color", true, &caps)) {
    GTEST_SKIP() << "no terminfo entry for xterm-256color";
  }
  ASSERT_TRUE(caps.dec_save);
  TermState state;
  Base(state.shown);
  std::memset(state.known, 1, sizeof(state.known));
  state.pen = platform::PenOf(caps, kBar);
  state.pen_known = true;
  state.row = 8;  // after the bar on row 9
  state.col = 45;
  std::string out;
  platform::EncodeRest(caps, 9, 26, state, &out);
  EXPECT_EQ(out, "\033[20D\0337");
  CellRows cells;
  Base(cells);
  Put(cells, 9, 25, " Menu entry number 1 ", kText);
  Put(cells, 10, 25, " Menu entry number 2 ", kBar);
  out.clear();
  platform::EncodeCells(caps, cells, state, &out);
  platform::EncodeRest(caps, 10, 26, state, &out);
  EXPECT_EQ(
      out,
      "\b\033[37;44m Menu entry number 1 \0338\033[1B\b Menu entry number "
      "2 \033[20D\0337");
  EXPECT_LE(out.size(), 66u);
  // Where the line sends a line feed as it is, cud1 ("\n") moves down:
  // the next move comes back to the saved place and goes down from it.
  caps.plain_line_feed = true;
  Put(cells, 10, 25, " Menu entry number 2 ", kText);
  Put(cells, 11, 25, " Menu entry number 3 ", kBar);
  out.clear();
  platform::EncodeCells(caps, cells, state, &out);
  platform::EncodeRest(caps, 11, 26, state, &out);
  EXPECT_EQ(out,
            "\b\033[37;44m Menu entry number 2 \0338\n\b Menu entry number 3 "
            "\0338\n\0337");
}

// The last cell of a terminal that scrolls after it and cannot turn the
// wrap off: written one to the left, the cell of that column inserted
// before it; without a way to insert it is left alone.
TEST(TermOutput, LastCellThroughInsertion) {
  const struct {
    const char* term;
    const char* bytes;
  } cases[] = {
      {"ansi", "\033[25;79H\033[0;10;37;44my\033[Dz\033[D\033[1@y"},
      {"pcansi", "\033[25;79H\033[0;10;37;44my"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.term);
    TermCaps caps;
    if (!platform::LoadTermCapsFor(k.term, true, &caps)) {
      GTEST_SKIP() << "no terminfo entry for " << k.term;
    }
    ASSERT_TRUE(caps.am && !caps.xenl);
    TermState state;
    Base(state.shown);
    std::memset(state.known, 1, sizeof(state.known));
    CellRows cells;
    Base(cells);
    Put(cells, 25, 79, "yz", kText);
    std::string out;
    platform::EncodeCells(caps, cells, state, &out);
    EXPECT_EQ(out, k.bytes);
  }
}

// A terminal without colours that cannot underline: the yellow of a
// heading shows plainly, and the text after it needs no reset.
TEST(TermOutput, ModesTheTerminalLacks) {
  TermCaps caps;
  caps.cup = "\033[%i%p1%d;%p2%dH";
  caps.sgr0 = "\033[m";
  caps.bold = "\033[1m";
  caps.rev = "\033[7m";
  const platform::Pen heading = platform::PenOf(caps, 0x16);
  EXPECT_FALSE(heading.underline);
  EXPECT_FALSE(platform::PenOf(caps, 0x9F).blink);
  EXPECT_TRUE(platform::PenOf(caps, 0x1F).bold);
  EXPECT_TRUE(platform::PenOf(caps, 0x70).reverse);
  TermState state;
  Base(state.shown);
  std::memset(state.known, 1, sizeof(state.known));
  CellRows cells;
  Base(cells);
  Put(cells, 3, 10, "TITLE", 0x16);
  Put(cells, 3, 15, "x", kText);
  std::string out;
  platform::EncodeCells(caps, cells, state, &out);
  EXPECT_EQ(out, "\033[3;10H\033[mTITLEx");
  EXPECT_EQ(state.pen, platform::Pen{});
}
