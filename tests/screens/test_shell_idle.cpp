// The idle sign-off on the scripted shell: after the time TALVEN.SYS allows
// without a key or a mouse movement at a menu or its prompts the user is
// signed off as with [F1], and the system log gets one line; the blanked
// screen still counts the time.
#include <gtest/gtest.h>

#include <functional>

#include "platform/script_services.h"
#include "shared/usage_syslog.h"
#include "tests/screens/shell_fixture.h"

namespace shell_test {
namespace {

// Counts the idle sign-off lines for ALICE in the scripted system log, which the shell tests
// compare with whether she is still signed on. The rule behind the sign-off is checked first by
// itself, as plain arithmetic on times. The shell tests then queue keys and waits around the 30 s
// limit in TALVEN.SYS and run the shell once for each case.
int SignOffLines() {
  int n = 0;
  for (const auto& sent : platform::script::SentLogLines()) {
    // Searching back from position 0 can match only at the start, so this is a prefix test and the
    // rest of the line may vary.
    n += sent.line.rfind("event=sign_off reason=idle user=ALICE after=00:30",
                         0) == 0
             ? 1
             : 0;
  }
  return n;
}

// The limit is in seconds, the two times in milliseconds. With 30 and a last input at 1000 the
// deadline is 31000: 1 ms is left at 30999, and 0 from 31000 on. A limit of 0 gives -1, meaning no
// sign-off. A last input later than now is not cut down: 50000 + 30000 - 1000 = 79000.
TEST(IdleSignOffRule, MillisecondsLeft) {
  const struct {
    int after;
    int64_t last, now, left;
  } cases[] = {
      {0, 0, 999999, -1},       {30, 1000, 1000, 30000},
      {30, 1000, 30999, 1},     {30, 1000, 31000, 0},
      {30, 1000, 90000, 0},     {900, 0, 60000, 840000},
      {30, 50000, 1000, 79000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(talven::IdleMsLeft(c.after, c.last, c.now), c.left)
        << c.after << " " << c.last << " " << c.now;
  }
}

class ShellIdle : public ShellTest {};

TEST_F(ShellIdle, SignsOffAfterTheTimeAtTheMenuAndItsPrompts) {
  using script::PushWait;
  const struct {
    const char* what;
    std::string sys_file;  // "-": none
    std::string blank_delay;
    std::function<void()> after_sign_on;
    bool signed_off;
  } cases[] = {
      {"just before the time", "sign_off_after=00:30\n", "00:00",
       [] { PushWait(29500); }, false},
      {"at the main menu", "sign_off_after=00:30\n", "00:00",
       [] { PushWait(30500); }, true},
      {"a key starts the time again", "sign_off_after=00:30\n", "00:00",
       [] {
         // The waits add up to 40 s, but neither stretch without a key reaches 30 s.
         PushWait(20000);
         script::PushExtended(platform::scan::kDown);
         PushWait(20000);
       },
       false},
      {"in a sub-menu", "sign_off_after=00:30\n", "00:00",
       [] {
         // An empty line is just [RETURN], which opens the entry under the bar.
         TypeLine("");
         PushWait(30500);
       },
       true},
      {"at the password prompt of [F2]", "sign_off_after=00:30\n", "00:00",
       [] {
         script::PushExtended(platform::scan::kF2);
         // Only part of the password is typed, so the prompt is still open when the time runs out.
         Type("DO");
         PushWait(30500);
       },
       true},
      {"the blanked screen counts", "sign_off_after=00:30\n", "00:05",
       [] { PushWait(30500); }, true},
      {"the key that ends the blanking counts", "sign_off_after=00:30\n",
       "00:05",
       [] {
         PushWait(20000);
         // This key is swallowed by the blanked screen, yet it restarts the idle time.
         Type("X");
         PushWait(20000);
       },
       false},
      {"00:00 is never", "sign_off_after=00:00\n", "00:00",
       [] { PushWait(3 * 3600 * 1000); }, false},
      {"no line is never", "system_log=on\nfacility=user\n", "00:00",
       [] { PushWait(3 * 3600 * 1000); }, false},
      {"no file is never", "-", "00:00", [] { PushWait(3 * 3600 * 1000); },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    script::Reset();
    UseSeat(dir);
    inst.settings.screen_blank_delay = c.blank_delay;
    // Without a DOS password [F2] would leave at once and show no prompt to wait at.
    inst.settings.dos_password = "DOS";
    Write(dir, inst);
    // The cases share one directory, so a file from the case before must go; otherwise "no file"
    // would still find a limit.
    std::remove(dir.File("TALVEN.SYS").c_str());
    if (c.sys_file != "-") {
      testing_support::WriteFile(dir.File("TALVEN.SYS"), c.sys_file);
    }
    SignOnAlice();
    c.after_sign_on();
    const shell_test::Run run = shell_test::RunShell();
    EXPECT_EQ(run.st->user.user_name.empty(), c.signed_off);
    EXPECT_EQ(SignOffLines(), c.signed_off ? 1 : 0);
    if (c.signed_off) {
      // The sign-on screen, as after [F1]: the name prompt and the frame.
      EXPECT_EQ(Text(run.st->screen, 6, 3, 11), "USER NAME: ");
      // The frame corner also shows that a blanked screen was redrawn, as blanking puts another
      // character in this cell.
      EXPECT_EQ(Text(run.st->screen, 1, 1, 1), "\xC9");
    }
  }
}

TEST_F(ShellIdle, MouseMovementStartsTheTimeAgain) {
  script::SetMouseInstalled(true);
  inst.settings.mouse = 1;
  Write(dir, inst);
  testing_support::WriteFile(dir.File("TALVEN.SYS"), "sign_off_after=00:30\n");
  SignOnAlice();
  script::PushWait(20000);
  // The movement splits 40 s into two stretches of 20 s, both under the limit.
  script::PushMouse(20, 70, false, false);
  script::PushWait(20000);
  const shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(run.st->user.user_name, "ALICE");
  EXPECT_EQ(SignOffLines(), 0);
}

}  // namespace
}  // namespace shell_test
