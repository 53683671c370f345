// Scripted runs of the shell's start-up, sign-on screen and login: the
// blanked screen's colours, the start from DOS with and without a log, a
// hand-over into a directory that is gone, and the user signed on again
// after a stay at the DOS prompt.
#include <gtest/gtest.h>

#include "tests/screens/shell_fixture.h"

namespace {

namespace script = platform::script;
using shell_test::TypeLine;
using testing_support::Attr;
using testing_support::TempDir;
using testing_support::Text;

class ShellReviewSignOn : public ::testing::Test {
 protected:
  void SetUp() override {
    script::Reset();
    inst = shell_test::Standard(dir);
  }
  TempDir dir;
  shell_test::Installation inst;
};

// The screen is cleared in the colour the clock left (text on background)
// before the blinking title colour is set for the sun in the corner.
TEST_F(ShellReviewSignOn, BlankedScreenIsClearedBeforeTheBlinkingColour) {
  inst.settings.screen_blank_delay = "00:03";
  shell_test::Write(dir, inst);
  script::PushWait(3500);
  shell_test::Run run = shell_test::RunShell();
  const shared::Screen& s = run.st->screen;
  EXPECT_EQ(Text(s, 1, 1, 1), "\x0F");
  EXPECT_EQ(Attr(s, 1, 1), 0x9E);
  for (int r = 1; r <= 25; ++r) {
    for (int c = r == 1 ? 2 : 1; c <= 80; ++c) {
      ASSERT_EQ(Attr(s, r, c), shell_test::kTextAttr) << r << "," << c;
    }
  }
  EXPECT_FALSE(s.grid.cursor_visible);

  // A title colour of 16 or more blinks as it is.
  script::Reset();
  inst.settings.colors.title = 20;
  shell_test::Write(dir, inst);
  script::PushWait(3500);
  run = shell_test::RunShell();
  EXPECT_EQ(Attr(run.st->screen, 1, 1), 0x94);
  EXPECT_EQ(Attr(run.st->screen, 1, 2), shell_test::kTextAttr);
}

}  // namespace
