// Scripted runs of the launch's waits and messages: the clock keeps running
// while the not-available message is up, a blank screen in that wait does
// not lose the menu it covers, and a refused batch name leaves no prompt.
#include <gtest/gtest.h>

#include "tests/screens/shell_fixture.h"

namespace shell_test {
namespace {

class ShellLaunchWaits : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    inst.subs[0][0].command = "";
  }
  // Signs ALICE on, opens Office and chooses Editor, then the given keys.
  shell_test::Run NotAvailable(const std::function<void()>& keys) {
    shell_test::Write(dir, inst);
    shell_test::SignOnAlice();
    TypeLine("A");
    Code(13);
    keys();
    return shell_test::RunShell();
  }
};

TEST_F(ShellLaunchWaits, ClockRunsUnderTheNotAvailableMessage) {
  shell_test::Run run = NotAvailable([] { script::PushWait(3000); });
  const shared::Screen& s = run.st->screen;
  EXPECT_EQ(Text(s, 14, 3, 46), "The requested file is not currently available.");
  EXPECT_EQ(Text(s, 24, 35, 12), "10:00:03 am ");
}

TEST_F(ShellLaunchWaits, BlankScreenDuringTheMessageKeepsTheMenu) {
  inst.settings.screen_blank_delay = "00:02";
  // The screen blanks in the wait; the key that ends the blanking shows the
  // message again, the next one ends the message.
  shell_test::Run run = NotAvailable([] {
    script::PushWait(3000);
    Code('x');
  });
  EXPECT_EQ(Text(run.st->screen, 14, 3, 46),
            "The requested file is not currently available.");
  script::Reset();
  run = NotAvailable([] {
    script::PushWait(3000);
    Code('x');
    Code('y');
  });
  const shared::Screen& s = run.st->screen;
  EXPECT_EQ(run.st->menu.level, 2);
  EXPECT_EQ(Text(s, 13, 1, 80), std::string(80, ' '));
  EXPECT_EQ(Text(s, 14, 1, 80),
            std::string(22, ' ') + "A) Editor " + std::string(48, ' '));
  EXPECT_EQ(Text(s, 15, 1, 80),
            std::string(22, ' ') + "B) Sheets " + std::string(48, ' '));
  EXPECT_EQ(Attr(s, 14, 25), shell_test::kBarAttr);
  EXPECT_EQ(Text(s, 6, 3, 6), "Office");
  EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kError), 1);
}

TEST_F(ShellLaunchWaits, RefusedBatchNameUnderAutoRunLeavesAClearMainMenu) {
  inst.settings.auto_run = 1;
  inst.subs[1][0].title = "Chess Championship";
  inst.subs[1][0].command = "Startup-Sequence&";
  shell_test::Write(dir, inst);
  shell_test::SignOnAlice();
  TypeLine("B");
  TypeLine("/..");
  Code('x');
  shell_test::Run run = shell_test::RunShell();
  const shared::Screen& s = run.st->screen;
  EXPECT_EQ(run.st->menu.level, 1);
  EXPECT_EQ(Text(s, 6, 3, 9), "Main Menu");
  EXPECT_EQ(Text(s, 15, 1, 80),
            std::string(22, ' ') + "B) Games " + std::string(49, ' '));
  for (int row = 8; row <= 22; ++row) {
    if (row >= 14 && row <= 16) continue;
    EXPECT_EQ(Text(s, row, 1, 80), std::string(80, ' ')) << row;
  }
}

}  // namespace
}  // namespace shell_test
