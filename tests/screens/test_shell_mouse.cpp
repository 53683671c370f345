// Scripted runs of the mouse in the menus: the bar follows the pointer, the
// left button opens, the right one leaves a sub-menu; without a mouse the
// status pane says so once.
#include <gtest/gtest.h>

#include "tests/screens/shell_fixture.h"

namespace {

namespace script = platform::script;
using testing_support::Attr;
using testing_support::TempDir;
using testing_support::Text;

class ShellMouse : public ::testing::Test {
 protected:
  void SetUp() override {
    script::Reset();
    inst = shell_test::Standard(dir);
    inst.settings.mouse = 1;
  }
  TempDir dir;
  shell_test::Installation inst;
};

TEST_F(ShellMouse, NoDriverTurnsTheMouseOff) {
  shell_test::Write(dir, inst);
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(Text(run.st->screen, 6, 38, 19), "MOUSE NOT INSTALLED");
  EXPECT_EQ(run.st->settings.mouse, 0);
  EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kError), 1);
}

TEST_F(ShellMouse, PointerMovesTheBarAndTheButtonsAct) {
  script::SetMouseInstalled(true);
  shell_test::Write(dir, inst);
  shell_test::SignOnAlice();
  // Entries on rows 14-16, columns 21-58 are theirs.
  script::PushMouse(15, 40, false, false);
  script::PushWait(400);
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(run.st->menu.selection, 1);
  EXPECT_EQ(Attr(run.st->screen, 15, 25), shell_test::kBarAttr);

  script::Reset();
  script::SetMouseInstalled(true);
  shell_test::SignOnAlice();
  script::PushMouse(16, 59, false, false);  // outside the entries
  script::PushWait(400);
  run = shell_test::RunShell();
  EXPECT_EQ(run.st->menu.selection, 0);

  // A left click opens the entry under the bar; the right button leaves
  // the sub-menu.
  script::Reset();
  script::SetMouseInstalled(true);
  shell_test::SignOnAlice();
  script::PushMouse(16, 30, false, false);
  script::PushWait(400);
  script::PushMouse(16, 30, true, false);
  script::PushWait(400);
  script::PushMouse(16, 30, false, false);
  script::PushWait(400);
  run = shell_test::RunShell();
  EXPECT_EQ(run.st->menu.level, 2);
  EXPECT_EQ(Text(run.st->screen, 6, 3, 5), "Tools");

  script::Reset();
  script::SetMouseInstalled(true);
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
  run = shell_test::RunShell();
  EXPECT_EQ(run.st->menu.level, 1);
  EXPECT_EQ(run.st->menu.selection, 2);
}

}  // namespace
