// The report form: its first showing, the text and date editors, the three
// choice lists with the secondary sort kept off the primary, the field order
// and the output-file pop-up, and the clicks and tones of its keys.
#include <gtest/gtest.h>

#include "ruvak/report_form.h"
#include "shared/trim.h"
#include "tests/screens/ruvak_fixture.h"

namespace ruvak_test {
namespace {

const Key kBs = Ch(8);

// The label of a choice list row that carries the given attribute.
std::string LabelIn(const RuvakFixture& f, int row, uint8_t attr) {
  // Collects every cell with the attribute in column order, so the result keeps the label's blanks
  // and is empty when no label has it. The widest list, 10 + 13 + 6 = 29 characters, ends in
  // column 49 and fits the range.
  std::string out;
  for (int col = 21; col <= 50; ++col) {
    if (f.Attr(row, col) == attr) out += f.Text(row, col, 1);
  }
  return out;
}

// The current choice blinks only while its list is being edited, so a result that is not empty
// also shows where the form is.
std::string EditedLabel(const RuvakFixture& f, int row) {
  return LabelIn(f, row, A(kBarFg + 16, kBarBg));
}
// A list that is not being edited keeps its choice in the steady bar colours. The two helpers
// therefore exclude each other for one row.
std::string ChosenLabel(const RuvakFixture& f, int row) {
  return LabelIn(f, row, A(kBarFg, kBarBg));
}

TEST(RuvakForm, FirstShowing) {
  RuvakFixture f;
  f.Run(ReportStep::ShowReportForm);
  EXPECT_EQ(f.Text(3, 28, 23), "P R I N T   R E P O R T");
  EXPECT_EQ(f.Text(24, 20, 41), "[ESC] - ABORT/EXIT    [F5] - PRINT REPORT");
  const std::pair<int, const char*> labels[] = {
      {7, "Report Title:"},    {9, "From USERNAME:"}, {11, "to:"},
      {13, "From DATE:"},      {15, "to:"},           {17, "Primary sort:"},
      {19, "Secondary sort:"}, {21, "Output to:"}};
  for (const auto& [row, label] : labels) {
    const int len = static_cast<int>(std::string(label).size());
    EXPECT_EQ(f.Text(row, 20 - len, len), label) << row;
    EXPECT_EQ(f.Attr(row, 19), A(kTitle, kBackground)) << row;
  }
  const std::string title = "System Usage Report as of December 5, 2026";
  EXPECT_EQ(f.Text(7, 21, 50), title + std::string(50 - title.size(), ' '));
  EXPECT_EQ(f.Attr(7, 21), A(kBarFg, kBarBg));
  EXPECT_EQ(f.Attr(7, 70), A(kBarFg, kBarBg));
  EXPECT_EQ(f.Attr(7, 71), A(kText, kBackground));
  EXPECT_TRUE(f.st.screen.grid.cursor_visible);
  EXPECT_EQ(f.st.screen.grid.cursor_row, 7);
  EXPECT_EQ(f.st.screen.grid.cursor_col, 21 + static_cast<int>(title.size()));
  EXPECT_EQ(f.Text(9, 21, 2), "A ");
  EXPECT_EQ(f.Text(11, 21, 2), "Z ");
  EXPECT_EQ(f.Text(13, 21, 8), "00-00-00");
  EXPECT_EQ(f.Text(15, 21, 8), "12-05-26");
  EXPECT_EQ(f.Attr(15, 21), A(kText, kBackground));
  EXPECT_EQ(f.Text(17, 21, 29), " USERNAME  APPLICATION  DATE ");
  EXPECT_EQ(f.Text(21, 21, 23), " SCREEN  DISK  PRINTER ");
  EXPECT_EQ(ChosenLabel(f, 17), " USERNAME ");
  EXPECT_EQ(ChosenLabel(f, 19), " APPLICATION ");
  EXPECT_EQ(ChosenLabel(f, 21), " SCREEN ");
}

TEST(RuvakForm, EditText) {
  struct Case {
    std::string value;
    std::vector<Key> keys;
    bool keep_case;
    int width;
    std::string want;
    int errors;
  };
  const Case cases[] = {
      {"",
       {Ch('s'), Ch('m'), Ch('i'), Ch('t'), Ch('h')},
       false,
       20,
       "SMITH",
       0},
      {"", {Ch('S'), Ch('m'), Ch('i')}, true, 50, "Smi", 0},
      {std::string(20, 'X'), {Ch('y')}, false, 20, std::string(20, 'X'), 1},
      {"ABC", {Ext(kDelete), Ch('q')}, false, 20, "Q", 0},
      {"AB", {kBs, kBs, kBs}, false, 20, "", 1},
      {"AB",
       {Ext(kLeft), Ext(kHome), Ext(platform::scan::kInsert), Ch(9)},
       false,
       20,
       "AB",
       4},
      {"", {Ch(127), Ch('~')}, false, 20, "\x7F~", 0},
  };
  for (const Case& c : cases) {
    RuvakFixture f;
    PushKeys(c.keys);
    PushKeys({kRet});
    std::string value = c.value;
    const Key exit = ruvak::EditText(f.st, 9, 21, c.width, value, c.keep_case);
    EXPECT_EQ(exit, kRet);
    EXPECT_EQ(value, c.want) << c.value;
    EXPECT_EQ(f.ErrorTones(), c.errors) << c.value;
    // Left in the text colour, padded to the width, the cursor hidden.
    EXPECT_EQ(f.Text(9, 21, c.width),
              shared::PadRight(c.want, static_cast<size_t>(c.width)));
    EXPECT_EQ(f.Attr(9, 21), A(kText, kBackground));
    EXPECT_FALSE(f.st.screen.grid.cursor_visible);
  }
}

TEST(RuvakForm, EditTextShowsTypingInTheBarColours) {
  RuvakFixture f;
  // No leaving key follows, so ScriptEnd breaks off the edit and the field can be seen as it looks
  // during typing. The value is still changed, since it is held by reference: K, KA, KAB, then KA.
  PushKeys({Ch('a'), Ch('b'), kBs});
  std::string value = "K";
  try {
    ruvak::EditText(f.st, 9, 21, 20, value, false);
  } catch (const platform::script::ScriptEnd&) {
  }
  EXPECT_EQ(value, "KA");
  EXPECT_EQ(f.Text(9, 21, 4), "KA  ");
  EXPECT_EQ(f.Attr(9, 22), A(kBarFg, kBarBg));
  EXPECT_EQ(f.Attr(9, 23), A(kBarFg, kBarBg));  // the blanked cell
  EXPECT_EQ(f.st.screen.grid.cursor_col, 23);
  EXPECT_TRUE(f.st.screen.grid.cursor_visible);
}

TEST(RuvakForm, EditDate) {
  struct Case {
    std::string value;
    std::vector<Key> keys;
    std::string want;
    int errors;
  };
  const Case cases[] = {
      {"12-05-26", {kBs, kBs, kBs}, "12-0", 0},
      {"12-05-26", {kBs, kBs, kBs, kBs, kBs}, "1", 0},
      {"", {Ch('3')}, "", 1},
      {"", {Ch('1'), Ch('3')}, "1", 1},
      {"", {Ch('0'), Ch('9')}, "09-", 0},
      {"",
       {Ch('1'), Ch('2'), Ch('3'), Ch('1'), Ch('9'), Ch('9')},
       "12-31-99",
       0},
      {"12-3", {Ch('2'), Ch('1')}, "12-31-", 1},
      {"12-", {Ch('4')}, "12-", 1},
      {"", {Ext(kDelete), Ch('1')}, "00-00-00", 1},
      {"", {kBs, Ch('a'), Ch('-')}, "", 3},
      {"00-00-00", {kBs, Ch('7')}, "00-00-07", 0},
  };
  for (const Case& c : cases) {
    RuvakFixture f;
    PushKeys(c.keys);
    PushKeys({Ext(kDown)});
    std::string value = c.value;
    const Key exit = ruvak::EditDate(f.st, 13, 21, value);
    EXPECT_EQ(exit, Ext(kDown));
    EXPECT_EQ(value, c.want) << c.value << " +" << c.keys.size();
    EXPECT_EQ(f.ErrorTones(), c.errors) << c.value << " +" << c.keys.size();
    EXPECT_EQ(f.Text(13, 21, 8), shared::PadRight(c.want, 8));
  }
}

TEST(RuvakForm, DeleteKeyInADateFieldShowsZeros) {
  RuvakFixture f;
  PushKeys({Ext(kDelete)});
  std::string value = "12-3";
  try {
    ruvak::EditDate(f.st, 13, 21, value);
  } catch (const platform::script::ScriptEnd&) {
  }
  EXPECT_EQ(f.Text(13, 21, 8), "00-00-00");
  EXPECT_EQ(f.Attr(13, 21), A(kBarFg, kBarBg));
  // The zeros count as a full value of 8 characters, so the cursor stands behind them at 21 + 8 =
  // 29. That is why a digit typed after Delete is refused until a backspace makes room.
  EXPECT_EQ(f.st.screen.grid.cursor_col, 29);
}

TEST(RuvakForm, UpFromTheTitleGoesToTheOutputList) {
  RuvakFixture f;
  PushKeys({Ext(kUp)});  // title -> output list
  f.Run(ReportStep::ShowReportForm);
  EXPECT_EQ(EditedLabel(f, 21), " SCREEN ");
  EXPECT_EQ(f.Attr(7, 21), A(kText, kBackground));
  EXPECT_FALSE(f.st.screen.grid.cursor_visible);
}

TEST(RuvakForm, FieldOrderWrapsBothWays) {
  RuvakFixture f;
  PushKeys({Ext(kUp), Ext(kDown), Ch('X')});  // back round to the title
  f.Run(ReportStep::ShowReportForm);
  EXPECT_EQ(f.st.request.report_title.back(), 'X');
  EXPECT_EQ(ChosenLabel(f, 21), " SCREEN ");
}

TEST(RuvakForm, ReturnThroughAllFieldsComesBackToTheTitle) {
  RuvakFixture f;  // [RETURN] through all eight fields comes back to the title
  PushKeys({kRet, kRet, kRet, kRet, kRet, kRet, kRet, kRet, Ch('!')});
  f.Run(ReportStep::ShowReportForm);
  EXPECT_EQ(f.st.request.report_title.back(), '!');
}

TEST(RuvakForm, ChoiceLists) {
  struct Case {
    int16_t primary;
    int16_t secondary;
    std::vector<Key> keys;  // typed in the secondary list
    int16_t want;
    int errors;
  };
  const Case cases[] = {
      {1, 1, {}, 2, 0},  // entering moves off APPLICATION
      {1, 1, {Ext(kLeft)}, 0, 0},
      {1, 1, {Ext(kLeft), Ext(kLeft)}, 2, 0},  // skips APPLICATION backwards
      {1, 0, {Ch('a')}, 0, 1},                 // the primary's own key
      {1, 0, {Ch('d')}, 2, 0},
      {0, 1, {Ext(kHome)}, 1, 0},
      {2, 1, {Ext(kEnd)}, 0, 0},
      {0, 1, {Ext(kRight), Ch(' ')}, 1, 0},  // 2, then past 0 to 1
      {0, 1, {Ch('s'), Ch('p'), Ch('x'), Ext(kF5 + 1)}, 1, 4},
  };
  for (const Case& c : cases) {
    RuvakFixture f;
    f.st.request.primary_sort = c.primary;
    f.st.request.secondary_sort = c.secondary;
    // Title, two users, two dates, primary sort: six Downs to the secondary.
    for (int i = 0; i < 6; ++i) platform::script::PushExtended(kDown);
    PushKeys(c.keys);
    f.Run(ReportStep::ShowReportForm);
    EXPECT_EQ(f.st.request.secondary_sort, c.want)
        << c.primary << c.keys.size();
    EXPECT_EQ(f.ErrorTones(), c.errors) << c.primary << c.keys.size();
    EXPECT_EQ(EditedLabel(f, 19),
              std::string(" ") + ruvak::kOptionLabels[c.want] + " ");
  }
}

TEST(RuvakForm, PrimaryAndOutputLists) {
  RuvakFixture f;
  for (int i = 0; i < 5; ++i) platform::script::PushExtended(kDown);
  // Primary: d picks DATE even though the secondary is not on it; s refused.
  PushKeys({Ch('d'), Ch('s'), Ext(kDown), Ext(kDown)});
  // Output: d is DISK, p PRINTER, u refused, Left from PRINTER is DISK.
  PushKeys({Ch('p'), Ch('u'), Ext(kLeft), Ch('S'), Ch('d')});
  f.Run(ReportStep::ShowReportForm);
  EXPECT_EQ(f.st.request.primary_sort, ruvak::kSortDate);
  EXPECT_EQ(f.st.request.output_to, ruvak::kOutputDisk);
  EXPECT_EQ(f.ErrorTones(), 2);
  EXPECT_EQ(ChosenLabel(f, 17), " DATE ");
  EXPECT_EQ(EditedLabel(f, 21), " DISK ");
}

TEST(RuvakForm, EscKeepsWhatWasTyped) {
  RuvakFixture f;
  PushKeys({Ext(kDown), Ext(kDown), Ext(kDelete), Ch('k'), kEscKey});
  f.Run(ReportStep::ShowReportForm);
  EXPECT_EQ(f.st.request.to_user, "K");
  EXPECT_EQ(f.Text(3, 36, 9), "R U V A K");  // back in the main menu
  // The next visit shows it again.
  f.Run(ReportStep::ShowReportForm);
  EXPECT_EQ(f.Text(11, 21, 2), "K ");
}

// The keys that open the form from the main menu, set the output to disk
// and leave the form in the title.
void ToDisk() { PushKeys({Ch('a'), Ext(kUp), Ch('d'), Ext(kDown)}); }

TEST(RuvakForm, OutputFilePopUp) {
  RuvakFixture f;
  ToDisk();
  PushKeys({Ch(5), Ch('x')});
  f.Run(ReportStep::ShowReportMenu);
  EXPECT_EQ(f.Text(13, 1, 1), "\xC9");
  EXPECT_EQ(f.Text(13, 80, 1), "\xBB");
  EXPECT_EQ(f.Text(15, 1, 1), "\xC8");
  EXPECT_EQ(f.Attr(13, 1), A(kFrame, kBackground));
  EXPECT_EQ(f.Text(14, 3, 17), "Output filename: ");
  EXPECT_EQ(f.Attr(14, 3), A(kTitle, kBackground));
  EXPECT_EQ(f.Text(14, 20, 12), "REPORT.TXTX ");
  EXPECT_EQ(f.Attr(14, 20), A(kBarFg, kBarBg));
  EXPECT_EQ(f.Attr(14, 77), A(kBarFg, kBarBg));
  EXPECT_EQ(f.st.screen.grid.cursor_col, 31);
  EXPECT_EQ(f.st.request.output_file, "REPORT.TXTX");
}

TEST(RuvakForm, PopUpWithoutGoAheadRestoresTheForm) {
  const std::vector<std::vector<Key>> refusals = {
      {Ch(5), kEscKey},             // [ESC] in the pop-up
      {Ch(5), Ext(kDelete), kRet},  // an empty name
  };
  for (const auto& refusal : refusals) {
    RuvakFixture before;
    ToDisk();
    PushKeys({Ch('Q')});
    before.Run(ReportStep::ShowReportMenu);

    RuvakFixture after;
    ToDisk();
    PushKeys({Ch('Q')});
    PushKeys(refusal);
    after.Run(ReportStep::ShowReportMenu);
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(after.Row(row), before.Row(row)) << row;
      for (int col = 1; col <= 80; ++col) {
        ASSERT_EQ(after.Attr(row, col), before.Attr(row, col))
            << row << "," << col;
      }
    }
    EXPECT_EQ(after.st.screen.grid.cursor_col,
              before.st.screen.grid.cursor_col);
    EXPECT_TRUE(after.st.screen.grid.cursor_visible);
    EXPECT_FALSE(
        testing_support::ReadFile(after.dir.File("REPORT.TXT")).size() > 0);
  }
}

TEST(RuvakForm, F5StartsTheRun) {
  RuvakFixture f;
  PushKeys({Ch(5)});  // output to screen: no pop-up
  f.Run(ReportStep::ShowReportForm);
  EXPECT_EQ(f.Text(1, 20, 42), "System Usage Report as of December 5, 2026");
  EXPECT_EQ(f.Text(3, 1, 9), "USER NAME");
  EXPECT_EQ(f.Text(25, 39, 14), "End of report.");
}

TEST(RuvakForm, F5WritesTheReportToDisk) {
  RuvakFixture f;
  ToDisk();
  PushKeys({Ch(5), kRet});
  f.Run(ReportStep::ShowReportMenu);
  EXPECT_NE(
      testing_support::ReadFile(f.dir.File("REPORT.TXT")).find("USER NAME"),
      std::string::npos);
  EXPECT_EQ(f.Text(24, 31, 19), "[RETURN] - CONTINUE");
}

// Clicks follow every key the form handles, error tones every key it
// refuses.
TEST(RuvakForm, ClicksFollowEveryHandledKeyAndTonesEveryRefusal) {
  struct Case {
    const char* what;
    ReportStep first;
    int printers;
    std::vector<Key> keys;
    int clicks;
    int errors;
  };
  const Case cases[] = {
      // Menu draw; "a" chooses without a click; the title field clicks for
      // the key that led into it, for "x", and after the refused Left arrow;
      // [RETURN] leads into the next field; [ESC] redraws the menu.
      {"form text field",
       ReportStep::ShowReportMenu,
       0,
       {Ch('a'), Ch('x'), Ext(kLeft), kRet, kEscKey},
       6,
       1},
      // Opened with no key before, the title field is silent; Up enters the
      // output list (click); "u" is refused and the list is drawn again
      // with its click; "p" is taken.
      {"form choice list",
       ReportStep::ShowReportForm,
       0,
       {Ext(platform::scan::kUp), Ch('u'), Ch('p')},
       3,
       1},
  };
  for (const Case& c : cases) {
    RuvakFixture f;
    platform::script::SetEquipment({640, c.printers, 0, 0});
    PushKeys(c.keys);
    f.Run(c.first);
    EXPECT_EQ(f.Clicks(), c.clicks) << c.what;
    EXPECT_EQ(f.ErrorTones(), c.errors) << c.what;
  }
}

}  // namespace
}  // namespace ruvak_test
