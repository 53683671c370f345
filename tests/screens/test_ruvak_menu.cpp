// The report program's start-up and main menu: the banner without a
// hand-over, the menu's layout, bar and keys, and the hand-over to setup.
#include <gtest/gtest.h>
#include <pthread.h>

#include "shared/hand_over.h"
#include "tests/screens/ruvak_fixture.h"

namespace ruvak_test {
namespace {

// The row the bar stands on (bar colours at column 31), or 0.
int BarRow(const RuvakFixture& f) {
  // The items stand on rows 12, 14 and 16. The result 0 equals none of them, so a picture without
  // a bar fails the comparison in the tests.
  for (int row : {12, 14, 16}) {
    if (f.Attr(row, 31) == A(kBarFg, kBarBg)) return row;
  }
  return 0;
}

TEST(RuvakStart, BannerWithoutHandOver) {
  platform::script::Reset();
  testing_support::TempDir dir;
  // nullopt means that no block was handed over at all, which is how a start by hand looks to the
  // program.
  platform::script::SetHandOverBytes(std::nullopt);
  testing::internal::CaptureStdout();
  const int status = ruvak::RunReportProgram();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out,
            "\nTalven RUVAK Program Version 1.0\n"
            "Please start this program from the setup program SETUP.EXE.\n");
  EXPECT_EQ(platform::script::Record(), std::vector<std::string>{"bell"});
  // Nothing was shown full-screen and no settings file was needed.
  EXPECT_EQ(platform::script::PresentCount(), 0);
}

TEST(RuvakStart, EscHandsTheBlockOnToSetup) {
  platform::script::Reset();
  testing_support::TempDir dir;
  testing_support::WriteFile(
      dir.File("TALVEN.SET"),
      shared::EncodeSettings(MakeSettings(dir.SystemDirectory())));
  shared::HandOver block;
  block.launch_drive = "D";
  block.launch_directory = "APPS";
  block.launch_command = "EDIT";
  block.system_drive = "C";
  block.system_directory = dir.SystemDirectory();
  block.user.user_name = "MARY";
  block.user.password = "secret";
  block.user.access_number = 7;
  block.user.pending_access_number = -3;
  platform::script::SetHandOverBytes(shared::EncodeHandOver(block));
  platform::script::PushChar(27);
  EXPECT_THROW(ruvak::RunReportProgram(), platform::script::ProgramEnd);
  EXPECT_EQ(platform::script::Record().back(), "chain SETUP.EXE");
  EXPECT_EQ(shared::DecodeHandOver(platform::script::ChainedBlock()), block);
  EXPECT_NE(platform::script::RowText(3).find("R U V A K"), std::string::npos);
}

TEST(RuvakMenu, Layout) {
  RuvakFixture f;
  f.Run(ReportStep::ShowReportMenu);
  EXPECT_EQ(f.Text(3, 36, 9), "R U V A K");
  EXPECT_EQ(f.Attr(3, 36), A(kTitle, kBackground));
  EXPECT_EQ(f.Text(24, 30, 21), "[ESC] - EXIT TO SETUP");
  EXPECT_EQ(f.Attr(24, 30), A(kTitle, kBackground));
  EXPECT_EQ(f.Text(12, 29, 15), "A) Print Report");
  EXPECT_EQ(f.Text(14, 29, 18), "B) Delete Log File");
  EXPECT_EQ(f.Text(16, 29, 24), "C) Printer Configuration");
  // The bar covers the blank after ")" to one column after the text.
  EXPECT_EQ(f.Attr(12, 30), A(kText, kBackground));
  for (int col = 31; col <= 44; ++col)
    EXPECT_EQ(f.Attr(12, col), A(kBarFg, kBarBg)) << col;
  EXPECT_NE(f.Attr(12, 45), A(kBarFg, kBarBg));
  EXPECT_EQ(f.Attr(14, 31), A(kText, kBackground));
  EXPECT_FALSE(f.st.screen.grid.cursor_visible);
  EXPECT_EQ(f.Clicks(), 1);
}

TEST(RuvakMenu, BarKeys) {
  struct Case {
    std::vector<platform::Key> keys;
    int row;
  };
  const Case cases[] = {
      {{Ext(kUp)}, 16},
      {{Ext(kLeft)}, 16},
      {{Ext(kDown)}, 14},
      {{Ext(kRight)}, 14},
      {{Ext(kEnd), Ext(kDown)}, 12},
      {{Ext(kEnd), Ext(kHome)}, 12},
      {{Ext(kDown), Ext(kDown), Ext(kUp)}, 14},
  };
  for (const Case& c : cases) {
    RuvakFixture f;
    PushKeys(c.keys);
    f.Run(ReportStep::ShowReportMenu);
    EXPECT_EQ(BarRow(f), c.row) << c.keys.size();
    // Only the row under the bar carries the bar colours.
    for (int row : {12, 14, 16}) {
      if (row != c.row) EXPECT_EQ(f.Attr(row, 31), A(kText, kBackground));
    }
    EXPECT_EQ(f.Clicks(), 1 + static_cast<int>(c.keys.size()));
  }
}

TEST(RuvakMenu, RefusedKeysSoundAndChangeNothing) {
  RuvakFixture f;
  // The last is a typed character without a PC code.
  PushKeys({Ch('d'), Ch('D'), Ch('1'), Ext(kF1), Ext(kDelete), Ext(kF5), Ch(5),
            Ext(platform::scan::kNoPcCode)});
  f.Run(ReportStep::ShowReportMenu);
  EXPECT_EQ(f.ErrorTones(), 8);
  EXPECT_EQ(BarRow(f), 12);
  EXPECT_EQ(f.Text(3, 36, 9), "R U V A K");
}

TEST(RuvakMenu, LettersChooseAndTheLastChoiceIsKept) {
  RuvakFixture f;
  // b opens the delete screen; [ESC] there comes back with the bar on B.
  PushKeys({Ch('b'), Ch(27)});
  f.Run(ReportStep::ShowReportMenu);
  EXPECT_EQ(BarRow(f), 14);
  EXPECT_EQ(f.st.last_choice, 'B');
  // c opens the printer configuration.
  PushKeys({Ch('c')});
  f.Run(ReportStep::ShowReportMenu);
  EXPECT_EQ(f.Text(3, 20, 41), "P R I N T E R   C O N F I G U R A T I O N");
}

TEST(RuvakMenu, OutputFileNameIsResetOnEveryShowing) {
  RuvakFixture f;
  f.st.request.output_file = "OTHER.TXT";
  f.Run(ReportStep::ShowReportMenu);
  EXPECT_EQ(f.st.request.output_file, "REPORT.TXT");
}

TEST(RuvakMenu, ClickOffErrorToneOn) {
  RuvakFixture f;
  f.st.settings.key_click = 0;
  PushKeys({Ext(kDown), Ext(kDown), Ch('x')});
  f.Run(ReportStep::ShowReportMenu);
  EXPECT_EQ(f.Clicks(), 0);
  EXPECT_EQ(f.ErrorTones(), 1);
  EXPECT_EQ(BarRow(f), 16);
}

}  // namespace
}  // namespace ruvak_test

