// Expected screens of the main screens of the menu shell and the report
// program, compared cell by cell: glyphs, attributes and the cursor. Each
// expected screen was checked by hand against the layout when it was first
// written; the comment above each test names the facts checked.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/script.h"
#include "setup/commands.h"
#include "setup/hub.h"
#include "shared/settings.h"
#include "tests/screens/golden_support.h"
#include "tests/screens/ruvak_fixture.h"
#include "tests/screens/shell_fixture.h"

namespace {

namespace script = platform::script;
using platform::scan::kDown;
using platform::scan::kF5;
using platform::scan::kRight;
using ruvak::ReportStep;
using ruvak_test::Ch;
using ruvak_test::Ext;
using ruvak_test::PushKeys;
using ruvak_test::RuvakFixture;
using ruvak_test::Use;

// ---- Menu shell ----
// Colours of the shell's fixture: title 1E, text 1F, frame 1B, bar 30.

class GoldenShell : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    script::SetNow({2026, 9, 30, 13, 5, 9});
  }
  shell_test::Run RunWith(const shell_test::Installation& installation) {
    shell_test::Write(dir, installation);
    return shell_test::RunShell();
  }
  // A main menu of count entries of varied lengths, all visible to ALICE.
  std::vector<shared::MainMenuRecord> Entries(int count) {
    static const char* const kTitles[] = {"Word Processing",
                                          "Spreadsheets",
                                          "Accounts Payable",
                                          "Accounts Receivable",
                                          "General Ledger",
                                          "Payroll",
                                          "Inventory",
                                          "Communications",
                                          "Games",
                                          "Utilities",
                                          "Database",
                                          "Graphics",
                                          "Desktop Publishing",
                                          "Project Planning & Cost Controls",
                                          "Electronic Mail"};
    std::vector<shared::MainMenuRecord> main;
    for (int i = 0; i < count; ++i) {
      main.push_back(
          shell_test::Main(kTitles[i], i, shell_test::Mask({0, 3, 9})));
    }
    return main;
  }
};

// Checked: row 5 is 204, 34x205, 203, 43x205, 185 and row 23 is 201,
// 25x205, 203, 19x205, 203, 32x205, 187; "TEST SYSTEM" (11) from column 35 in
// the title colour; the logo lines from row 8, column 4 in the title colour;
// "USER NAME: " from row 6, column 3 and the input area (219 and 19 blanks)
// from column 14 in the text colour, the cursor on it; row 24 "DATE:" at
// column 3, "September 30, 2026" from column 9, "TIME:" at 29, " 1:05:09 pm "
// from 35. (A date of 18 characters fills its box.)
TEST_F(GoldenShell, SignOnScreen) {
  shell_test::Run run = RunWith(inst);
  EXPECT_TRUE(golden::MatchesGolden("shell_sign_on",
                                    golden::DumpScreen(run.st->screen)));
}

// Checked: 13 entries, one column from column 23 on rows 9 to 21, each
// "X) title " in the text colour; the bar after three [DOWN] on D: "D)" in
// the text colour, columns 25-45 " Accounts Receivable " in the bar colours;
// "Main Menu" at row 6, column 3 and the 41-character status line in columns
// 38-78 in the title colour; "USERNAME: " at row 24, column 49, "ALICE"
// padded to 20 in the text colour.
TEST_F(GoldenShell, MainMenuOneColumn) {
  inst.main = Entries(13);
  shell_test::SignOnAlice();
  for (int i = 0; i < 3; ++i) script::PushExtended(kDown);
  shell_test::Run run = RunWith(inst);
  EXPECT_TRUE(golden::MatchesGolden("shell_main_menu_13",
                                    golden::DumpScreen(run.st->screen)));
}

