// Scripted runs of menu details: the bar after a run of a sub-menu entry
// whose index is beyond the main menu's last, [F10] outside the main menu,
// and the launch members that [F3] hands over from the main menu.
#include <gtest/gtest.h>

#include "tests/screens/shell_fixture.h"

namespace shell_test {
namespace {

class ShellMenuDetails : public ShellTest {};

TEST_F(ShellMenuDetails, BarOnTheMainEntryAfterRunningAHighSubEntry) {
  const shared::AccessMask all = shell_test::Mask({3});
  inst.subs[2] = {Sub("S0", "echo 0", all), Sub("S1", "echo 1", all),
                  Sub("S2", "echo 2", all), Sub("S3", "echo 3", all),
                  Sub("S4", "echo 4", all), Sub("S5", "echo 5", all)};
  shell_test::Write(dir, inst);
  shell_test::SignOnAlice();
  TypeLine("C");
  TypeLine("F");
  shell_test::Run run = shell_test::RunShell();
  const talven::ShellState& st = *run.st;
  EXPECT_EQ(st.menu.level, 1);
  EXPECT_EQ(st.menu.selection, 2);
  EXPECT_EQ(st.menu.previous_bar, 2);
  EXPECT_EQ(Text(st.screen, 16, 23, 9), "C) Tools ");
  for (int col = 25; col <= 31; ++col) EXPECT_EQ(Attr(st.screen, 16, col), shell_test::kBarAttr);
  EXPECT_EQ(Attr(st.screen, 14, 25), shell_test::kTextAttr);
  // Nothing of the sub-menu's places is drawn over the main menu.
  for (int row = 8; row <= 22; ++row) {
    if (row >= 14 && row <= 16) continue;
    EXPECT_EQ(Text(st.screen, row, 1, 80), std::string(80, ' ')) << row;
  }
  EXPECT_EQ(shell_test::LogRecords(dir)[2].application, shared::Field("S5", 32));
}

TEST_F(ShellMenuDetails, F10ActsInTheMainMenuOnly) {
  // Sign-on security off: ALICE's own access number is pending.
  inst.settings.sign_on_security = 0;
  shell_test::Write(dir, inst);
  TypeLine("ALICE");
  TypeLine("A");
  Code(talven::kCodeF10);
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(run.st->menu.level, 2);
  EXPECT_EQ(run.st->menu.status_flag, 0);
  EXPECT_EQ(Text(run.st->screen, 6, 3, 32), "Office" + std::string(26, ' '));
  EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kError), 1);
}

TEST_F(ShellMenuDetails, SetupFromTheMainMenuHandsOverWhatTheSubMenuLeft) {
  testing_support::WriteFile(dir.File("SETUP.EXE"), "#!/bin/sh\n");
  inst.subs[0][0].directory = "APPS";
  inst.subs[0][0].drive = "D";
  shell_test::Write(dir, inst);
  shell_test::SignOnAlice();
  TypeLine("A");
  Code(27);
  Code(talven::kCodeF3);
  shell_test::Run run = shell_test::RunShell();
  ASSERT_TRUE(run.ended);
  const std::optional<shared::HandOver> block =
      shared::DecodeHandOver(script::ChainedBlock());
  ASSERT_TRUE(block.has_value());
  // Slot 0 holds Office now, with Editor's fields as the file stores them.
  EXPECT_EQ(block->launch_drive, "D");
  EXPECT_EQ(block->launch_directory, shared::Field("APPS", 30));
  EXPECT_EQ(block->launch_command, shared::Field("echo edit", 30));
  EXPECT_EQ(block->user_name, "ALICE");
}

}  // namespace
}  // namespace shell_test