namespace ruvak_test {
namespace {

// Carries the fixture through the single pointer a thread may be given. It lives on the test's
// stack, which is sound because the test joins the thread before it leaves.
struct Rounds {
  RuvakFixture* f;
};

void* RunRounds(void* arg) {
  static_cast<Rounds*>(arg)->f->Run(ruvak::ReportStep::ShowReportMenu);
  return nullptr;
}

TEST(RuvakMenu, ScreensReturnToTheLoopInsteadOfNesting) {
  // A thousand rounds through every screen, a report run included, on a
  // small stack: screens that called each other would overflow it.
  RuvakFixture f;
  testing_support::WriteFile(
      f.LogFile(),
      LogBytes({Use("ANN", "EDIT", "12-01-26", "10:00:00", "10:05:00")}));
  for (int i = 0; i < 1000; ++i) {
    PushKeys({Ch('a'), Ch(27), Ch('b'), Ch(27), Ch('c'), Ch(27), Ch('n')});
    PushKeys({Ch('a'), Ch(5)});
    platform::script::PushWait(1);
    PushKeys({Ch(13)});
  }
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 256 * 1024);
  pthread_t thread;
  Rounds rounds{&f};
  ASSERT_EQ(pthread_create(&thread, &attr, RunRounds, &rounds), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_EQ(platform::script::PendingEvents(), 0u);
  EXPECT_EQ(f.Text(3, 36, 9), "R U V A K");
  EXPECT_EQ(f.st.max_depth, 1);
}

}  // namespace
}  // namespace ruvak_test
