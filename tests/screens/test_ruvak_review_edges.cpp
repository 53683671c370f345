// Report program behaviours at their edges: the key clicks and error tones
// of the form, its choice lists and the printer configuration, and screen
// reports whose last row fills the page or that have no rows at all.
#include <gtest/gtest.h>

#include "ruvak/report_form.h"
#include "tests/screens/ruvak_fixture.h"

namespace ruvak_test {
namespace {

TEST(RuvakReviewEdges, ClicksFollowEveryHandledKeyAndTonesEveryRefusal) {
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
       ReportStep::MainMenu,
       0,
       {Ch('a'), Ch('x'), Ext(kLeft), kRet, kEscKey},
       6,
       1},
      // Opened with no key before, the title field is silent; Up enters the
      // output list (click); "u" is refused and the list is drawn again
      // with its click; "p" is taken.
      {"form choice list",
       ReportStep::ReportForm,
       0,
       {Ext(platform::scan::kUp), Ch('u'), Ch('p')},
       3,
       1},
      // Port field: entry click, "x" refused silently, Right clicks;
      // [RETURN] goes to the lines field (click); "x" refused, Home clicks;
      // Left at 13 sounds the error tone without a redraw; [ESC] and the
      // refused "q" at the save question; "n" back to the menu (click).
      {"printer configuration",
       ReportStep::ConfigurePrinter,
       2,
       {Ch('x'), Ext(kRight), kRet, Ch('x'), Ext(kHome), Ext(kLeft), kEscKey,
        Ch('q'), Ch('n')},
       5,
       4},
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

std::vector<shared::LogRecord> Many(int n) {
  std::vector<shared::LogRecord> log;
  for (int i = 0; i < n; ++i) {
    log.push_back(Use("U" + std::to_string(1000 + i), "EDIT", "12-01-26",
                      "10:00:00", "10:01:00"));
  }
  return log;
}

TEST(RuvakReviewEdges, ScreenPagesAtTheirEdges) {
  const std::string headings =
      "USER NAME            APPLICATION NAME                 DATE     START "
      "STOP  TOTAL";
  const std::string end = "End of report.  Press [RETURN] to continue";
  struct Case {
    int records;
    std::vector<Key> keys;
    std::string page;  // row 25 from column 1
    bool first_row_blank;
    bool ended;
  };
  const Case cases[] = {
      // The last row fills page 1: the page prompt comes first.
      {19, {}, "Page: 1", false, false},
      // [RETURN] there gives a new page with headings and no rows, then the
      // end message.
      {19, {kRet}, "Page: 2", true, true},
      // No record: headings and the end message.
      {0, {}, "Page: 1", true, true},
  };
  for (const Case& c : cases) {
    RuvakFixture f;
    WriteFile(f.LogFile(), LogBytes(Many(c.records)));
    ruvak::FillFormDefaults(f.st.request, platform::Now());
    f.st.request.report_title = "Usage";
    platform::script::PushWait(10);
    PushKeys(c.keys);
    f.Run(ReportStep::RunReport);
    const std::string label =
        std::to_string(c.records) + " +" + std::to_string(c.keys.size());
    EXPECT_EQ(f.Text(1, 39, 5), "Usage") << label;
    EXPECT_EQ(f.Text(3, 1, 80), headings) << label;
    EXPECT_EQ(f.Text(25, 1, 7), c.page) << label;
    EXPECT_EQ(f.Text(5, 1, 80) == std::string(80, ' '), c.first_row_blank)
        << label;
    if (c.ended) {
      EXPECT_EQ(f.Text(25, 39, 42), end) << label;
    } else {
      EXPECT_EQ(f.Text(23, 1, 5), "U1018") << label;
      EXPECT_EQ(f.Text(25, 55, 26), "Press [RETURN] to continue") << label;
    }
  }
}

}  // namespace
}  // namespace ruvak_test
