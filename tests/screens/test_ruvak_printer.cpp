// Printer Configuration: the port list for 0, 1 and 2+2 ports, the lines
// field and its limits, the save question and the TALVEN.PIF line they
// leave, the clicks and tones of its keys.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/screens/ruvak_fixture.h"

namespace ruvak_test {
namespace {

std::string Pif(const RuvakFixture& f) {
  return ReadFile(f.dir.File("TALVEN.PIF"));
}

TEST(RuvakPrinter, NoPorts) {
  RuvakFixture f;
  platform::script::SetEquipment({640, 0, 0, 0});
  // The lines field stays active: Up, Down and [RETURN] come straight back.
  PushKeys({Ext(kUp), Ext(kDown), kRet});
  for (int i = 0; i < 6; ++i) PushKeys({Ext(kRight)});
  f.Run(ReportStep::ConfigurePrinter);
  EXPECT_EQ(Pif(f), "(none), 66 \r\n");  // written at once on entry
  EXPECT_EQ(f.Text(3, 20, 41), "P R I N T E R   C O N F I G U R A T I O N");
  EXPECT_EQ(f.Text(24, 32, 17), "[ESC] - SAVE/EXIT");
  EXPECT_EQ(f.Text(13, 32, 13), "Printer port:");
  EXPECT_EQ(f.Text(13, 46, 6), "(none)");
  EXPECT_EQ(f.Attr(13, 46), A(kTitle, kBackground));
  EXPECT_EQ(f.Text(15, 30, 15), "Lines per page:");
  EXPECT_EQ(f.Text(15, 46, 3), " 72");
  EXPECT_EQ(f.Attr(15, 46), A(kBarFg, kBarBg));
}

TEST(RuvakPrinter, NoPortsSavesWhatWasWrittenOnEntry) {
  RuvakFixture f;
  platform::script::SetEquipment({640, 0, 0, 0});
  for (int i = 0; i < 6; ++i) PushKeys({Ext(kRight)});
  PushKeys({kEscKey, kEscKey, Ch('y')});
  f.Run(ReportStep::ConfigurePrinter);
  EXPECT_EQ(Pif(f), "(none), 66 \r\n");  // whatever the screen showed
  EXPECT_EQ(f.ErrorTones(), 1);          // [ESC] at the question
}

TEST(RuvakPrinter, OneParallelPortAnswerNoGoesBackToTheMenu) {
  RuvakFixture f;
  platform::script::SetEquipment({640, 1, 0, 0});
  PushKeys({Ext(kEnd), Ext(kDown), Ext(kRight), kEscKey, Ch('n')});
  f.Run(ReportStep::ConfigurePrinter);
  EXPECT_EQ(Pif(f), "LPT1, 66 \r\n");
  EXPECT_EQ(f.Text(3, 36, 9), "R U V A K");
}

TEST(RuvakPrinter, OneParallelPort) {
  RuvakFixture f;
  platform::script::SetEquipment({640, 1, 0, 0});
  f.Run(ReportStep::ConfigurePrinter);
  EXPECT_EQ(f.Text(13, 31, 13), "Printer port:");  // x = 29
  EXPECT_EQ(f.Text(13, 45, 6), " LPT1 ");
  EXPECT_EQ(f.Attr(13, 45), A(kBarFg + 16, kBarBg));
  EXPECT_EQ(f.Text(15, 29, 15), "Lines per page:");
  EXPECT_EQ(f.Text(15, 45, 3), " 66");
  EXPECT_EQ(f.Attr(15, 45), A(kText, kBackground));
  EXPECT_FALSE(f.st.screen.grid.cursor_visible);
}

TEST(RuvakPrinter, TwoParallelAndTwoSerialPorts) {
  RuvakFixture f;
  platform::script::SetEquipment({640, 2, 2, 0});
  WriteFile(f.dir.File("TALVEN.PIF"), "LPT2, 60 \r\n");
  f.Run(ReportStep::ConfigurePrinter);
  EXPECT_EQ(f.Text(13, 22, 13), "Printer port:");
  EXPECT_EQ(f.Text(13, 36, 24), " LPT1  LPT2  COM1  COM2 ");
  EXPECT_EQ(f.Attr(13, 36), A(kText, kBackground));
  for (int col = 42; col <= 47; ++col)
    EXPECT_EQ(f.Attr(13, col), A(kBarFg + 16, kBarBg));
  EXPECT_EQ(f.Attr(13, 48), A(kText, kBackground));
  EXPECT_EQ(f.Text(15, 20, 15), "Lines per page:");
  EXPECT_EQ(f.Text(15, 36, 3), " 60");
}

TEST(RuvakPrinter, PortKeysAndSaving) {
  struct Case {
    std::string file;
    platform::Equipment eq;
    std::vector<Key> keys;  // before [ESC] and y
    std::string saved;
  };
  const Case cases[] = {
      {"COM2, 66 \r\n", {640, 1, 1, 0}, {}, "LPT1, 66 \r\n"},  // unknown port
      {"COM2, 66 \r\n", {640, 2, 2, 0}, {}, "COM2, 66 \r\n"},
      {"COM2, 66 \r\n",
       {640, 2, 2, 0},
       {Ext(kRight)},
       "LPT1, 66 \r\n"},  // wraps
      {"LPT1, 66 \r\n", {640, 2, 2, 0}, {Ext(kLeft)}, "COM2, 66 \r\n"},
      {"LPT1, 66 \r\n",
       {640, 2, 2, 0},
       {Ch(' '), Ch(' '), kRet, Ext(kRight)},
       "COM1, 67 \r\n"},
      {"LPT2, 66 \r\n",
       {640, 2, 2, 0},
       {Ext(kHome), Ext(kDown), Ext(kEnd)},
       "LPT1, 999 \r\n"},
      {"LPT1, 20 \r\n",
       {640, 1, 0, 0},
       {kRet, Ext(kHome), Ext(kUp), Ext(kDown), Ext(kLeft)},
       "LPT1, 13 \r\n"},
      {"LPT1, 5 \r\n",
       {640, 1, 0, 0},
       {kRet, Ext(kLeft)},
       "LPT1, 4 \r\n"},  // limits act at 12 only
  };
  for (const Case& c : cases) {
    RuvakFixture f;
    platform::script::SetEquipment(c.eq);
    WriteFile(f.dir.File("TALVEN.PIF"), c.file);
    PushKeys(c.keys);
    PushKeys({kEscKey, Ch('Y')});
    f.Run(ReportStep::ConfigurePrinter);
    EXPECT_EQ(Pif(f), c.saved) << c.file << " +" << c.keys.size();
  }
}

TEST(RuvakPrinter, LinesStopAt13) {
  RuvakFixture f;
  platform::script::SetEquipment({640, 1, 0, 0});
  WriteFile(f.dir.File("TALVEN.PIF"), "LPT1, 13 \r\n");
  PushKeys({kRet, Ext(kLeft), Ext(kLeft)});
  f.Run(ReportStep::ConfigurePrinter);
  EXPECT_EQ(f.Text(15, 45, 3), " 13");
  EXPECT_EQ(f.ErrorTones(), 2);
}

TEST(RuvakPrinter, LinesStopAt999) {
  RuvakFixture f;
  platform::script::SetEquipment({640, 1, 0, 0});
  WriteFile(f.dir.File("TALVEN.PIF"), "LPT1, 998 \r\n");
  PushKeys({kRet, Ext(kRight), Ext(kRight), Ch(' '), Ch('x')});
  f.Run(ReportStep::ConfigurePrinter);
  EXPECT_EQ(f.Text(15, 45, 3), "999");
  EXPECT_EQ(f.ErrorTones(), 3);
}

TEST(RuvakPrinter, SaveQuestionTakesOnlyYesOrNo) {
  RuvakFixture f;
  platform::script::SetEquipment({640, 1, 0, 0});
  PushKeys({kEscKey, kEscKey, Ch('x'), kRet, Ch('n')});
  f.Run(ReportStep::ConfigurePrinter);
  EXPECT_EQ(f.ErrorTones(), 3);
  EXPECT_EQ(f.Text(3, 36, 9), "R U V A K");
}

TEST(RuvakPrinter, SaveQuestionLine) {
  RuvakFixture f;
  platform::script::SetEquipment({640, 1, 0, 0});
  PushKeys({kEscKey});
  f.Run(ReportStep::ConfigurePrinter);
  EXPECT_EQ(f.Text(24, 2, 78),
            std::string(31, ' ') + "SAVE (Y/N)? " + std::string(35, ' '));
  EXPECT_TRUE(f.st.screen.grid.cursor_visible);
  EXPECT_EQ(f.st.screen.grid.cursor_col, 45);
}

TEST(RuvakPrinter, DamagedFileShowsAMessageAndTheDefaults) {
  RuvakFixture f;
  platform::script::SetEquipment({640, 0, 1, 0});
  WriteFile(f.dir.File("TALVEN.PIF"), "garbage\r\n");
  f.Run(ReportStep::ConfigurePrinter);
  EXPECT_NE(f.Row(19).find("TALVEN.PIF is damaged"), std::string::npos);
  EXPECT_EQ(f.Text(13, 45, 6), " COM1 ");
  EXPECT_EQ(f.Text(15, 45, 3), " 66");
  EXPECT_EQ(Pif(f), "garbage\r\n");  // kept until the user saves
}

// A file that is there but cannot be read is reported and left as it is;
// the defaults are shown.
TEST(RuvakPrinter, UnreadableFileIsReportedAndNeverReplaced) {
  for (const char* kind : {"directory", "fifo"}) {
    RuvakFixture f;
    platform::script::SetEquipment({640, 1, 0, 0});
    const std::string pif = f.dir.File("TALVEN.PIF");
    if (std::string(kind) == "directory") {
      std::filesystem::create_directory(pif);
    } else {
      ASSERT_EQ(mkfifo(pif.c_str(), 0600), 0);
    }
    f.Run(ReportStep::ConfigurePrinter);
    EXPECT_NE(f.Row(19).find("TALVEN.PIF cannot be read"), std::string::npos)
        << kind << ": " << f.Row(19);
    EXPECT_EQ(f.Text(13, 45, 6), " LPT1 ") << kind;
    const auto type = std::filesystem::symlink_status(pif).type();
    EXPECT_EQ(type, std::string(kind) == "directory"
                        ? std::filesystem::file_type::directory
                        : std::filesystem::file_type::fifo)
        << kind;
  }
}

TEST(RuvakPrinter, UnwritableFileIsReported) {
  RuvakFixture f;
  platform::script::SetEquipment({640, 1, 0, 0});
  f.st.settings.system_directory = "proc";
  PushKeys({kEscKey, Ch('y')});
  f.Run(ReportStep::ConfigurePrinter);
  EXPECT_NE(f.Row(19).find("cannot be written"), std::string::npos);
  EXPECT_NE(f.Row(21).find("Press [RETURN] to continue."), std::string::npos);
}

// Clicks follow every key the configuration handles, error tones every key
// it refuses.
TEST(RuvakPrinter, ClicksFollowEveryHandledKeyAndTonesEveryRefusal) {
  RuvakFixture f;
  platform::script::SetEquipment({640, 2, 0, 0});
  // Port field: entry click, "x" refused silently, Right clicks; [RETURN]
  // goes to the lines field (click); "x" refused, Home clicks; Left at 13
  // sounds the error tone without a redraw; [ESC] and the refused "q" at
  // the save question; "n" back to the menu (click).
  PushKeys({Ch('x'), Ext(kRight), kRet, Ch('x'), Ext(kHome), Ext(kLeft),
            kEscKey, Ch('q'), Ch('n')});
  f.Run(ReportStep::ConfigurePrinter);
  EXPECT_EQ(f.Clicks(), 5);
  EXPECT_EQ(f.ErrorTones(), 4);
}

}  // namespace
}  // namespace ruvak_test
