// Tables of cases for the shell's pure parts: menu layout and moves, the
// entry under the mouse pointer, the clock text, the command specification
// and the quoting of typed text.
#include <gtest/gtest.h>

#include "talven/shell.h"

namespace {

using talven::Move;

// Up to 13 entries stand in one column at 23; from 14 on there are two, the left one at 4. The
// rows lie around row 15, and an even number of rows reaches one further up: 13 rows give 9 to 21,
// 8 rows give 11 to 18.
TEST(ShellLayout, RowsAndColumnsOfTheWorkedExamples) {
  struct Case {
    int entries, first_row, last_row, left_column;
  };
  const Case cases[] = {
      {1, 15, 15, 23}, {2, 14, 15, 23}, {3, 14, 16, 23}, {13, 9, 21, 23},
      {14, 12, 18, 4}, {15, 11, 18, 4}, {26, 9, 21, 4},
  };
  for (const Case& c : cases) {
    // LayoutFor takes the index of the last entry, not the count, so 14 entries are passed as 13.
    const talven::MenuLayout l = talven::LayoutFor(c.entries - 1);
    EXPECT_EQ(l.first_row, c.first_row) << c.entries << " entries";
    EXPECT_EQ(l.last_row, c.last_row) << c.entries << " entries";
    EXPECT_EQ(l.left_column, c.left_column) << c.entries << " entries";
  }
}

// With h = n / 2 rounded down, the left column holds entries 0 to h and the right one the rest.
// For n = 14, h is 7: entry 7 ends the left column on row 18, entry 8 starts the right one on row
// 11, and entry 14 ends it on row 17, one row short.
TEST(ShellLayout, TwoColumnsSplitAfterHalf) {
  struct Case {
    int n, i, row, column;
  };
  const Case cases[] = {
      {13, 0, 12, 4},  {13, 6, 18, 4},   {13, 7, 12, 42},  {13, 13, 18, 42},
      {14, 7, 18, 4},  {14, 8, 11, 42},  {14, 14, 17, 42}, {25, 12, 21, 4},
      {25, 13, 9, 42}, {12, 12, 21, 23},
  };
  for (const Case& c : cases) {
    // No case expects a 0, so a result that EntryPlace fails to set shows up as a mismatch.
    int row = 0;
    int column = 0;
    talven::EntryPlace(c.i, c.n, &row, &column);
    EXPECT_EQ(row, c.row) << "n=" << c.n << " i=" << c.i;
    EXPECT_EQ(column, c.column) << "n=" << c.n << " i=" << c.i;
  }
}

// Here n is the index of the last entry. Up and down follow the index across the columns, while
// left and right go row by row. For n = 13, right from 0 adds h + 1 = 7, and right from 7 takes
// off h = 6 to reach 1, the next row. For n = 14, entry 7 has no neighbour on its right, so right
// wraps to 0 and left from 0 goes to 7.
TEST(ShellMoves, EveryMoveWrapsAsTheMenuIsLaidOut) {
  struct Case {
    Move move;
    int selection, n, expected;
  };
  const Case cases[] = {
      // One column: right is down, left is up; both wrap.
      {Move::kUp, 0, 4, 4},
      {Move::kDown, 4, 4, 0},
      {Move::kRight, 2, 4, 3},
      {Move::kLeft, 0, 4, 4},
      {Move::kHome, 3, 4, 0},
      {Move::kEnd, 1, 4, 4},
      {Move::kDown, 0, 0, 0},
      {Move::kUp, 0, 0, 0},
      // 14 entries (n = 13, h = 6).
      {Move::kRight, 13, 13, 0},
      {Move::kLeft, 0, 13, 13},
      {Move::kDown, 6, 13, 7},
      {Move::kRight, 0, 13, 7},
      {Move::kRight, 7, 13, 1},
      {Move::kRight, 6, 13, 13},
      {Move::kLeft, 7, 13, 0},
      {Move::kLeft, 6, 13, 12},
      {Move::kUp, 7, 13, 6},
      {Move::kUp, 0, 13, 13},
      // 15 entries (n = 14, h = 7).
      {Move::kRight, 14, 14, 7},
      {Move::kRight, 7, 14, 0},
      {Move::kLeft, 0, 14, 7},
      {Move::kRight, 0, 14, 8},
      {Move::kLeft, 8, 14, 0},
      {Move::kLeft, 1, 14, 8},
      {Move::kLeft, 7, 14, 14},
      {Move::kDown, 7, 14, 8},
      // 26 entries (n = 25, h = 12).
      {Move::kRight, 12, 25, 25},
      {Move::kRight, 25, 25, 0},
      {Move::kLeft, 0, 25, 25},
      {Move::kLeft, 13, 25, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(talven::MoveSelection(c.move, c.selection, c.n), c.expected)
        << "move " << static_cast<int>(c.move) << " from " << c.selection
        << " with n=" << c.n;
  }
}

// Covers each two-column size, 14 to 26 entries. For n = 13 the walk is 0, 7, 1, 8 and so on to 6,
// 13 and back to 0; for n = 14 it ends with 6, 14, 7, 0.
TEST(ShellMoves, RightWalksEveryEntryOnceRowByRow) {
  for (int n = 13; n <= 25; ++n) {
    std::vector<int> seen(static_cast<size_t>(n + 1), 0);
    int sel = 0;
    for (int step = 0; step <= n; ++step) {
      ++seen[static_cast<size_t>(sel)];
      const int next = talven::MoveSelection(Move::kRight, sel, n);
      // Checked before the step is taken, so the wrap from the last entry back to 0 is undone as
      // well.
      EXPECT_EQ(talven::MoveSelection(Move::kLeft, next, n), sel)
          << "left undoes right from " << sel << " with n=" << n;
      sel = next;
    }
    // After n + 1 steps the walk must have closed; the counts then show that no entry was skipped
    // or met twice.
    EXPECT_EQ(sel, 0) << "n=" << n;
    for (int i = 0; i <= n; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], 1);
  }
}

// Hours 0 and 12 both read 12, and 13 reads 1. A one-digit hour gets a leading blank, so each text
// is 12 characters long, counting the blank at its end.
TEST(ShellClockText, TwelveHourClockAndDateLine) {
  struct Case {
    int hour, minute, second;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, 5, "12:00:05 am "},  {0, 59, 59, "12:59:59 am "},
      {1, 2, 3, " 1:02:03 am "},  {11, 59, 59, "11:59:59 am "},
      {12, 0, 0, "12:00:00 pm "}, {12, 30, 0, "12:30:00 pm "},
      {13, 5, 0, " 1:05:00 pm "}, {23, 59, 59, "11:59:59 pm "},
  };
  for (const Case& c : cases) {
    platform::DateTime t{2026, 3, 7, c.hour, c.minute, c.second};
    EXPECT_EQ(talven::ClockText(t), c.text) << c.hour << ":" << c.minute;
  }
  // The month names are handed in by the caller. Months count from 1, so month 3 takes the name at
  // index 2.
  const std::vector<std::string> months = {
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  EXPECT_EQ(talven::DateLine(months, {2026, 3, 7, 0, 0, 0}), "March 7, 2026");
  EXPECT_EQ(talven::DateLine(months, {2026, 11, 1, 0, 0, 0}),
            "November 1, 2026");
  EXPECT_EQ(talven::DateLine(months, {2027, 9, 30, 0, 0, 0}),
            "September 30, 2027");
}

// The positions count from 1, and 0 means that the sign is absent: in "WP ,A&" the comma is 4 and
// the ampersand 6. The command part ends before whichever sign comes first. A comma needs a
// capital letter after it for drive_ok; with no comma drive_ok is true.
TEST(ShellCommandText, CommandsAndTheirRequests) {
  struct Case {
    const char* command;
    const char* part;
    size_t comma;
    char drive;
    size_t ampersand;
    bool drive_ok;
  };
  const Case cases[] = {
      {"WP", "WP", 0, 0, 0, true},        {"WP ,A", "WP ", 4, 'A', 0, true},
      {"WP &", "WP ", 0, 0, 4, true},     {"WP ,A&", "WP ", 4, 'A', 6, true},
      {"WP &,A", "WP ", 5, 'A', 4, true}, {"WP,a", "WP", 3, 'a', 0, false},
      {"WP,", "WP", 3, 0, 0, false},      {"WP,1&", "WP", 3, '1', 5, false},
  };
  for (const Case& c : cases) {
    const talven::CommandRequest s = talven::ParseCommand(c.command);
    EXPECT_EQ(s.command_part, c.part) << c.command;
    EXPECT_EQ(s.comma, c.comma) << c.command;
    // Without a comma no drive was asked for, so the letter is left out of the comparison.
    if (c.comma != 0) EXPECT_EQ(s.drive_letter, c.drive) << c.command;
    EXPECT_EQ(s.ampersand, c.ampersand) << c.command;
    EXPECT_EQ(s.drive_ok, c.drive_ok) << c.command;
  }
}

// Blanks stay outside the quotes in their full number, and signs such as $ or ; lose their meaning
// to the shell inside them. A quote within a word closes the quoting, adds an escaped quote and
// opens it again, so IT'S becomes 'IT'\''S'.
TEST(ShellCommandText, TypedTextIsQuotedWordByWord) {
  struct Case {
    const char* typed;
    const char* quoted;
  };
  const Case cases[] = {
      {"", ""},
      {"FILE.TXT", "'FILE.TXT'"},
      {"A B", "'A' 'B'"},
      {"  A", "  'A'"},
      {"A  ", "'A'  "},
      {"X;RM -RF /", "'X;RM' '-RF' '/'"},
      {"$(ID)`ID`|>*", "'$(ID)`ID`|>*'"},
      {"IT'S", "'IT'\\''S'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(talven::QuoteWords(c.typed), c.quoted) << c.typed;
  }
}

TEST(ShellCommandText, BatchNameCharacters) {
  EXPECT_TRUE(talven::PlainNameCharacters("001"));
  EXPECT_TRUE(talven::PlainNameCharacters("A_b"));
  EXPECT_FALSE(talven::PlainNameCharacters("/01"));
  EXPECT_FALSE(talven::PlainNameCharacters("0\\1"));
  EXPECT_FALSE(talven::PlainNameCharacters(".01"));
  // The length 3 keeps the zero byte and what follows it in the string. The literal is split
  // because \0 followed directly by 1 would be read as a single octal escape.
  EXPECT_FALSE(
      talven::PlainNameCharacters(std::string("0\0"
                                              "1",
                                              3)));
  EXPECT_FALSE(talven::PlainNameCharacters("0 1"));
  EXPECT_FALSE(talven::PlainNameCharacters("01"));
}

// The result is an entry index, or -1 where there is none. One column answers on columns 21 to 58;
// with two, the left one reaches to 39 and the right one starts at 40. Row 12, column 50 with n =
// 14 is one row down on the right: 1 + 8 = 9. Row 18 there would be entry 15, past the last, hence
// -1.
TEST(ShellMouseHitTest, EntryUnderThePointer) {
  struct Case {
    int row, col, n, first_row, last_row, entry;
  };
  const Case cases[] = {
      // One column of three entries from row 14.
      {14, 21, 2, 14, 16, 0},
      {14, 20, 2, 14, 16, -1},
      {14, 59, 2, 14, 16, -1},
      {14, 58, 2, 14, 16, 0},
      {16, 40, 2, 14, 16, 2},
      {13, 40, 2, 14, 16, -1},
      {17, 40, 2, 14, 16, -1},
      // 13 entries: still one column, rows 9-21.
      {21, 30, 12, 9, 21, 12},
      {21, 10, 12, 9, 21, -1},
      // 15 entries (n 14, h 7): rows 11-18 and 11-17.
      {12, 50, 14, 11, 18, 9},
      {18, 50, 14, 11, 18, -1},
      {18, 10, 14, 11, 18, 7},
      {11, 1, 14, 11, 18, 0},
      {11, 39, 14, 11, 18, 0},
      {11, 40, 14, 11, 18, 8},
      {17, 80, 14, 11, 18, 14},
      {10, 50, 14, 11, 18, -1},
      // 14 entries (n 13, h 6): two columns of 7 on rows 12-18.
      {18, 40, 13, 12, 18, 13},
      {18, 39, 13, 12, 18, 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(talven::PointerEntry(c.row, c.col, c.n, c.first_row, c.last_row),
              c.entry)
        << "row " << c.row << " col " << c.col << " n " << c.n;
  }
}

}  // namespace
