// Scripted runs of the shell's mouse: the driver services (pixels, limits,
// the show/hide count, press counts), the bar that follows the pointer, the
// buttons in the menus, the prompts, the messages, the blanker and open
// mode; without a mouse the status pane says so once and the mouse stays
// off.
#include <gtest/gtest.h>

#include "tests/screens/shell_fixture.h"

namespace shell_test {
namespace {

// A click: the button pressed and let go at (row, col).
void Click(int row, int col, bool left) {
  script::PushMouse(row, col, left, !left);
  script::PushWait(100);
  script::PushMouse(row, col, false, false);
  script::PushWait(100);
}

void MoveTo(int row, int col) {
  script::PushMouse(row, col, false, false);
  script::PushWait(300);
}

std::pair<int, int> Pointer() {
  std::pair<int, int> cell;
  script::PointerShown(&cell.first, &cell.second);
  return cell;
}

std::vector<std::string> Commands() {
  std::vector<std::string> out;
  for (const std::string& r : script::Record()) {
    if (r.rfind("command ", 0) == 0) out.push_back(r);
  }
  return out;
}

class ShellMouse : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    script::SetMouseInstalled(true);
    inst.settings.mouse = 1;
  }
  // A fresh script for the next run of the same installation.
  void Again() {
    script::Reset();
    script::SetMouseInstalled(true);
  }
};

TEST(ShellMouseDriver, ResetShowHideCountAndPixels) {
  script::Reset();
  talven::ShellState st;
  EXPECT_EQ(talven::MouseReset(st), 0);
  EXPECT_FALSE(script::MouseEnabled());

  script::SetMouseInstalled(true);
  EXPECT_EQ(talven::MouseReset(st), 2);
  EXPECT_TRUE(script::MouseEnabled());
  EXPECT_EQ(Pointer(), std::make_pair(0, 0));  // hidden after a reset

  // Each hide needs a show; no show raises the count above visible.
  talven::MouseShow(st);
  EXPECT_EQ(Pointer(), std::make_pair(13, 41));  // the middle of the screen
  talven::MouseShow(st);
  talven::MouseHide(st);
  EXPECT_EQ(Pointer(), std::make_pair(0, 0));
  talven::MouseHide(st);
  talven::MouseHide(st);
  talven::MouseShow(st);
  talven::MouseShow(st);
  EXPECT_EQ(Pointer(), std::make_pair(0, 0));
  talven::MouseShow(st);
  EXPECT_EQ(Pointer(), std::make_pair(13, 41));

  int row = 0;
  int col = 0;
  st.mouse.driver.x = 639;
  st.mouse.driver.y = 199;
  talven::MouseGetCell(st, &row, &col);
  EXPECT_EQ(row, 25);
  EXPECT_EQ(col, 80);
  talven::MouseSetCell(st, 8, 1);
  EXPECT_EQ(st.mouse.driver.x, 0);
  EXPECT_EQ(st.mouse.driver.y, 56);
  EXPECT_EQ(Pointer(), std::make_pair(8, 1));
}

TEST(ShellMouseDriver, LimitsAndThePositionSetByTheProgram) {
  script::Reset();
  script::SetMouseInstalled(true);
  talven::ShellState st;
  talven::MouseReset(st);
  talven::MouseSetCellRange(st, 8, 1, 22, 80);
  int row = 0;
  int col = 0;
  talven::MouseGetCell(st, &row, &col);
  EXPECT_EQ(std::make_pair(row, col), std::make_pair(13, 41));

  struct Case {
    int row, col, want_row, want_col;
  };
  const Case moves[] = {{3, 5, 8, 5}, {25, 80, 22, 80}, {15, 30, 15, 30}};
  for (const Case& m : moves) {
    script::PushMouse(m.row, m.col, false, false);
    platform::MouseWaitReport(0);
    talven::MouseGetCell(st, &row, &col);
    EXPECT_EQ(std::make_pair(row, col), std::make_pair(m.want_row, m.want_col))
        << "terminal cell " << m.row << "," << m.col;
  }

  // A movement made before the program sets the position does not undo it;
  // the next movement does.
  script::PushMouse(12, 12, false, false);
  platform::MouseWaitReport(0);
  talven::MouseSetCell(st, 20, 10);
  talven::MouseGetCell(st, &row, &col);
  EXPECT_EQ(std::make_pair(row, col), std::make_pair(20, 10));
  talven::MouseGetCell(st, &row, &col);
  EXPECT_EQ(std::make_pair(row, col), std::make_pair(20, 10));
  talven::MouseSetCell(st, 2, 90);  // outside the limits: kept inside
  talven::MouseGetCell(st, &row, &col);
  EXPECT_EQ(std::make_pair(row, col), std::make_pair(8, 80));
  script::PushMouse(13, 14, false, false);
  platform::MouseWaitReport(0);
  talven::MouseGetCell(st, &row, &col);
  EXPECT_EQ(std::make_pair(row, col), std::make_pair(13, 14));

  // A new range moves a pointer that lies outside it.
  talven::MouseSetCellRange(st, 15, 20, 16, 30);
  talven::MouseGetCell(st, &row, &col);
  EXPECT_EQ(std::make_pair(row, col), std::make_pair(15, 20));
}

