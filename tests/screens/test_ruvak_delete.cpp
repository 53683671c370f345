// Delete Log File: the warning, the new log it leaves and its failures.
#include <gtest/gtest.h>

#include <filesystem>

#include "shared/trim.h"
#include "tests/screens/ruvak_fixture.h"

namespace ruvak_test {
namespace {

// Plays scripted keys into the log deletion screen, then compares the screen cells, the error
// tones and the log's bytes with fixed expectations. Each test makes a fixture, prepares the log
// or the system directory where needed, queues its keys and only then calls Run. Run comes back
// once the queued keys are used up, so the checks see the screen that was waiting for the next
// key. The string built here is the whole expected new log: 20 + 32 + 8 + 8 + 8 = 76 bytes, with
// no line ending.
std::string NewHeader() {
  return shared::PadRight("", 20) + shared::PadRight("TALVEN", 32) +
         "12-05-26" + shared::PadRight("2", 8) + shared::PadRight("", 8);
}

TEST(RuvakDelete, WarningScreen) {
  RuvakFixture f;
  f.Run(ReportStep::DeleteLogFile);
  EXPECT_EQ(f.Text(3, 26, 29), "D E L E T E   L O G   F I L E");
  EXPECT_EQ(f.Text(24, 18, 45),
            "[ESC] - ABORT/EXIT    [DEL] - DELETE LOG FILE");
  EXPECT_EQ(f.Text(7, 1, 13), "     WARNING:");
  EXPECT_EQ(f.Attr(7, 6), A(kTitle, kBackground));
  EXPECT_EQ(f.Text(7, 14, 20), " This will delete AL");
  EXPECT_EQ(f.Attr(7, 14), A(kText, kBackground));
  EXPECT_EQ(f.Text(9, 45, 7), " [ESC] ");
  EXPECT_EQ(f.Attr(9, 46), A(kTitle, kBackground));
  EXPECT_EQ(f.Text(9, 52, 20), "now.  Note that this");
  EXPECT_EQ(f.Text(10, 15, 10), "process is");
  EXPECT_EQ(f.Text(11, 2, 78), std::string(78, ' '));
  // The prompt fills columns 1 to 56: [DEL] starts at 12, [ESC] at 41, and column 46 is the blank
  // after it, back in the text colour. The cursor waits on the trailing blank at 56.
  EXPECT_EQ(f.Text(13, 1, 56),
            "     Press [DEL] to delete log file, or [ESC] to abort. ");
  EXPECT_EQ(f.Attr(13, 12), A(kTitle, kBackground));
  EXPECT_EQ(f.Attr(13, 41), A(kTitle, kBackground));
  EXPECT_EQ(f.Attr(13, 46), A(kText, kBackground));
  EXPECT_TRUE(f.st.screen.grid.cursor_visible);
  EXPECT_EQ(f.st.screen.grid.cursor_row, 13);
  EXPECT_EQ(f.st.screen.grid.cursor_col, 56);
}

TEST(RuvakDelete, EscLeavesTheLogUntouched) {
  RuvakFixture f;
  const std::string log =
      LogBytes({Use("ANN", "EDIT", "12-01-26", "10:00:00", "10:05:00")});
  WriteFile(f.LogFile(), log);
  PushKeys({Ch('x'), Ext(kUp), Ch(13), kEscKey});
  f.Run(ReportStep::DeleteLogFile);
  EXPECT_EQ(ReadFile(f.LogFile()), log);
  EXPECT_EQ(f.ErrorTones(), 3);
  EXPECT_EQ(f.Text(3, 36, 9), "R U V A K");
}

TEST(RuvakDelete, DeleteMakesANewHeader) {
  for (const bool had_log : {true, false}) {
    RuvakFixture f;
    if (had_log) {
      WriteFile(
          f.LogFile(),
          LogBytes({Use("ANN", "EDIT", "12-01-26", "10:00:00", "10:05:00")}));
    }
    // The first Delete does the work. The other three keys reach the closing prompt, which takes
    // none of them, so it must still be standing at the end.
    PushKeys({Ext(kDelete), kEscKey, Ch('x'), Ext(kDelete)});
    f.Run(ReportStep::DeleteLogFile);
    EXPECT_EQ(ReadFile(f.LogFile()), NewHeader()) << had_log;
    EXPECT_EQ(f.Text(15, 1, 32), "     Deleting TALVEN.LOG...done.");
    EXPECT_EQ(f.Attr(15, 15), A(kTitle, kBackground));
    EXPECT_EQ(f.Attr(15, 28), A(kText, kBackground));
    EXPECT_EQ(f.Text(24, 18, 45), std::string(13, ' ') + "[RETURN] - CONTINUE" +
                                      std::string(13, ' '));
    EXPECT_EQ(f.Text(17, 1, 33), "     Press [RETURN] to continue. ");
    EXPECT_EQ(f.Attr(17, 12), A(kTitle, kBackground));
    EXPECT_EQ(f.st.screen.grid.cursor_col, 33);
    EXPECT_EQ(f.ErrorTones(), 3);  // [ESC], x and Delete after "done."
  }
}

TEST(RuvakDelete, ReturnAfterDoneGoesBackToTheMenu) {
  RuvakFixture f;
  PushKeys({Ext(kDelete), kRet});
  f.Run(ReportStep::DeleteLogFile);
  EXPECT_EQ(f.Text(3, 36, 9), "R U V A K");
}

TEST(RuvakDelete, AFailureIsShownAndNotCalledDone) {
  RuvakFixture f;
  f.st.settings.system_directory = "proc";  // nothing can be created there
  PushKeys({Ext(kDelete)});
  f.Run(ReportStep::DeleteLogFile);
  EXPECT_EQ(f.Text(15, 1, 34), "     Deleting TALVEN.LOG...failed.");
  EXPECT_EQ(f.Text(17, 1, 25), "     The old log is kept.");
  EXPECT_NE(f.Text(18, 1, 80).find("TALVEN.LOG"), std::string::npos);
  EXPECT_EQ(f.Text(20, 1, 33), "     Press [RETURN] to continue. ");
}

// At a system directory as long as the settings allow, the message loses
// the middle of the path, not the reason.
TEST(RuvakDelete, TheReasonStaysInSightAtALongSystemDirectory) {
  RuvakFixture f;
  const std::string long_dir = f.dir.File("a-system-directory-of-fifty");
  // A directory bearing the log's own name makes the failure certain and supplies the reason
  // checked below.
  std::filesystem::create_directories(long_dir + "/TALVEN.LOG");
  // substr(1) drops the leading slash, because the setting holds its path without one, like "proc"
  // in the test above.
  f.st.settings.system_directory = long_dir.substr(1);
  PushKeys({Ext(kDelete)});
  f.Run(ReportStep::DeleteLogFile);
  EXPECT_EQ(f.Text(15, 1, 34), "     Deleting TALVEN.LOG...failed.");
  const std::string shown = shared::TrimRight(f.Text(18, 1, 80));
  EXPECT_EQ(shown.rfind("     cannot ", 0), 0u) << shown;
  EXPECT_NE(shown.find("..."), std::string::npos) << shown;
  // The reason with its colon and blank is 16 characters long; the row had to lose its padding
  // first for them to come last.
  EXPECT_EQ(shown.substr(shown.size() - 16), ": Is a directory") << shown;
}

}  // namespace
}  // namespace ruvak_test
