// Scripted runs of the clock: the date line, the running time and the
// screen blanker after the configured idle seconds, and its colours.
#include <gtest/gtest.h>

#include "tests/screens/shell_fixture.h"

namespace shell_test {
namespace {

// Drives the shell with scripted keys and waits, then checks the screen and clock state it leaves
// behind. A test edits the settings in `inst`, writes them to `dir`, queues the input and calls
// RunShell last, because that call plays the queue. Waits are in milliseconds on a scripted clock
// that reads 10:00:00 am unless SetNow moves it. Text and Attr count rows and columns from 1.
class ShellClock : public ShellTest {};

// The wait is 89.5 s against a delay of 90 s. Idle time counts in whole seconds, so it reads 89.
TEST_F(ShellClock, NoBlankingBeforeTheDelay) {
  inst.settings.screen_blank_delay = "01:30";
  shell_test::Write(dir, inst);
  shell_test::SignOnAlice();
  script::PushWait(89500);
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(Text(run.st->screen, 6, 3, 9), "Main Menu");
  EXPECT_EQ(run.st->clock.idle, 89);
}

TEST_F(ShellClock, BlanksAfterTheDelay) {
  inst.settings.screen_blank_delay = "01:30";
  shell_test::Write(dir, inst);
  shell_test::SignOnAlice();
  script::PushWait(90500);
  shell_test::Run run = shell_test::RunShell();
  const shared::Screen& s = run.st->screen;
  EXPECT_EQ(Text(s, 1, 1, 2), "\x0F ");
  // 0x9E is 0x80 for blinking, background 1 and foreground 14.
  EXPECT_EQ(Attr(s, 1, 1), 0x9E);  // the title colour blinking
  for (int r = 2; r <= 25; ++r)
    EXPECT_EQ(Text(s, r, 1, 80), std::string(80, ' '));
}

// The key that ends the blanking does not reach the menu.
TEST_F(ShellClock, KeyThatEndsTheBlankingIsConsumed) {
  inst.settings.screen_blank_delay = "01:30";
  shell_test::Write(dir, inst);
  shell_test::SignOnAlice();
  script::PushWait(90500);
  // Had the menu received this key, the bar would sit on row 15 and the selection would be 1.
  script::PushExtended(platform::scan::kDown);
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(run.st->menu.selection, 0);
  EXPECT_EQ(run.st->clock.idle, 0);
  EXPECT_EQ(Text(run.st->screen, 6, 3, 9), "Main Menu");
  EXPECT_EQ(Attr(run.st->screen, 14, 25), shell_test::kBarAttr);
  // The time moved on behind the blank screen: 10:00:00 plus 90.5 s.
  EXPECT_EQ(Text(run.st->screen, 24, 35, 12), "10:01:30 am ");
}

TEST_F(ShellClock, BlanksAtTheNamePromptToo) {
  inst.settings.screen_blank_delay = "00:05";
  shell_test::Write(dir, inst);
  script::PushWait(6000);
  // A only ends the blanking, so the name field holds just B and the cursor block.
  shell_test::Type("A");
  shell_test::Type("B");
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(Text(run.st->screen, 6, 3, 14), "USER NAME: B\xDB ");
}

TEST_F(ShellClock, ZeroDelayNeverBlanks) {
  shell_test::Write(dir, inst);
  shell_test::SignOnAlice();
  script::PushWait(3 * 3600 * 1000);
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(Text(run.st->screen, 6, 3, 9), "Main Menu");
  // The hour is padded with a space to two places.
  EXPECT_EQ(Text(run.st->screen, 24, 35, 12), " 1:00:00 pm ");
}

TEST_F(ShellClock, DateLineBeforeMidnight) {
  shell_test::Write(dir, inst);
  script::SetNow({2026, 9, 30, 23, 59, 58});
  shell_test::SignOnAlice();
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(Text(run.st->screen, 24, 9, 19), "September 30, 2026\xBA");
}

TEST_F(ShellClock, DateLineIsRedrawnWhenTheDayChanges) {
  shell_test::Write(dir, inst);
  script::SetNow({2026, 9, 30, 23, 59, 58});
  shell_test::SignOnAlice();
  script::PushWait(3000);
  shell_test::Run run = shell_test::RunShell();
  // The new date is three characters shorter than "September 30, 2026", so three cells must be
  // blanked up to the frame at column 27.
  EXPECT_EQ(Text(run.st->screen, 24, 9, 19), "October 1, 2026   \xBA");
  EXPECT_EQ(Text(run.st->screen, 24, 35, 12), "12:00:01 am ");
}

// The screen is cleared in the colour the clock left (text on background)
// before the blinking title colour is set for the sun in the corner.
TEST_F(ShellClock, BlankedScreenIsClearedBeforeTheBlinkingColour) {
  inst.settings.screen_blank_delay = "00:03";
  shell_test::Write(dir, inst);
  script::PushWait(3500);
  shell_test::Run run = shell_test::RunShell();
  const shared::Screen& s = run.st->screen;
  EXPECT_EQ(Text(s, 1, 1, 1), "\x0F");
  EXPECT_EQ(Attr(s, 1, 1), 0x9E);
  for (int r = 1; r <= 25; ++r) {
    // Row 1 starts at column 2 because the corner cell has the blinking colour.
    for (int c = r == 1 ? 2 : 1; c <= 80; ++c) {
      ASSERT_EQ(Attr(s, r, c), shell_test::kTextAttr) << r << "," << c;
    }
  }
  EXPECT_FALSE(s.grid.cursor_visible);
}

// A title colour of 16 or more blinks as it is.
TEST_F(ShellClock, BlinkingTitleColourIsKeptAsItIs) {
  inst.settings.screen_blank_delay = "00:03";
  inst.settings.colors.title = 20;
  shell_test::Write(dir, inst);
  script::PushWait(3500);
  shell_test::Run run = shell_test::RunShell();
  // Title colour 20 is 16 (blink) plus foreground 4; on background 1 that makes 0x94.
  EXPECT_EQ(Attr(run.st->screen, 1, 1), 0x94);
  EXPECT_EQ(Attr(run.st->screen, 1, 2), shell_test::kTextAttr);
}

// The cells (row, column) where two shown screens differ.
std::vector<std::pair<int, int>> Changed(const platform::Grid& a,
                                         const platform::Grid& b) {
  std::vector<std::pair<int, int>> out;
  for (int r = 0; r < platform::kRows; ++r) {
    for (int c = 0; c < platform::kCols; ++c) {
      // Grid indexes start at 0, hence the + 1. Cells come out row by row, and the expected lists
      // must keep that order.
      if (!(a.cells[r][c] == b.cells[r][c])) out.emplace_back(r + 1, c + 1);
    }
  }
  return out;
}

TEST_F(ShellClock, ATickChangesOnlyTheDigitsThatMove) {
  shell_test::Write(dir, inst);
  struct Case {
    int before_ms, after_ms;
    std::vector<std::pair<int, int>> cells;
  };
  // The time starts at column 35, so column 39 is the last minute digit and 41 and 42 are the
  // seconds.
  const Case cases[] = {
      {500, 1500, {{24, 42}}},                         // 10:00:00 -> 10:00:01
      {59500, 60500, {{24, 39}, {24, 41}, {24, 42}}},  // 10:00:59 -> 10:01:00
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.after_ms);
    script::Reset();
    shell_test::SignOnAlice();
    script::PushWait(k.before_ms);
    shell_test::RunShell();
    // This must be a copy, since the second run draws a new screen.
    const platform::Grid before = script::Shown();
    script::Reset();
    shell_test::SignOnAlice();
    script::PushWait(k.after_ms);
    shell_test::RunShell();
    EXPECT_EQ(Changed(before, script::Shown()), k.cells);
  }
}

}  // namespace
}  // namespace shell_test