TEST(ShellMouseDriver, PressCountsOfPollInput) {
  script::Reset();
  script::SetMouseInstalled(true);
  talven::ShellState st;
  // Presses before the reset are not counted.
  script::PushMouse(10, 10, true, false);
  script::PushMouse(10, 10, false, false);
  platform::MouseWaitReport(0);
  platform::MouseWaitReport(0);
  talven::MouseReset(st);
  for (int i = 0; i < 2; ++i) {
    script::PushMouse(10, 10, true, false);
    script::PushMouse(10, 10, false, false);
  }
  script::PushMouse(10, 10, false, true);
  for (int i = 0; i < 5; ++i) platform::MouseWaitReport(0);
  int16_t left = 0;
  int16_t right = 0;
  talven::MouseButtons(st, &left, &right);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(right, -1);

  // With the mouse switch 0 the counts are not asked for, and stay.
  script::PushWait(200);
  shared::PollResult input =
      shared::PollInput(st.screen, st.function_keys, 0, true);
  EXPECT_EQ(input.left_presses, 0);
  EXPECT_EQ(input.right_presses, 0);
  script::PushWait(200);
  input = shared::PollInput(st.screen, st.function_keys, 1, true);
  EXPECT_EQ(input.left_presses, 2);
  EXPECT_EQ(input.right_presses, 1);
  script::PushWait(200);
  input = shared::PollInput(st.screen, st.function_keys, 1, true);
  EXPECT_EQ(input.left_presses, 0);
  EXPECT_EQ(input.right_presses, 0);
}

TEST_F(ShellMouse, NoDriverTurnsTheMouseOff) {
  script::SetMouseInstalled(false);
  shell_test::Write(dir, inst);
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(Text(run.st->screen, 6, 38, 19), "MOUSE NOT INSTALLED");
  EXPECT_EQ(run.st->settings.mouse, 0);
  EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kError), 1);
  EXPECT_FALSE(script::MouseEnabled());
}

TEST_F(ShellMouse, PointerStartsAtTheMenuArea) {
  shell_test::Write(dir, inst);
  shell_test::SignOnAlice();
  script::PushWait(1000);
  shell_test::Run run = shell_test::RunShell();
  EXPECT_TRUE(script::MouseEnabled());
  EXPECT_EQ(Pointer(), std::make_pair(8, 1));
  EXPECT_EQ(run.st->menu.selection, 0);
}

TEST_F(ShellMouse, PointerStaysInTheMenuArea) {
  shell_test::Write(dir, inst);
  shell_test::SignOnAlice();
  script::PushWait(1000);
  MoveTo(2, 30);  // above the menu area: the pointer stops at row 8
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(Pointer(), std::make_pair(8, 30));
  EXPECT_EQ(run.st->menu.selection, 0);
}

TEST_F(ShellMouse, SwitchZeroLeavesTheMouseAlone) {
  inst.settings.mouse = 0;
  shell_test::Write(dir, inst);
  shell_test::SignOnAlice();
  MoveTo(15, 40);
  Click(15, 40, true);
  shell_test::Run run = shell_test::RunShell();
  EXPECT_FALSE(script::MouseEnabled());
  EXPECT_EQ(Pointer(), std::make_pair(0, 0));
  EXPECT_EQ(run.st->menu.level, 1);
  EXPECT_EQ(run.st->menu.selection, 0);
  EXPECT_EQ(Text(run.st->screen, 6, 38, 41), talven::kStatusLine);
}