// Checked: 15 entries, A-H from column 4 on rows 11-18 and I-O from column 42
// on rows 11-17; a 32-character title in the second column ends with its
// blank in column 77; [RIGHT] from A goes to I (0 + 7 + 1) and [DOWN] to J,
// whose bar " Utilities " covers columns 44-54.
TEST_F(GoldenShell, MainMenuTwoColumns) {
  inst.main = Entries(15);
  shell_test::SignOnAlice();
  script::PushExtended(kRight);
  script::PushExtended(kDown);
  shell_test::Run run = RunWith(inst);
  EXPECT_TRUE(golden::MatchesGolden("shell_main_menu_15",
                                    golden::DumpScreen(run.st->screen)));
}

// Checked: the caption "Office" in the title pane, the status line kept; the
// entry ALICE may not see is left out, so Editor and Sheets are A and B on
// rows 14 and 15 (two entries: first row 15 - 1) from column 23; the bar on
// Sheets covers columns 25-32.
TEST_F(GoldenShell, SubMenu) {
  // An entry only access number 9 may see stands between the two others.
  inst.subs[0].insert(
      inst.subs[0].begin() + 1,
      shell_test::Sub("Payroll", "echo pay", shell_test::Mask({9})));
  shell_test::SignOnAlice();
  shell_test::TypeLine("A");
  script::PushExtended(kDown);
  shell_test::Run run = RunWith(inst);
  EXPECT_TRUE(golden::MatchesGolden("shell_sub_menu",
                                    golden::DumpScreen(run.st->screen)));
}

// Checked: frame of style 2 on rows 11 and 17 from column 4 to 77 (201,
// 72x205, 187), sides 186, in the frame colour; row 13 from column
// 40 - (6 + 40) / 2 = 17 "Please enter additional parameters for " in the
// text colour and "Editor" in the title colour; row 15 columns 7-74 in the
// bar colours holding "AB;C" (typed ab;C) and the mark 219 in column 11,
// where the cursor stands.
TEST_F(GoldenShell, ParameterPrompt) {
  inst.subs[0][0].command = "WP &";
  shell_test::SignOnAlice();
  shell_test::TypeLine("A");
  shell_test::Code(13);
  shell_test::Type("ab;C");
  shell_test::Run run = RunWith(inst);
  EXPECT_TRUE(golden::MatchesGolden("shell_parameter_prompt",
                                    golden::DumpScreen(run.st->screen)));
}

// Checked: frame of style 2 on rows 11 and 17 from column 14 to 62 (201,
// 47x205, 187; sides 186) in the frame colour: title "Editor", w = 6 + 41 =
// 47, c = 38 - 23.5 = 14 (half to even), interior columns 15-61; row 13
// from column 17 "Please insert " in the text colour, "Editor" (31-36) in
// the title colour, " diskette into drive " (37-57) in the text colour,
// "A:" (58-59) in the title colour; row 15 from column 25 "then press
// [RETURN] to continue." (25-56) in the text colour; the cursor hidden.
TEST_F(GoldenShell, DiskettePrompt) {
  inst.subs[0][0].command = "WP ,A";
  shell_test::SignOnAlice();
  shell_test::TypeLine("A");
  shell_test::Code(13);
  shell_test::Run run = RunWith(inst);
  EXPECT_TRUE(golden::MatchesGolden("shell_diskette_prompt",
                                    golden::DumpScreen(run.st->screen)));
}

// Checked: frame of style 2 on rows 13 and 15 from column 1 to 80 (201,
// 78x205, 187; sides 186 on row 14) in the frame colour; row 14 from column
// 3 "The requested file is not currently available.  Press " in the text
// colour, "[RETURN] " (57-65) in the title colour and "to continue." (66-77)
// in the text colour; the cursor hidden.
TEST_F(GoldenShell, NotAvailableMessage) {
  inst.subs[0][0].command = "";
  shell_test::SignOnAlice();
  shell_test::TypeLine("A");
  shell_test::Code(13);
  shell_test::Run run = RunWith(inst);
  EXPECT_TRUE(golden::MatchesGolden("shell_not_available",
                                    golden::DumpScreen(run.st->screen)));
}

