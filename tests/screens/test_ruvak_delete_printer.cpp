// Delete Log File and Printer Configuration: the warning and the new log,
// the port list for 0, 1 and 2+2 ports, the lines field and its limits, the
// save question and the TALVEN.PIF line they leave.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>


#include "tests/screens/ruvak_fixture.h"

namespace ruvak_test {
namespace {

using platform::Key;
using platform::scan::kDelete;
using platform::scan::kDown;
using platform::scan::kEnd;
using platform::scan::kHome;
using platform::scan::kLeft;
using platform::scan::kRight;
using platform::scan::kUp;
using ruvak::ReportStep;
using testing_support::ReadFile;
using testing_support::WriteFile;

// Checks two screens, log deletion and printer setup, by queuing keys, running one step and
// reading back the screen grid, the tones and the files left behind. The printer tests first set
// the machine's ports and often seed TALVEN.PIF, since both decide what the screen offers at the
// start. Keys have to be queued before Run, which ends when they run out and leaves the last
// waiting screen to inspect. Where a test needs a second scenario it makes a second fixture and
// sets the ports again, and tones are counted per fixture.
const Key kRet = Ch(13), kEscKey = Ch(27);

// Gives the exact bytes of an empty log: fields of 20, 32, 8, 8 and 8 characters, 76 in all. The
// date is fixed text, so the tests depend on the clock that the fixture's run sees being 12-05-26.
std::string NewHeader() {
  return shared::Field("", 20) + shared::Field("TALVEN", 32) + "12-05-26" +
         shared::Field("2", 8) + shared::Field("", 8);
}

TEST(RuvakDelete, WarningScreen) {
  RuvakFixture f;
  f.Run(ReportStep::DeleteLog);
  EXPECT_EQ(f.Text(3, 26, 29), "D E L E T E   L O G   F I L E");
  EXPECT_EQ(f.Text(24, 18, 45), "[ESC] - ABORT/EXIT    [DEL] - DELETE LOG FILE");
  EXPECT_EQ(f.Text(7, 1, 13), "     WARNING:");
  EXPECT_EQ(f.Attr(7, 6), A(kTitle, kBackground));
  EXPECT_EQ(f.Text(7, 14, 20), " This will delete AL");
  EXPECT_EQ(f.Attr(7, 14), A(kText, kBackground));
  EXPECT_EQ(f.Text(9, 45, 7), " [ESC] ");
  EXPECT_EQ(f.Attr(9, 46), A(kTitle, kBackground));
  EXPECT_EQ(f.Text(9, 52, 20), "now.  Note that this");
  EXPECT_EQ(f.Text(10, 15, 10), "process is");
  EXPECT_EQ(f.Text(11, 2, 78), std::string(78, ' '));
  EXPECT_EQ(f.Text(13, 1, 56), "     Press [DEL] to delete log file, or [ESC] to abort. ");
  EXPECT_EQ(f.Attr(13, 12), A(kTitle, kBackground));
  EXPECT_EQ(f.Attr(13, 41), A(kTitle, kBackground));
  EXPECT_EQ(f.Attr(13, 46), A(kText, kBackground));
  EXPECT_TRUE(f.st.screen.grid.cursor_visible);
  EXPECT_EQ(f.st.screen.grid.cursor_row, 13);
  EXPECT_EQ(f.st.screen.grid.cursor_col, 56);
}

TEST(RuvakDelete, EscLeavesTheLogUntouched) {
  RuvakFixture f;
  const std::string log = LogBytes({Use("ANN", "EDIT", "12-01-26", "10:00:00", "10:05:00")});
  WriteFile(f.LogFile(), log);
  // The letter, the arrow and [RETURN] are each refused with a tone, which makes the three counted
  // below; [ESC] leaves silently for the menu.
  PushKeys({Ch('x'), Ext(kUp), Ch(13), kEscKey});
  f.Run(ReportStep::DeleteLog);
  EXPECT_EQ(ReadFile(f.LogFile()), log);
  EXPECT_EQ(f.ErrorTones(), 3);
  EXPECT_EQ(f.Text(3, 36, 9), "R U V A K");
}

TEST(RuvakDelete, DeleteMakesANewHeader) {
  // Runs once with a used log and once with none, because deletion must end in the same header
  // either way.
  for (const bool had_log : {true, false}) {
    RuvakFixture f;
    if (had_log) {
      WriteFile(f.LogFile(),
                LogBytes({Use("ANN", "EDIT", "12-01-26", "10:00:00", "10:05:00")}));
    }
    PushKeys({Ext(kDelete), kEscKey, Ch('x'), Ext(kDelete)});
    f.Run(ReportStep::DeleteLog);
    EXPECT_EQ(ReadFile(f.LogFile()), NewHeader()) << had_log;
    EXPECT_EQ(f.Text(15, 1, 32), "     Deleting TALVEN.LOG...done.");
    EXPECT_EQ(f.Attr(15, 15), A(kTitle, kBackground));
    EXPECT_EQ(f.Attr(15, 28), A(kText, kBackground));
    // 13 blanks, 19 characters and 13 blanks make 45, the width of the warning's key line, so any
    // remainder of that longer text would show up here.
    EXPECT_EQ(f.Text(24, 18, 45),
              std::string(13, ' ') + "[RETURN] - CONTINUE" + std::string(13, ' '));
    EXPECT_EQ(f.Text(17, 1, 33), "     Press [RETURN] to continue. ");
    EXPECT_EQ(f.Attr(17, 12), A(kTitle, kBackground));
    EXPECT_EQ(f.st.screen.grid.cursor_col, 33);
    EXPECT_EQ(f.ErrorTones(), 3);  // [ESC], x and Delete after "done."
  }
}

TEST(RuvakDelete, ReturnAfterDoneGoesBackToTheMenu) {
  RuvakFixture f;
  PushKeys({Ext(kDelete), kRet});
  f.Run(ReportStep::DeleteLog);
  EXPECT_EQ(f.Text(3, 36, 9), "R U V A K");
}

TEST(RuvakDelete, AFailureIsShownAndNotCalledDone) {
  RuvakFixture f;
  // Even an account with full rights cannot create files there, so the failure does not depend on
  // who runs the tests, as permission bits would.
  f.st.settings.system_directory = "proc";  // nothing can be created there
  PushKeys({Ext(kDelete)});
  f.Run(ReportStep::DeleteLog);
  EXPECT_EQ(f.Text(15, 1, 34), "     Deleting TALVEN.LOG...failed.");
  EXPECT_EQ(f.Text(17, 1, 25), "     The old log is kept.");
  EXPECT_NE(f.Text(18, 1, 80).find("TALVEN.LOG"), std::string::npos);
  EXPECT_EQ(f.Text(20, 1, 33), "     Press [RETURN] to continue. ");
}

// ---- Printer configuration -------------------------------------------------

std::string Pif(const RuvakFixture& f) { return ReadFile(f.dir.File("TALVEN.PIF")); }

TEST(RuvakPrinter, NoPorts) {
  RuvakFixture f;
  // The second number is the count of parallel ports and the third that of serial ports; both are
  // zero here.
  platform::script::SetEquipment({640, 0, 0, 0});
  // The lines field stays active: Up, Down and [RETURN] come straight back.
  PushKeys({Ext(kUp), Ext(kDown), kRet});
  // Each Right adds one line, so 66 becomes 72 on the screen, while the file checked below keeps
  // the 66 written on entry.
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

  RuvakFixture g;
  platform::script::SetEquipment({640, 0, 0, 0});
  for (int i = 0; i < 6; ++i) PushKeys({Ext(kRight)});
  // The first [ESC] opens the save question, the second is refused there with a tone, and y
  // answers it.
  PushKeys({kEscKey, kEscKey, Ch('y')});
  g.Run(ReportStep::ConfigurePrinter);
  EXPECT_EQ(Pif(g), "(none), 66 \r\n");  // whatever the screen showed
  EXPECT_EQ(g.ErrorTones(), 1);            // [ESC] at the question
}

TEST(RuvakPrinter, OneParallelPort) {
  RuvakFixture f;
  platform::script::SetEquipment({640, 1, 0, 0});
  // With a single port End has nowhere to go. Down enters the lines field, Right makes it 67, and
  // n drops that change, so the file holds the defaults although none was seeded.
  PushKeys({Ext(kEnd), Ext(kDown), Ext(kRight), kEscKey, Ch('n')});
  f.Run(ReportStep::ConfigurePrinter);
  EXPECT_EQ(Pif(f), "LPT1, 66 \r\n");
  EXPECT_EQ(f.Text(3, 36, 9), "R U V A K");

  RuvakFixture g;
  platform::script::SetEquipment({640, 1, 0, 0});
  g.Run(ReportStep::ConfigurePrinter);
  EXPECT_EQ(g.Text(13, 31, 13), "Printer port:");  // x = 29
  EXPECT_EQ(g.Text(13, 45, 6), " LPT1 ");
  // Adding 16 to the bar's foreground marks the item being edited. The lines field below is in
  // plain text colours because the port list has the focus.
  EXPECT_EQ(g.Attr(13, 45), A(kBarFg + 16, kBarBg));
  EXPECT_EQ(g.Text(15, 29, 15), "Lines per page:");
  EXPECT_EQ(g.Text(15, 45, 3), " 66");
  EXPECT_EQ(g.Attr(15, 45), A(kText, kBackground));
  EXPECT_FALSE(g.st.screen.grid.cursor_visible);
}

TEST(RuvakPrinter, TwoParallelAndTwoSerialPorts) {
  RuvakFixture f;
  platform::script::SetEquipment({640, 2, 2, 0});
  WriteFile(f.dir.File("TALVEN.PIF"), "LPT2, 60 \r\n");
  f.Run(ReportStep::ConfigurePrinter);
  // The block is centred: four ports of 6 cells take 24 columns against 6 for one port, and half
  // of the extra 18 moves everything 9 to the left, so 31 becomes 22, 45 becomes 36 and 29 becomes
  // 20.
  EXPECT_EQ(f.Text(13, 22, 13), "Printer port:");
  EXPECT_EQ(f.Text(13, 36, 24), " LPT1  LPT2  COM1  COM2 ");
  EXPECT_EQ(f.Attr(13, 36), A(kText, kBackground));
  // The list starts at column 36 with 6 cells a port, so LPT2, read from the file, covers 42 to
  // 47.
  for (int col = 42; col <= 47; ++col) EXPECT_EQ(f.Attr(13, col), A(kBarFg + 16, kBarBg));
  EXPECT_EQ(f.Attr(13, 48), A(kText, kBackground));
  EXPECT_EQ(f.Text(15, 20, 15), "Lines per page:");
  EXPECT_EQ(f.Text(15, 36, 3), " 60");
}

TEST(RuvakPrinter, PortKeysAndSaving) {
  // One row seeds the file, sets the ports, plays the keys and names the whole file expected after
  // saving.
  struct Case {
    std::string file;
    platform::Equipment eq;
    std::vector<Key> keys;  // before [ESC] and y
    std::string saved;
  };
  // In the fifth row two spaces step from LPT1 over LPT2 to COM1, [RETURN] enters the lines field
  // and Right gives 67. In the seventh, Home drops 20 to 13, Up and Down go to the port list and
  // back, and Left is refused at 13.
  const Case cases[] = {
      {"COM2, 66 \r\n", {640, 1, 1, 0}, {}, "LPT1, 66 \r\n"},  // unknown port
      {"COM2, 66 \r\n", {640, 2, 2, 0}, {}, "COM2, 66 \r\n"},
      {"COM2, 66 \r\n", {640, 2, 2, 0}, {Ext(kRight)}, "LPT1, 66 \r\n"},  // wraps
      {"LPT1, 66 \r\n", {640, 2, 2, 0}, {Ext(kLeft)}, "COM2, 66 \r\n"},
      {"LPT1, 66 \r\n", {640, 2, 2, 0}, {Ch(' '), Ch(' '), kRet, Ext(kRight)}, "COM1, 67 \r\n"},
      {"LPT2, 66 \r\n", {640, 2, 2, 0}, {Ext(kHome), Ext(kDown), Ext(kEnd)}, "LPT1, 999 \r\n"},
      {"LPT1, 20 \r\n", {640, 1, 0, 0}, {kRet, Ext(kHome), Ext(kUp), Ext(kDown), Ext(kLeft)}, "LPT1, 13 \r\n"},
      {"LPT1, 5 \r\n", {640, 1, 0, 0}, {kRet, Ext(kLeft)}, "LPT1, 4 \r\n"},  // limits act at 12 only
  };
  for (const Case& c : cases) {
    RuvakFixture f;
    platform::script::SetEquipment(c.eq);
    WriteFile(f.dir.File("TALVEN.PIF"), c.file);
    PushKeys(c.keys);
    // The capital letter is deliberate cover: other tests answer with a small y, and both must
    // save.
    PushKeys({kEscKey, Ch('Y')});
    f.Run(ReportStep::ConfigurePrinter);
    EXPECT_EQ(Pif(f), c.saved) << c.file << " +" << c.keys.size();
  }
}

TEST(RuvakPrinter, LinesLimits) {
  RuvakFixture f;
  platform::script::SetEquipment({640, 1, 0, 0});
  WriteFile(f.dir.File("TALVEN.PIF"), "LPT1, 13 \r\n");
  // [RETURN] moves from the port list to the lines field; both Lefts are then refused at 13, one
  // tone each.
  PushKeys({kRet, Ext(kLeft), Ext(kLeft)});
  f.Run(ReportStep::ConfigurePrinter);
  EXPECT_EQ(f.Text(15, 45, 3), " 13");
  EXPECT_EQ(f.ErrorTones(), 2);

  RuvakFixture g;
  platform::script::SetEquipment({640, 1, 0, 0});
  WriteFile(g.dir.File("TALVEN.PIF"), "LPT1, 998 \r\n");
  // The first Right reaches 999. The second Right, the space and x leave it there and sound the
  // three tones.
  PushKeys({kRet, Ext(kRight), Ext(kRight), Ch(' '), Ch('x')});
  g.Run(ReportStep::ConfigurePrinter);
  EXPECT_EQ(g.Text(15, 45, 3), "999");
  EXPECT_EQ(g.ErrorTones(), 3);
}

TEST(RuvakPrinter, SaveQuestionTakesOnlyYesOrNo) {
  RuvakFixture f;
  platform::script::SetEquipment({640, 1, 0, 0});
  // The first [ESC] asks the question; the next three keys are refused and n leaves for the menu.
  PushKeys({kEscKey, kEscKey, Ch('x'), kRet, Ch('n')});
  f.Run(ReportStep::ConfigurePrinter);
  EXPECT_EQ(f.ErrorTones(), 3);
  EXPECT_EQ(f.Text(3, 36, 9), "R U V A K");

  RuvakFixture g;
  platform::script::SetEquipment({640, 1, 0, 0});
  PushKeys({kEscKey});
  g.Run(ReportStep::ConfigurePrinter);
  // The row's 78 columns from 2 to 79 are 31 blanks, 12 characters of question and 35 blanks. The
  // question thus covers 33 to 44, and the cursor stands right after it at 45.
  EXPECT_EQ(g.Text(24, 2, 78),
            std::string(31, ' ') + "SAVE (Y/N)? " + std::string(35, ' '));
  EXPECT_TRUE(g.st.screen.grid.cursor_visible);
  EXPECT_EQ(g.st.screen.grid.cursor_col, 45);
}

TEST(RuvakPrinter, DamagedFileShowsAMessageAndTheDefaults) {
  RuvakFixture f;
  // One serial port and no parallel one make COM1 the default, which shows that the fallback is
  // the first port present and not always LPT1.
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
      // A plain blocking open of a FIFO for reading waits for a writer, so a screen that opened
      // the file that way would hang this test. ASSERT stops here if the FIFO cannot be made,
      // since the checks below would then mean nothing.
      ASSERT_EQ(mkfifo(pif.c_str(), 0600), 0);
    }
    f.Run(ReportStep::ConfigurePrinter);
    EXPECT_NE(f.Row(19).find("TALVEN.PIF cannot be read"), std::string::npos)
        << kind << ": " << f.Row(19);
    EXPECT_EQ(f.Text(13, 45, 6), " LPT1 ") << kind;
    // The type is read without opening the file; an unchanged type proves that no defaults were
    // written in its place.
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

}  // namespace
}  // namespace ruvak_test
