// Screen services and the pop-up window on the grid.
#include <gtest/gtest.h>

#include "shared/screen.h"
#include "shared/window.h"
#include "tests/support/test_support.h"

namespace {

using shared::Screen;
using testing_support::Attr;
using testing_support::Row;
using testing_support::Text;

TEST(ScreenTest, MakeAttributeKnownAnswers) {
  struct Case {
    int fg, bg;
    uint8_t attr;
  } cases[] = {{7, 0, 0x07}, {14, 1, 0x1E}, {31, 0, 0x8F},
               {0, 7, 0x70}, {23, 1, 0x97}, {7, 9, 0x97}};
  for (const Case& c : cases) {
    EXPECT_EQ(shared::MakeAttribute(c.fg, c.bg), c.attr)
        << "fg " << c.fg << " bg " << c.bg;
  }
}

TEST(ScreenTest, WriteDirectRunsOnAndLeavesCursor) {
  Screen s;
  shared::Locate(s, 3, 3);
  // Column 79 leaves room for two characters, so "AB" fills columns 79 and 80 and "CD" goes on at
  // row 2, column 1. The cursor set to row 3 above must not follow the text.
  shared::WriteDirect(s, "ABCD", 1, 79, 0x1E);
  EXPECT_EQ(Text(s, 1, 79, 2), "AB");
  EXPECT_EQ(Text(s, 2, 1, 2), "CD");
  EXPECT_EQ(Attr(s, 2, 2), 0x1E);
  EXPECT_EQ(s.grid.cursor_row, 3);
  const Screen before = s;
  shared::WriteDirect(s, "", 5, 5, 0x70);
  EXPECT_EQ(shared::CellAt(s, 5, 5), shared::CellAt(before, 5, 5));
}

TEST(ScreenTest, SaveAndRestoreWholeScreen) {
  Screen s;
  shared::Colors c;
  shared::DrawScreenFrame(s, c, "R U V A K");
  // Both corners of a region are inclusive: 25 rows of 80 give 2000 cells, and doubled for
  // character and attribute that is the 4000 expected below.
  const shared::CellBuffer saved = shared::SaveRegion(s, 1, 1, 25, 80);
  EXPECT_EQ(saved.size() * 2, 4000u);
  const Screen framed = s;
  // The screen is recoloured and cleared first, so that a restore that did nothing could not pass
  // the row comparison.
  shared::SetColor(s, 1, 2);
  shared::Cls(s);
  shared::RestoreRegion(s, saved, 1, 1, 25, 80);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(Row(s, r), Row(framed, r));
  const shared::CellBuffer one = shared::SaveRegion(s, 3, 36, 3, 36);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].ch, 'R');
}

TEST(ScreenTest, DrawScreenFrameLayout) {
  struct Case {
    std::string title;
    int col;
  } cases[] = {{"R U V A K", 36},
               {"P R I N T   R E P O R T", 28},
               {"D E L E T E   L O G   F I L E", 26},
               {"P R I N T E R   C O N F I G U R A T I O N", 20}};
  shared::Colors c;
  c.title = 14;
  c.frame = 11;
  c.background = 1;
  for (const Case& k : cases) {
    Screen s;
    shared::DrawScreenFrame(s, c, k.title);
    EXPECT_EQ(Text(s, 3, k.col, static_cast<int>(k.title.size())), k.title);
    EXPECT_EQ(Attr(s, 3, k.col), shared::MakeAttribute(14, 1));
  }
  Screen s;
  shared::DrawScreenFrame(s, c, "");
  EXPECT_EQ(
      Row(s, 1), "╔" + [] {
        std::string r;
        for (int i = 0; i < 78; ++i) r += "═";
        return r;
      }() + "╗");
  EXPECT_EQ(Row(s, 3), "║" + std::string(78, ' ') + "║");
  EXPECT_EQ(Text(s, 5, 1, 1), "\xC8");
  EXPECT_EQ(Text(s, 23, 80, 1), "\xBB");
  EXPECT_EQ(Text(s, 24, 1, 1), "\xBA");
  EXPECT_EQ(Text(s, 25, 80, 1), "\xBC");
  EXPECT_EQ(Attr(s, 25, 80), shared::MakeAttribute(11, 1));
  EXPECT_FALSE(s.grid.cursor_visible);
  EXPECT_EQ(s.fg, 14);
}

TEST(ScreenTest, ScrollUpZeroBlanksWindowInTopLeftAttribute) {
  Screen s;
  shared::WriteDirect(s, std::string(80, 'x'), 8, 1, 0x1F);
  shared::WriteDirect(s, std::string(80, 'y'), 22, 1, 0x2F);
  // Row 23 lies just below the window, so it shows a scroll that reaches one row too far.
  shared::WriteDirect(s, "keep", 23, 1, 0x2F);
  shared::ScrollUp(s, 8, 1, 22, 80, 0);
  EXPECT_EQ(Text(s, 8, 1, 80), std::string(80, ' '));
  EXPECT_EQ(Text(s, 22, 1, 80), std::string(80, ' '));
  // Row 22 was written in 0x2F; it takes 0x1F because the blanks use the attribute found at the
  // window's top left cell, row 8, column 1.
  EXPECT_EQ(Attr(s, 22, 80), 0x1F);
  EXPECT_EQ(Text(s, 23, 1, 4), "keep");
  EXPECT_EQ(s.grid.cursor_row, 8);
  EXPECT_EQ(s.grid.cursor_col, 1);
}