TEST_F(ShellMouse, PointerMovesTheBar) {
  shell_test::Write(dir, inst);
  shell_test::SignOnAlice();
  shell_test::RunShell();
  const int clicks = shell_test::Count(script::Record(), shell_test::kClick);
  // Entries on rows 14-16; columns 21-58 are theirs.
  struct Case {
    int row, col, selection;
  };
  const Case cases[] = {{15, 40, 1}, {16, 21, 2}, {16, 58, 2},
                        {16, 59, 0}, {16, 20, 0}, {17, 40, 0}};
  for (const Case& c : cases) {
    Again();
    shell_test::SignOnAlice();
    MoveTo(c.row, c.col);
    shell_test::Run run = shell_test::RunShell();
    EXPECT_EQ(run.st->menu.selection, c.selection)
        << "row " << c.row << " col " << c.col;
    const int bar_row = 14 + c.selection;
    EXPECT_EQ(Attr(run.st->screen, bar_row, 25), shell_test::kBarAttr);
    // The bar moved by the mouse makes no key click.
    EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kClick), clicks);
  }
}

// The keyboard still moves the bar after the mouse did.
TEST_F(ShellMouse, KeysMoveTheBarAfterThePointerDid) {
  shell_test::Write(dir, inst);
  shell_test::SignOnAlice();
  MoveTo(15, 40);
  script::PushExtended(platform::scan::kDown);
  script::PushWait(300);
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(run.st->menu.selection, 2);
}

TEST_F(ShellMouse, PointerOnAnEntryMovesTheBar) {
  script::SetMouseInstalled(true);
  shell_test::Write(dir, inst);
  shell_test::SignOnAlice();
  // Entries on rows 14-16, columns 21-58 are theirs.
  script::PushMouse(15, 40, false, false);
  script::PushWait(400);
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(run.st->menu.selection, 1);
  EXPECT_EQ(Attr(run.st->screen, 15, 25), shell_test::kBarAttr);
}

TEST_F(ShellMouse, PointerOutsideTheEntriesLeavesTheBar) {
  shell_test::Write(dir, inst);
  shell_test::SignOnAlice();
  script::PushMouse(16, 59, false, false);  // outside the entries
  script::PushWait(400);
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(run.st->menu.selection, 0);
}

// A left click opens the entry under the bar.
TEST_F(ShellMouse, LeftClickOpensTheEntryUnderTheBar) {
  shell_test::Write(dir, inst);
  shell_test::SignOnAlice();
  script::PushMouse(16, 30, false, false);
  script::PushWait(400);
  script::PushMouse(16, 30, true, false);
  script::PushWait(400);
  script::PushMouse(16, 30, false, false);
  script::PushWait(400);
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(run.st->menu.level, 2);
  EXPECT_EQ(Text(run.st->screen, 6, 3, 5), "Tools");
}

// The right button leaves the sub-menu the left click opened.
TEST_F(ShellMouse, RightButtonLeavesTheSubMenuALeftClickOpened) {
  shell_test::Write(dir, inst);
  shell_test::SignOnAlice();
  script::PushMouse(16, 30, false, false);
  script::PushWait(400);
  script::PushMouse(16, 30, true, false);
  script::PushWait(400);
  script::PushMouse(16, 30, false, false);
  script::PushWait(400);
  script::PushMouse(16, 30, false, true);
  script::PushWait(400);
  script::PushMouse(16, 30, false, false);
  script::PushWait(400);
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(run.st->menu.level, 1);
  EXPECT_EQ(run.st->menu.selection, 2);
}

TEST_F(ShellMouse, HeldLeftButtonOpensNothingYet) {
  shell_test::Write(dir, inst);
  shell_test::SignOnAlice();
  MoveTo(16, 30);
  script::PushMouse(16, 30, true, false);
  script::PushWait(5000);
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(run.st->menu.level, 1);
  EXPECT_EQ(Text(run.st->screen, 6, 3, 9), "Main Menu");
  // The clock runs while the button is held.
  EXPECT_EQ(Text(run.st->screen, 24, 35, 12),
            talven::ClockText(platform::Now()));
  EXPECT_GE(platform::Now().second, 5);
}