// Checked: an entry password asked in the title pane after one wrong try:
// "PASSWORD: " at row 6, columns 3-12 in the title colour; the input area
// of 20 cells from column 13 in the text colour holding "**" for the two
// characters typed and the mark 219 in column 15, the hidden cursor on it;
// the last two cells of the title pane (33-34) in the title colour; the
// status pane (38-78) blank, as typing clears "INVALID PASSWORD"; the
// sub-menu below unchanged (Editor and Sheets on rows 14 and 15).
TEST_F(GoldenShell, EntryPasswordPrompt) {
  inst.subs[0][0].password = "WORD";
  shell_test::SignOnAlice();
  shell_test::TypeLine("A");
  shell_test::Code(13);
  shell_test::TypeLine("XY");
  shell_test::Type("AB");
  shell_test::Run run = RunWith(inst);
  EXPECT_TRUE(golden::MatchesGolden("shell_entry_password",
                                    golden::DumpScreen(run.st->screen)));
}

// ---- Setup hub ----

// The demonstration installation in a temporary directory whose settings
// name /srv/talven, so that the screen does not depend on where the test
// runs; the hub stays in the directory it found the settings in.
class GoldenHub : public ::testing::Test {
 protected:
  void SetUp() override {
    script::Reset();
    script::SetNow({2026, 12, 5, 14, 5, 9});
    std::ostringstream out, err;
    ASSERT_EQ(setup::SetupMain({"init", tmp.File("sys")}, out, err), 0)
        << err.str();
    const std::string set = tmp.File("sys/TALVEN.SET");
    shared::KeyStream ks;
    shared::Settings s =
        shared::DecodeSettings(ks, testing_support::ReadFile(set));
    s.system_directory = "srv/talven";
    testing_support::WriteFile(set, shared::EncodeSettings(s));
    ASSERT_TRUE(platform::ChangeDir(tmp.File("sys")));
  }
  testing_support::TempDir tmp;
};

// Checked: the report program's double frame (rows 1, 5, 23, 25; sides on
// rows 2-4 and 24) in the frame colour; "S E T U P" (9) from column 36 on
// row 3 in the title colour; "System directory /srv/talven" (28) from
// column 40 - 14 = 26 on row 7 in the text colour; the items "A) Return to
// the Menu Shell", "B) Usage Report", "C) Rebuild from TALVEN.TOML" on rows
// 10, 12 and 14 from column 27 in the text colour, the bar " Return to the
// Menu Shell " on A in columns 29-54 in the bar colours (3F); the empty
// result area, rows 17-21, columns 4-77, in the text colour; "[ESC] -
// RETURN TO THE MENU SHELL" (32) from row 24, column 24 in the title
// colour; the cursor hidden.
TEST_F(GoldenHub, HubScreen) {
  shared::HandOver block;
  block.system_drive = "C";
  block.system_directory = "srv/talven";
  block.user.user_name = "ALICE";
  std::ostringstream err;
  try {
    setup::RunHub(block, setup::HubStart::kHandedOver, tmp.path(), err);
    ADD_FAILURE() << "the hub ended without a key";
  } catch (const script::ScriptEnd&) {
  }
  EXPECT_TRUE(
      golden::MatchesGolden("setup_hub", golden::DumpGrid(script::Shown())));
}

// ---- Report program ----
// Colours of the report program's fixture: title 0E, text 07, frame 03,
// bar 1F, blinking bar foreground on the bar background 9F.

class GoldenRuvak : public ::testing::Test {
 protected:
  void SetUp() override { script::SetNow({2026, 12, 5, 14, 5, 9}); }
  RuvakFixture f;  // resets the scripted platform before SetUp
};

// Checked: the double frame (rows 1, 5, 23, 25; sides on rows 2-4 and 24) in
// the frame colour; "R U V A K" from column 36 on row 3 and "[ESC] - EXIT TO
// SETUP" from row 24, column 30 in the title colour; the items at rows 12,
// 14, 16, column 29; the bar " Print Report " in columns 31-44.
TEST_F(GoldenRuvak, MainMenu) {
  f.Run(ReportStep::ShowReportMenu);
  EXPECT_TRUE(golden::MatchesGolden("ruvak_main_menu",
                                    golden::DumpScreen(f.st.screen)));
}