TEST(ScreenTest, PrintWrapsAndNeverScrolls) {
  Screen s;
  shared::Locate(s, 25, 78);
  // Three of the five characters reach the corner of the screen. The text in row 25 must stay
  // there and the cursor must stay on that row, where a scroll would have moved "ABC" up.
  shared::Print(s, "ABCDE");
  EXPECT_EQ(Text(s, 25, 78, 3), "ABC");
  EXPECT_EQ(s.grid.cursor_row, 25);
  shared::Locate(s, 1, 79);
  shared::Print(s, "XYZ");
  EXPECT_EQ(Text(s, 2, 1, 1), "Z");
  EXPECT_EQ(s.grid.cursor_row, 2);
  EXPECT_EQ(s.grid.cursor_col, 2);
}

TEST(ScreenTest, RoundHalfEven) {
  EXPECT_EQ(shared::RoundHalfEven(35.5), 36);
  EXPECT_EQ(shared::RoundHalfEven(36.5), 36);
  EXPECT_EQ(shared::RoundHalfEven(-0.5), 0);
  EXPECT_EQ(shared::RoundHalfEven(2.4), 2);
}

// Draws a window and counts the frames of the explode effect by watching
// the corner cells written.
TEST(WindowTest, FullWidthBoxAndExplodedFrames) {
  Screen s;
  int style = 2, explode = 0, shadow = 0;
  std::string title;
  shared::DrawWindow(s, 14, 2, 14, 79, style, 7, 1, explode, shadow, -1, title);
  EXPECT_EQ(Text(s, 13, 1, 1), "\xC9");
  EXPECT_EQ(Text(s, 13, 80, 1), "\xBB");
  EXPECT_EQ(Text(s, 14, 1, 1), "\xBA");
  EXPECT_EQ(Text(s, 14, 2, 78), std::string(78, ' '));
  EXPECT_EQ(Text(s, 15, 1, 1), "\xC8");
  EXPECT_EQ(Attr(s, 14, 40), shared::MakeAttribute(7, 1));

  // Exploded, the growing frames end in the same box as drawn at once.
  Screen e;
  explode = -1;
  shared::DrawWindow(e, 14, 2, 14, 79, style, 7, 1, explode, shadow, -1, title);
  for (int r = 12; r <= 16; ++r) EXPECT_EQ(Row(e, r), Row(s, r)) << r;
  EXPECT_EQ(explode, 0);
}

// The brackets take two cells and one frame cell must remain. With an interior of 17 - 10 + 1 = 8,
// five letters fit. A sixth makes the whole title disappear; it is not cut short.
TEST(WindowTest, TitleFitsUpToWidthMinusThree) {
  for (int len : {5, 6}) {  // interior 8 wide: 5 fits, 6 does not
    Screen s;
    int style = 1, explode = 0, shadow = 0;
    std::string title(static_cast<size_t>(len), 'T');
    shared::DrawWindow(s, 5, 10, 6, 17, style, 7, 0, explode, shadow, 14,
                       title);
    EXPECT_TRUE(title.empty());
    if (len == 5) {
      EXPECT_EQ(Text(s, 4, 9, 10), "\xDA[TTTTT]\xC4\xBF");
      EXPECT_EQ(Attr(s, 4, 10), shared::MakeAttribute(7, 0));
      EXPECT_EQ(Attr(s, 4, 11), shared::MakeAttribute(14, 0));
    } else {
      EXPECT_EQ(Text(s, 4, 9, 10), "\xDA" + std::string(8, '\xC4') + "\xBF");
    }
  }
}

TEST(WindowTest, StyleZeroShadowAndArgumentsReset) {
  Screen s;
  shared::WriteDirect(s, std::string(80 * 25, 'x'), 1, 1, 0x07);
  int style = 0, explode = 0, shadow = -1;
  std::string title = "HI";
  shared::DrawWindow(s, 5, 10, 6, 20, style, 7, 1, explode, shadow, -1, title);
  EXPECT_EQ(style, 5);
  EXPECT_EQ(shadow, 0);
  EXPECT_TRUE(title.empty());
  EXPECT_EQ(Text(s, 4, 9, 13),
            std::string(1, ' ') + "[HI]" + std::string(8, ' '));
  EXPECT_EQ(Text(s, 5, 7, 2), "\xB0\xB0");
  EXPECT_EQ(Attr(s, 5, 7), 0);
  EXPECT_EQ(Text(s, 8, 7, 13), std::string(13, '\xB0'));
  EXPECT_EQ(Text(s, 8, 20, 1), "x");
  EXPECT_EQ(Text(s, 4, 7, 2), "xx");
}

}  // namespace