TEST_F(ShellMouse, HoldingTheLeftButtonOpensOnceOnRelease) {
  shell_test::Write(dir, inst);
  shell_test::SignOnAlice();
  MoveTo(16, 30);
  script::PushMouse(16, 30, true, false);
  script::PushWait(5000);
  script::PushMouse(16, 30, false, false);
  script::PushWait(1000);
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(run.st->menu.level, 2);
  EXPECT_EQ(Text(run.st->screen, 6, 3, 5), "Tools");
  EXPECT_EQ(Text(run.st->screen, 15, 23, 9), "A) Backup");
  EXPECT_TRUE(Commands().empty());
}

TEST_F(ShellMouse, KeysTypedWhileAButtonIsHeldAreKept) {
  shell_test::Write(dir, inst);
  shell_test::SignOnAlice();
  MoveTo(14, 30);
  script::PushMouse(14, 30, true, false);
  script::PushWait(300);
  script::PushExtended(platform::scan::kDown);
  script::PushWait(300);
  script::PushMouse(14, 30, false, false);
  script::PushWait(300);
  shell_test::Run run = shell_test::RunShell();
  // Office opened on the release; [DOWN] then moved its bar to Sheets.
  EXPECT_EQ(run.st->menu.level, 2);
  EXPECT_EQ(Text(run.st->screen, 6, 3, 6), "Office");
  EXPECT_EQ(run.st->menu.selection, 1);
}

// In the main menu the right button does nothing.
TEST_F(ShellMouse, RightButtonDoesNothingInTheMainMenu) {
  shell_test::Write(dir, inst);
  shell_test::SignOnAlice();
  MoveTo(15, 30);
  Click(15, 30, false);
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(run.st->menu.level, 1);
  EXPECT_EQ(run.st->menu.selection, 1);
  EXPECT_EQ(Text(run.st->screen, 6, 3, 9), "Main Menu");
  EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kError), 0);
}

// In a sub-menu it goes back, with the bar on the entry left.
TEST_F(ShellMouse, RightButtonLeavesASubMenu) {
  shell_test::Write(dir, inst);
  shell_test::SignOnAlice();
  MoveTo(16, 30);
  Click(16, 30, true);
  Click(16, 30, false);
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(run.st->menu.level, 1);
  EXPECT_EQ(run.st->menu.selection, 2);
  EXPECT_EQ(Text(run.st->screen, 6, 3, 9), "Main Menu");
  EXPECT_TRUE(Commands().empty());
}

TEST_F(ShellMouse, ClickInASubMenuRunsTheEntry) {
  shell_test::Write(dir, inst);
  shell_test::SignOnAlice();
  Click(8, 1, true);  // Office, under the bar: the pointer is off the entries
  MoveTo(15, 40);     // Sheets
  Click(15, 40, true);
  shell_test::Run run = shell_test::RunShell();
  ASSERT_EQ(Commands().size(), 1u);
  EXPECT_NE(Commands()[0].find("echo sheets"), std::string::npos);
  // The new start turned the mouse on again.
  EXPECT_TRUE(script::MouseEnabled());
}

TEST_F(ShellMouse, MouseIsOffWhileAProgramRuns) {
  shell_test::Write(dir, inst);
  bool enabled_during_run = true;
  script::SetCommandHook([&](const std::string&, const std::string&) {
    enabled_during_run = script::MouseEnabled();
  });
  shell_test::SignOnAlice();
  Code(13);
  Code(13);
  shell_test::Run run = shell_test::RunShell();
  ASSERT_EQ(Commands().size(), 1u);
  EXPECT_FALSE(enabled_during_run);
  EXPECT_TRUE(script::MouseEnabled());
}

// An empty sub-menu: back to the main menu.
TEST_F(ShellMouse, RightButtonLeavesAnEmptySubMenu) {
  inst.main.push_back(shell_test::Main("Nothing", 7, shell_test::Mask({3})));
  shell_test::Write(dir, inst);
  shell_test::SignOnAlice();
  shell_test::Type("D");
  Code(13);
  script::PushWait(300);
  script::PushMouse(8, 1, false, true);
  script::PushWait(2000);
  script::PushMouse(8, 1, false, false);
  script::PushWait(300);
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(run.st->menu.level, 1);
  EXPECT_EQ(Text(run.st->screen, 6, 3, 9), "Main Menu");
  EXPECT_EQ(run.st->menu.selection, 3);
}

// An empty main menu: one error tone per press, however long it is held.
TEST_F(ShellMouse, RightButtonInAnEmptyMainMenuTonesOncePerPress) {
  inst.main.clear();
  shell_test::Write(dir, inst);
  shell_test::SignOnAlice();
  script::PushMouse(8, 1, false, true);
  script::PushWait(2000);
  script::PushMouse(8, 1, false, false);
  script::PushWait(300);
  Click(8, 1, false);
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(Text(run.st->screen, 15, 30, 19), "This menu is empty.");
  EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kError), 2);
}