// Checked: "P R I N T   R E P O R T" from column 28; every label ends in
// column 19 (rows 7-21, odd); defaults "System Usage Report as of December 5,
// 2026", A, Z, 00-00-00, 12-05-26; the title field edited: columns 21-70 in
// the bar colours, the cursor visible at column 63 behind the value; the
// chosen labels " USERNAME " (21-30), " APPLICATION " (31-43), " SCREEN "
// (21-28) in the bar colours; the status text from row 24, column 20.
TEST_F(GoldenRuvak, ReportFormFirstVisit) {
  PushKeys({Ch('A')});
  f.Run(ReportStep::ShowReportMenu);
  EXPECT_TRUE(golden::MatchesGolden("ruvak_report_form",
                                    golden::DumpScreen(f.st.screen)));
}

// Checked: title from column 26; the pieces of rows 7, 9 and 13 land in
// columns 1/14, 1/45/52 and 1/12/17/41/46 in the title and text colours as
// the table gives them; rows 11 and 12 empty; the cursor visible at row 13,
// column 56; the status text of 45 characters from row 24, column 18.
TEST_F(GoldenRuvak, DeleteLogWarning) {
  PushKeys({Ch('B')});
  f.Run(ReportStep::ShowReportMenu);
  EXPECT_TRUE(golden::MatchesGolden("ruvak_delete_log",
                                    golden::DumpScreen(f.st.screen)));
}

// Checked: x = 32 - 3 x 4 = 20: "Printer port:" in columns 22-34, the
// choices LPT1, LPT2, COM1, COM2 in columns 36-59, the current one (LPT1,
// the file just created) in the blinking bar foreground on the bar
// background (9F); "Lines per page:" in columns 20-34 and " 66" in columns
// 36-38; the title of 41 characters from column 20; "[ESC] - SAVE/EXIT" at
// row 24, column 32.
TEST_F(GoldenRuvak, PrinterConfigurationTwoParallelTwoSerial) {
  script::SetEquipment({640, 2, 2, 0});
  PushKeys({Ch('C')});
  f.Run(ReportStep::ShowReportMenu);
  EXPECT_TRUE(golden::MatchesGolden("ruvak_printer_configuration",
                                    golden::DumpScreen(f.st.screen)));
}

// Checked: the title from column 40 - 21 = 20 on row 1 in the title colour,
// row 2 empty, the headings on row 3; row 4 the rule 20x205, 209, 32x205,
// 209, 8x205, 209, 5x205, 209, 5x205, 209, 5x205 in the frame colour;
// separators 179 in columns 21, 54, 63, 69, 75; repeats blanked (ANN EDIT
// twice, then MAIL shown with ANN blank), the blank stop as " --- " and
// " N/A ", 23:50 to 00:20 as 00:30; "Page: 1" and the end message from row
// 25, column 39 with "[RETURN] " in the title colour.
TEST_F(GoldenRuvak, ReportPageOnTheScreen) {
  testing_support::WriteFile(
      f.LogFile(),
      ruvak_test::LogBytes({
          Use("ANN", "EDIT", "12-01-26", "09:00:00", "09:30:00"),
          Use("BOB", "CHESS", "11-30-26", "23:50:00", "00:20:00"),
          Use("ANN", "EDIT", "12-02-26", "10:15:20", "11:00:40"),
          Use("CAROL", "SHEETS", "12-05-26", "10:00:00", "10:00:00"),
          Use("ANN", "MAIL", "12-02-26", "11:05:00", ""),
          Use("BOB", "EDIT", "12-04-26", "08:00:00", "08:45:00"),
      }));
  PushKeys({Ch('A'), Ext(kF5)});
  f.Run(ReportStep::ShowReportMenu);
  EXPECT_TRUE(golden::MatchesGolden("ruvak_report_page",
                                    golden::DumpScreen(f.st.screen)));
}

}  // namespace