TEST_F(ShellMouse, MovingTheMouseKeepsTheBlankerAway) {
  inst.settings.screen_blank_delay = "00:05";
  shell_test::Write(dir, inst);
  shell_test::SignOnAlice();
  for (int i = 0; i < 3; ++i) {
    script::PushWait(3000);
    MoveTo(20 - i, 70);
  }
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(Text(run.st->screen, 6, 3, 9), "Main Menu");
}

// A press made in the menu earlier does not end the blanking.
TEST_F(ShellMouse, EarlierPressDoesNotEndTheBlanking) {
  inst.settings.screen_blank_delay = "00:05";
  shell_test::Write(dir, inst);
  shell_test::SignOnAlice();
  MoveTo(15, 30);
  Click(15, 30, false);
  script::PushWait(6000);
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(Text(run.st->screen, 1, 1, 2), "\x0F ");
}

// A click ends the blanking, and is neither passed on nor taken for a
// click in the menu.
TEST_F(ShellMouse, ClickThatEndsTheBlankingIsConsumed) {
  inst.settings.screen_blank_delay = "00:05";
  shell_test::Write(dir, inst);
  shell_test::SignOnAlice();
  MoveTo(15, 30);
  Click(15, 30, false);
  script::PushWait(6000);
  Click(15, 30, true);
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(Text(run.st->screen, 6, 3, 9), "Main Menu");
  EXPECT_EQ(run.st->menu.level, 1);
  EXPECT_EQ(run.st->menu.selection, 1);
}

TEST_F(ShellMouse, ButtonsInTheLaunchPrompts) {
  struct Case {
    const char* command;
    bool left;
    size_t commands;
  };
  // Left is [RETURN], right is [ESC], in the diskette and parameter prompts.
  const Case cases[] = {{"WP ,A", true, 1},
                        {"WP ,A", false, 0},
                        {"WP &", true, 1},
                        {"WP &", false, 0}};
  for (const Case& c : cases) {
    Again();
    inst.subs[0][0].command = c.command;
    shell_test::Write(dir, inst);
    shell_test::SignOnAlice();
    Code(13);
    Code(13);
    script::PushWait(300);
    Click(8, 1, c.left);
    shell_test::Run run = shell_test::RunShell();
    EXPECT_EQ(Commands().size(), c.commands) << c.command << " " << c.left;
    if (c.commands == 0) {
      EXPECT_EQ(run.st->menu.level, 2);
      EXPECT_EQ(Text(run.st->screen, 14, 23, 9), "A) Editor");
    } else {
      EXPECT_EQ(Commands()[0], "command /: WP ");
    }
  }
}

// The click that chose the entry does not end the message.
TEST_F(ShellMouse, ChoosingClickDoesNotEndTheNotAvailableMessage) {
  inst.subs[0][0].command = "";
  shell_test::Write(dir, inst);
  shell_test::SignOnAlice();
  Click(8, 1, true);
  Click(8, 1, true);
  script::PushWait(1000);
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(Text(run.st->screen, 14, 3, 46),
            "The requested file is not currently available.");
}

TEST_F(ShellMouse, NotAvailableMessageWaitsForANewClick) {
  inst.subs[0][0].command = "";
  shell_test::Write(dir, inst);
  shell_test::SignOnAlice();
  Click(8, 1, true);
  Click(8, 1, true);
  script::PushWait(1000);
  Click(8, 1, false);
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(Text(run.st->screen, 14, 23, 10), "A) Editor ");
  EXPECT_EQ(run.st->menu.level, 2);
  EXPECT_TRUE(Commands().empty());
}

TEST_F(ShellMouse, OpenModeClickEntersTheMainMenuOnly) {
  inst.settings.sign_on_security = 0;
  inst.settings.logging = 0;
  shell_test::Write(dir, inst);
  script::PushWait(300);
  Click(8, 1, true);
  script::PushWait(1000);
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(run.st->user.user_name, "*");
  EXPECT_EQ(run.st->menu.level, 1);
  EXPECT_EQ(Text(run.st->screen, 6, 3, 9), "Main Menu");
}

}  // namespace
}  // namespace shell_test
