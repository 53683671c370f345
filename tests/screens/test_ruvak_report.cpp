// The report run on small hand-made logs: what is selected, the order of the
// three sort levels, the blanked repeats, the time columns, the pages of the
// screen (also at their edges), the file and the printer, aborting, and the
// failures of the output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "ruvak/report_form.h"
#include "ruvak/report_run.h"
#include "shared/trim.h"
#include "tests/screens/ruvak_fixture.h"

namespace ruvak_test {
namespace {

using shared::LogRecord;
using shared::PadRight;

// Runs the whole report step on logs written to a temporary directory and checks the file, the
// port's output or the screen that it leaves. FileReport, PrinterReport and ScreenReport do the
// run in their constructors, in a fixed order: log first, then the request's defaults, then the
// test's own values, then the run. The order of the rows is checked against a second sort, written
// out here in plain steps over the encoded records. The headings are shared by disk, printer and
// screen.
const std::string kHeadings =
    "USER NAME            APPLICATION NAME                 DATE     START STOP "
    " TOTAL";

// Cuts at each CR LF and marks a tail that lacks one, so that a missing line end fails a
// comparison: "A\r\nB" gives "A" and "B<no CR LF>". Bytes that end in CR LF give no extra empty
// line, and no bytes give no lines.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < bytes.size()) {
    const size_t end = bytes.find("\r\n", from);
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(from) + "<no CR LF>");
      break;
    }
    lines.push_back(bytes.substr(from, end - from));
    from = end + 2;
  }
  return lines;
}

// A row in the default column order: user name, application, date.
std::string R(const std::string& user, const std::string& app,
              const std::string& date, const std::string& start,
              const std::string& stop, const std::string& total) {
  // The widths add up to 80: 20 + 32 + 8 + 3 times 5, and five blanks between. The application
  // thus starts at offset 21, the date at 54 and the start time at 63, the offsets used by substr
  // in the tests below. An empty user or application gives a blanked repeat.
  return PadRight(user, 20) + " " + PadRight(app, 32) + " " +
         PadRight(date, 8) + " " + start + " " + stop + " " + total;
}

// The fixture stays a member so that a test can look at the screen and the request after the run
// as well as at the file.
struct FileReport {
  RuvakFixture f;
  std::vector<std::string> lines;

  // Runs a report of the records to OUT.TXT with an empty title; adjust
  // changes the request first.
  template <typename Adjust>
  FileReport(const std::vector<LogRecord>& records, Adjust adjust) {
    WriteFile(f.LogFile(), LogBytes(records));
    ruvak::FillFormDefaults(f.st.request, platform::Now());
    f.st.request.report_title = "";
    f.st.request.output_to = ruvak::kOutputDisk;
    f.st.request.output_file = "OUT.TXT";
    // Called last, so a test can override any of the values above. It may also push keys, which
    // are then waiting when the run starts.
    adjust(f.st.request);
    f.Run(ReportStep::RunReport);
    // Reads OUT.TXT even if adjust chose another output file; a test that does so has to look in
    // the directory itself.
    lines = Lines(ReadFile(f.dir.File("OUT.TXT")));
  }
  explicit FileReport(const std::vector<LogRecord>& records)
      : FileReport(records, [](ruvak::ReportRequest&) {}) {}

  // The rows between the rule and the footer.
  std::vector<std::string> Rows() const {
    // Without a title the file is headings, rule, rows, an empty line and the footer. Fewer than
    // four lines would make the two iterators cross. A title adds two lines at the top, which this
    // does not skip.
    if (lines.size() < 4) return {};
    return std::vector<std::string>(lines.begin() + 2, lines.end() - 2);
  }
};

TEST(RuvakReport, DiskLayoutAndFooter) {
  FileReport r({Use("ANN", "EDIT", "12-01-26", "09:15:40", "11:05:10")});
  ASSERT_EQ(r.lines.size(), 5u);
  EXPECT_EQ(r.lines[0], kHeadings);
  EXPECT_EQ(r.lines[1], std::string(80, '='));
  // With seconds the use lasted 1:49:30, but the row gives 01:50, the difference between the two
  // times as shown.
  EXPECT_EQ(r.lines[2],
            R("ANN", "EDIT", "12-01-26", "09:15", "11:05", "01:50"));
  EXPECT_EQ(r.lines[2].size(), 80u);
  EXPECT_EQ(r.lines[3], "");
  const std::string& footer = r.lines[4];
  ASSERT_EQ(footer.size(), 80u);
  // The fixture's clock stands at 10:00:00 on 12-05-2026, which is also the "today" of the default
  // date range.
  EXPECT_EQ(footer.substr(0, 8), "10:00:00");
  // The page number is set right in three columns between the dashes: "-  1 -" from offset 36.
  EXPECT_EQ(footer[36], '-');
  EXPECT_EQ(footer[39], '1');
  EXPECT_EQ(footer[41], '-');
  EXPECT_EQ(footer.substr(70), "12-05-2026");
  // The confirmation screen stays, ended by "done." and the status line.
  EXPECT_EQ(r.f.Text(21, 10, 15), "Records found: ");
  EXPECT_EQ(r.f.Text(21, 24, 44),
            " 1      Sorting...done.     Printing...done.");
  EXPECT_EQ(r.f.Text(24, 31, 19), "[RETURN] - CONTINUE");
}

TEST(RuvakReport, TitleIsCentredInTheFile) {
  FileReport r({}, [](ruvak::ReportRequest& q) { q.report_title = "Usage"; });
  ASSERT_EQ(r.lines.size(), 6u);
  // A five-letter title starts at column 40 - 5 / 2 + 1 = 39, hence 38 blanks before it.
  EXPECT_EQ(r.lines[0], std::string(38, ' ') + "Usage");
  EXPECT_EQ(r.lines[1], "");
  EXPECT_EQ(r.lines[2], kHeadings);
  // With no record selected, five blanks follow the count, one fewer than the six after a count of
  // 1.
  EXPECT_EQ(r.f.Text(21, 24, 30), " 0     Sorting...done.     Pri");
}

TEST(RuvakReport, Selection) {
  // With the default request Z is in but ZED lies past the end, and so does smith, as lower-case
  // letters come after upper-case ones. The date 00-00-00 is not too early, and the blanks typed
  // after BOB do no harm.
  FileReport r(
      {Use("ZED", "EDIT", "12-01-26", "10:00:00", "10:01:00"),
       Use("Z", "EDIT", "12-01-26", "10:00:00", "10:01:00"),
       Use("smith", "EDIT", "12-01-26", "10:00:00", "10:01:00"),
       Use("ANN", "EDIT", "12-06-26", "10:00:00", "10:01:00"),  // after today
       Use("A", "EDIT", "00-00-00", "10:00:00", "10:01:00"),
       Use("BOB   ", "EDIT", "12-05-26", "10:00:00", "10:01:00")});
  const auto rows = r.Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].substr(0, 20), PadRight("A", 20));
  EXPECT_EQ(rows[1].substr(0, 20), PadRight("BOB", 20));
  EXPECT_EQ(rows[2].substr(0, 20), PadRight("Z", 20));
  EXPECT_EQ(r.f.Text(21, 24, 3), " 3 ");
}

// Users B to N on dates from 01-01-88 to 01-01-89.
std::vector<LogRecord> RangeLog() {
  return {
      Use("B", "EDIT", "12-31-88", "10:00:00", "10:01:00"),
      Use("D", "EDIT", "12-31-88", "10:00:00", "10:01:00"),
      Use("N", "EDIT", "06-01-88", "10:00:00", "10:01:00"),
      Use("E", "EDIT", "01-01-89", "10:00:00", "10:01:00"),
      Use("F", "EDIT", "01-01-88", "10:00:00", "10:01:00"),
  };
}

TEST(RuvakReport, RangesGivenInReverse) {
  const std::vector<LogRecord> log = RangeLog();
  // Put in order, the ranges are C to M and 01-01-88 to 12-31-88. B and N fall outside the names,
  // E on 01-01-89 outside the dates, which leaves D and F.
  FileReport r(log, [](ruvak::ReportRequest& q) {
    q.from_user = "M";
    q.to_user = "C";
    q.from_date = "12-31-88";
    q.to_date = "01-01-88";
  });
  const auto rows = r.Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].substr(0, 1), "D");
  EXPECT_EQ(rows[1].substr(0, 1), "F");
  // The exchange stays in the request and shows on the confirmation screen.
  EXPECT_EQ(r.f.st.request.from_user, "C");
  EXPECT_EQ(r.f.st.request.to_date, "12-31-88");
  const int x = 20;  // 40 - 26 / 2 is more than 20
  EXPECT_EQ(r.f.Text(10, x + 3, 21), "From USERNAME: C to M");
  EXPECT_EQ(r.f.Text(12, x + 7, 31), "From DATE: 01-01-88 to 12-31-88");
}

// The from date 01-01-89 leaves out 12-31-88; a to date of 12-31-88
// takes it in.
TEST(RuvakReport, DateRangeTakesInBothEnds) {
  const std::vector<LogRecord> log = RangeLog();
  // Compared as plain text, 12-31-88 would lie between 01-01-89 and 12-31-89, and so would
  // 06-01-88. A count of 1 shows that the year is weighed before month and day.
  FileReport later(log, [](ruvak::ReportRequest& q) {
    q.from_date = "01-01-89";
    q.to_date = "12-31-89";
  });
  ASSERT_EQ(later.Rows().size(), 1u);
  EXPECT_EQ(later.Rows()[0].substr(0, 1), "E");
  FileReport upto(log, [](ruvak::ReportRequest& q) {
    q.from_date = "12-31-88";
    q.to_date = "12-31-88";
  });
  EXPECT_EQ(upto.Rows().size(), 2u);
}

TEST(RuvakReport, ConfirmationScreen) {
  FileReport r({}, [](ruvak::ReportRequest& q) {
    q.report_title = std::string(50, 'T');
    q.primary_sort = ruvak::kSortDate;
    q.secondary_sort = ruvak::kSortApplication;
  });
  RuvakFixture& f = r.f;
  // w = 70, x = 5: the box runs from column 5 to 75.
  EXPECT_EQ(f.Text(7, 5, 1), "\xC9");
  EXPECT_EQ(f.Text(7, 6, 69), std::string(69, '\xCD'));
  EXPECT_EQ(f.Text(7, 75, 1), "\xBB");
  EXPECT_EQ(f.Text(13, 5, 1), "\xBA");
  EXPECT_EQ(f.Text(13, 75, 1), "\xBA");
  EXPECT_EQ(f.Text(19, 5, 1), "\xC8");
  EXPECT_EQ(f.Attr(7, 5), A(kFrame, kBackground));
  EXPECT_EQ(f.Text(8, 9, 14), "Report Title: ");
  EXPECT_EQ(f.Attr(8, 9), A(kTitle, kBackground));
  EXPECT_EQ(f.Text(8, 23, 50), std::string(50, 'T'));
  EXPECT_EQ(f.Attr(8, 23), A(kText, kBackground));
  EXPECT_EQ(f.Text(14, 9, 18), "Primary Sort: DATE");
  EXPECT_EQ(f.Text(16, 7, 27), "Secondary Sort: APPLICATION");
  EXPECT_EQ(f.Text(18, 12, 15), "Output to: DISK");
  EXPECT_EQ(f.Attr(18, 23), A(kText, kBackground));
}

// Short texts: x stops at 20.
TEST(RuvakReport, ConfirmationBoxOfShortTextsStartsAtColumn20) {
  FileReport r({}, [](ruvak::ReportRequest& q) { q.report_title = "U"; });
  EXPECT_EQ(r.f.Text(7, 20, 1), "\xC9");
  // The smallest box is 40 columns wide, as far to the left of column 40 as to the right.
  EXPECT_EQ(r.f.Text(7, 60, 1), "\xBB");
}

TEST(RuvakReport, SortLevelsAndColumns) {
  // Both sorts on DATE: the secondary becomes USERNAME, the third key is
  // APPLICATION.
  FileReport r({Use("BOB", "MAIL", "12-02-26", "10:00:00", "10:01:00"),
                Use("ANN", "MAIL", "12-02-26", "10:00:00", "10:01:00"),
                Use("ANN", "EDIT", "12-02-26", "11:00:00", "11:01:00"),
                Use("ANN", "CALC", "11-30-26", "10:00:00", "10:01:00")},
               [](ruvak::ReportRequest& q) {
                 q.primary_sort = q.secondary_sort = ruvak::kSortDate;
               });
  // The replaced key is written back to the request, so the confirmation screen and the column
  // order follow the sort actually used.
  EXPECT_EQ(r.f.st.request.secondary_sort, ruvak::kSortUser);
  ASSERT_GE(r.lines.size(), 1u);
  EXPECT_EQ(r.lines[0],
            "DATE     USER NAME            APPLICATION NAME                 "
            "START STOP  TOTAL");
  const auto rows = r.Rows();
  ASSERT_EQ(rows.size(), 4u);
  const std::string blank_user(20, ' '), blank_date(8, ' ');
  EXPECT_EQ(rows[0], "11-30-26 " + PadRight("ANN", 20) + " " +
                         PadRight("CALC", 32) + " 10:00 10:01 00:01");
  EXPECT_EQ(rows[1], "12-02-26 " + PadRight("ANN", 20) + " " +
                         PadRight("EDIT", 32) + " 11:00 11:01 00:01");
  EXPECT_EQ(rows[2], blank_date + " " + blank_user + " " +
                         PadRight("MAIL", 32) + " 10:00 10:01 00:01");
  // MAIL is the same as in the row above but is shown, because the user name in front of it has
  // changed.
  EXPECT_EQ(rows[3], blank_date + " " + PadRight("BOB", 20) + " " +
                         PadRight("MAIL", 32) + " 10:00 10:01 00:01");
}

TEST(RuvakReport, RunsAndBlanking) {
  // USERNAME, APPLICATION: ANN's EDIT records form one run sorted by date;
  // BOB's EDIT starts a run of its own.
  FileReport r({Use("BOB", "EDIT", "12-01-26", "08:00:00", "08:10:00"),
                Use("ANN", "EDIT", "12-03-26", "09:00:00", "09:30:00"),
                Use("ANN", "MAIL", "12-04-26", "10:00:00", "        "),
                Use("ANN", "EDIT", "12-01-26", "23:50:00", "00:20:00"),
                Use("ANN", "EDIT", "12-02-26", "        ", "10:00:00")});
  const auto rows = r.Rows();
  ASSERT_EQ(rows.size(), 5u);
  // A stop time earlier than the start counts as the next day: 23:50 to 00:20 is 00:30.
  EXPECT_EQ(rows[0], R("ANN", "EDIT", "12-01-26", "23:50", "00:20", "00:30"));
  // A blank start or stop shows as dashes and leaves the total not available. The record still
  // takes its place by date.
  EXPECT_EQ(rows[1], R("", "", "12-02-26", " --- ", "10:00", " N/A "));
  EXPECT_EQ(rows[2], R("", "", "12-03-26", "09:00", "09:30", "00:30"));
  EXPECT_EQ(rows[3], R("", "MAIL", "12-04-26", "10:00", " --- ", " N/A "));
  EXPECT_EQ(rows[4], R("BOB", "EDIT", "12-01-26", "08:00", "08:10", "00:10"));
}

TEST(RuvakReport, ShorterUserNameSortsFirst) {
  // BOB sorts before BOBBY: its key keeps the blanks.
  FileReport r({Use("BOBBY", "EDIT", "12-01-26", "10:00:00", "10:01:00"),
                Use("BOB", "EDIT", "12-01-26", "10:00:00", "10:01:00")});
  ASSERT_EQ(r.Rows().size(), 2u);
  EXPECT_EQ(r.Rows()[0].substr(0, 6), "BOB   ");
  EXPECT_EQ(r.Rows()[1].substr(0, 6), "BOBBY ");
}

// Applications equal in their first 14 characters keep the order the sort
// leaves them in (here the log's), even against the alphabet.
TEST(RuvakReport, ApplicationsEqualInTheirKeyKeepTheirOrder) {
  FileReport r(
      {Use("ANN", "ACCOUNTING PAYROLL", "12-01-26", "10:00:00", "10:01:00"),
       Use("ANN", "ACCOUNTING PAYABLE", "12-01-26", "10:00:00", "10:01:00")});
  ASSERT_EQ(r.Rows().size(), 2u);
  // Both names begin with the 14 characters "ACCOUNTING PAY", so PAYROLL stays ahead of PAYABLE.
  // Offset 21 is where the application column begins.
  EXPECT_EQ(r.Rows()[0].substr(21, 18), "ACCOUNTING PAYROLL");
  EXPECT_EQ(r.Rows()[1].substr(21, 18), "ACCOUNTING PAYABLE");
}

// Ledger and LEDGER sort together but form separate primary groups, so
// the user names are not sorted across them.
TEST(RuvakReport, ApplicationsOfDifferentCaseFormSeparateGroups) {
  FileReport r({Use("B", "LEDGER", "12-01-26", "10:00:00", "10:01:00"),
                Use("A", "Ledger", "12-01-26", "10:00:00", "10:01:00"),
                Use("A", "LEDGER", "12-01-26", "10:00:00", "10:01:00")},
               [](ruvak::ReportRequest& q) {
                 q.primary_sort = ruvak::kSortApplication;
                 q.secondary_sort = ruvak::kSortUser;
               });
  const auto rows = r.Rows();
  ASSERT_EQ(rows.size(), 3u);
  // Sorted across the whole application, the users would come out A, A, B. Here each row is a
  // group of its own and the log's order B, A, A stays.
  EXPECT_EQ(rows[0].substr(0, 35), PadRight("LEDGER", 32) + " B ");
  EXPECT_EQ(rows[1].substr(0, 35), PadRight("Ledger", 32) + " A ");
  EXPECT_EQ(rows[2].substr(0, 35), PadRight("LEDGER", 32) + " A ");
}

TEST(RuvakReport, NoLimitOnSelectionOrRunSize) {
  std::vector<LogRecord> log;
  for (int i = 0; i < 2500; ++i) {
    // The days run from 28 down to 1 again and again, so the log is never in date order for long
    // and each date occurs about 89 times.
    const int day = 28 - i % 28;
    log.push_back(Use("SAM", "EDIT",
                      (day < 10 ? "11-0" : "11-") + std::to_string(day) + "-26",
                      "10:00:00", "10:01:00"));
  }
  FileReport r(log);
  const auto rows = r.Rows();
  ASSERT_EQ(rows.size(), 2500u);
  EXPECT_EQ(r.f.Text(21, 24, 6), " 2500 ");
  // One run of 2500 records, ordered by date.
  EXPECT_EQ(rows.front().substr(0, 3), "SAM");
  EXPECT_EQ(rows.front().substr(54, 8), "11-01-26");
  std::vector<std::string> dates;
  for (size_t i = 1; i < rows.size(); ++i) {
    // User name and application take the first 53 columns and repeat in the whole run, so they are
    // blank in each row after the first.
    ASSERT_EQ(rows[i].substr(0, 53), std::string(53, ' ')) << i;
    if (rows[i][54] != ' ') dates.push_back(rows[i].substr(54, 8));
  }
  // Each day shows its date once, in ascending order.
  ASSERT_EQ(dates.size(), 27u);
  EXPECT_EQ(dates.front(), "11-02-26");
  EXPECT_EQ(dates.back(), "11-28-26");
  // Plain text order is enough here, since month and year are the same throughout.
  EXPECT_TRUE(std::is_sorted(dates.begin(), dates.end()));
}

// The three levels written plainly from their rule, with strings and
// CompareKeys: the order the report's packed keys must give, ties included.
std::vector<int32_t> PlainPasses(const std::vector<std::string>& keys) {
  const auto count = static_cast<int32_t>(keys.size());
  // Positions count from 1 and slot 0 is a filler, which keeps the test k >= 1 and the gap
  // arithmetic simple.
  std::vector<int32_t> index(keys.size() + 1);
  for (int32_t i = 0; i <= count; ++i) index[static_cast<size_t>(i)] = i;
  auto key = [&](int32_t i) { return keys[static_cast<size_t>(i - 1)]; };
  // This is a Shell sort, which does not keep equal keys in their order by itself. Where ties end
  // up depends on the gaps, so they are taken from the report's own SortGaps; another sequence
  // could give another order.
  for (const int32_t gap : ruvak::SortGaps(count)) {
    for (int32_t t = gap + 1; t <= count; ++t) {
      // Entry t moves down in steps of gap while it is strictly smaller; an equal key stops it.
      // For the keys B, A and gap 1, t = 2 and k = 1 swap once and the result is 2, 1.
      for (int32_t k = t - gap;
           k >= 1 &&
           ruvak::CompareKeys(key(index[k + gap]), key(index[k]), 0) < 0;
           k -= gap) {
        std::swap(index[k], index[k + gap]);
      }
    }
  }
  return std::vector<int32_t>(index.begin() + 1, index.end());
}

std::string Field(const std::string& rec, int16_t key) {
  // The encoded record has no blanks between its fields: name at 0, application at 20, date at 52
  // and start time at 60. These offsets differ from those of a printed row.
  if (key == ruvak::kSortUser) return rec.substr(0, 20);
  if (key == ruvak::kSortApplication) return rec.substr(20, 32);
  return rec.substr(52, 8);
}

// Record numbers (from 0) in report order.
std::vector<int32_t> PlainReportOrder(const std::vector<std::string>& recs,
                                      int16_t p, int16_t s) {
  // Sorts a list of record numbers by the key that key_of gives for each. PlainPasses returns
  // positions from 1 within that list, so 1 is taken off before looking up the record: members 4,
  // 7, 2 with positions 3, 1, 2 give 2, 4, 7.
  auto sorted = [&](const std::vector<int32_t>& members, auto key_of) {
    std::vector<std::string> keys;
    for (const int32_t m : members) keys.push_back(key_of(m));
    std::vector<int32_t> out;
    for (const int32_t i : PlainPasses(keys)) {
      out.push_back(members[static_cast<size_t>(i - 1)]);
    }
    return out;
  };
  auto level = [&](int16_t key) {
    // The key is captured by value because it is a parameter of the outer lambda and is gone by
    // the time the inner one runs.
    return [&, key](int32_t m) {
      return ruvak::LevelSortKey(recs[static_cast<size_t>(m)], key);
    };
  };
  std::vector<int32_t> all;
  for (int32_t i = 0; i < static_cast<int32_t>(recs.size()); ++i) {
    all.push_back(i);
  }
  const std::vector<int32_t> first = sorted(all, level(p));
  std::vector<int32_t> second;
  for (size_t i = 0; i < first.size();) {
    size_t j = i;
    std::vector<int32_t> group;
    // Groups need exactly equal keys, while the sort goes by CompareKeys, which can rank different
    // spellings as equal. LEDGER, Ledger, LEDGER therefore stay side by side as three groups, and
    // the secondary sort never mixes them.
    while (j < first.size() && level(p)(first[j]) == level(p)(first[i])) {
      group.push_back(first[j++]);
    }
    for (const int32_t m : sorted(group, level(s))) second.push_back(m);
    i = j;
  }
  // The third level uses whichever of user, application and date is neither primary nor secondary.
  const int16_t t = ruvak::ThirdKey(p, s);
  auto third = [&](int32_t m) {
    const std::string& rec = recs[static_cast<size_t>(m)];
    // A date is turned into its DateKey to sort by time; a name or application is compared by its
    // whole field, not by LevelSortKey as in the first two levels.
    return t == ruvak::kSortDate ? ruvak::DateKey(rec.substr(52, 8))
                                 : Field(rec, t);
  };
  std::vector<int32_t> order;
  for (size_t i = 0; i < second.size();) {
    size_t j = i;
    std::vector<int32_t> run;
    // The lambda reads j by reference, so it follows the loop below; the check j < second.size()
    // has to come before it. Runs are split on the full text of both fields, so names that share a
    // sort key but differ further on begin a new run.
    auto same = [&](int16_t key) {
      return Field(recs[static_cast<size_t>(second[j])], key) ==
             Field(recs[static_cast<size_t>(second[i])], key);
    };
    while (j < second.size() && same(p) && same(s)) run.push_back(second[j++]);
    for (const int32_t m : sorted(run, third)) order.push_back(m);
    i = j;
  }
  return order;
}

TEST(RuvakReport, OrderEqualsThePlainSteps) {
  // Names equal in their first 10 or 14 characters, in other cases or with
  // bytes above 127; dates with other separators, which the date key does
  // not see but a run boundary does. Each record's start time is its own.
  const char* users[] = {"ALEXANDER1", "ALEXANDER12", "alexander1", "Bob",
                         "BOB",        "bob",         "\x82MILE",   "A",
                         "a",          "ZED"};
  const char* apps[] = {"ACCOUNTING PAYABLE",
                        "ACCOUNTING PAYROLL",
                        "Accounting Payroll",
                        "accounting pay",
                        "EDIT",
                        "Edit",
                        "E",
                        "LEDGER"};
  // 12-01-26 and 12/01/26 are the same day to the date key but different text to a run. 01-15-27
  // is listed twice and so comes up twice as often.
  const char* dates[] = {"12-01-26", "12/01/26", "01-15-27",
                         "12-01-25", "06-30-26", "01-15-27"};
  std::vector<LogRecord> log;
  std::vector<std::string> recs;
  // A fixed seed gives the same sequence of numbers on each run, so a failure can be repeated.
  uint32_t seed = 4242;
  auto next = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short periods, so eight of them are dropped
    // before the remainder is taken.
    return (seed >> 8) % n;
  };
  for (int i = 0; i < 720; ++i) {
    char start[16];
    // One minute per record runs from 00:00 to 11:59, so the hours and minutes alone tell the 720
    // records apart in the printed rows.
    std::snprintf(start, sizeof start, "%02d:%02d:07", i / 60, i % 60);
    const LogRecord r =
        Use(users[next(10)], apps[next(8)], dates[next(6)], start, "23:59:59");
    log.push_back(r);
    recs.push_back(shared::EncodeLogRecord(r));
  }
  for (int16_t p = 0; p < 3; ++p) {
    for (int16_t s = 0; s < 3; ++s) {
      // The report would replace a secondary key equal to the primary, so only the six pairs of
      // different keys are compared.
      if (s == p) continue;
      SCOPED_TRACE(testing::Message() << "primary " << p << " secondary " << s);
      FileReport r(log, [&](ruvak::ReportRequest& q) {
        q.from_user = "";
        // Twenty bytes of the highest value put the end above the lower-case names and the one
        // that starts above 127. With the wide date range, records dated after today are selected
        // too.
        q.to_user = std::string(20, '\xFF');
        q.from_date = "00-00-00";
        q.to_date = "12-31-99";
        q.primary_sort = p;
        q.secondary_sort = s;
      });
      std::vector<std::string> got;
      // The start time is not blanked as a repeat, so it identifies the record in each row. It
      // stands at 63 in a row and at 60 in an encoded record.
      for (const std::string& row : r.Rows()) got.push_back(row.substr(63, 5));
      std::vector<std::string> want;
      for (const int32_t m : PlainReportOrder(recs, p, s)) {
        want.push_back(recs[static_cast<size_t>(m)].substr(60, 5));
      }
      EXPECT_EQ(got, want);
    }
  }
}

TEST(RuvakReport, MissingOrEmptyLog) {
  RuvakFixture f;
  ruvak::FillFormDefaults(f.st.request, platform::Now());
  f.st.request.output_to = ruvak::kOutputDisk;
  f.st.request.output_file = "OUT.TXT";
  f.Run(ReportStep::RunReport);
  EXPECT_FALSE(platform::IsReadableFile(f.LogFile()));  // not created
  const auto lines = Lines(ReadFile(f.dir.File("OUT.TXT")));
  // No title is set here, so the default one adds two lines to the four of an empty untitled
  // report.
  ASSERT_EQ(lines.size(), 6u);  // title, empty, headings, rule, empty, footer
  EXPECT_EQ(f.Text(21, 25, 1), "0");
}

// ---- Printer -------------------------------------------------------------

std::vector<LogRecord> Many(int n) {
  std::vector<LogRecord> log;
  for (int i = 0; i < n; ++i) {
    // Each user name is different and of equal length, so the rows keep the log's order and none
    // has its name blanked; the page tests recognise rows by the leading U.
    log.push_back(Use("U" + std::to_string(1000 + i), "EDIT", "12-01-26",
                      "10:00:00", "10:01:00"));
  }
  return log;
}

struct PrinterReport {
  RuvakFixture f;
  std::vector<std::string> lines;
  PrinterReport(const std::vector<LogRecord>& records, const std::string& pif,
                const std::string& title) {
    WriteFile(f.LogFile(), LogBytes(records));
    // An empty pif leaves the file out altogether, and the report then uses LPT1 with 66 lines.
    if (!pif.empty()) WriteFile(f.dir.File("TALVEN.PIF"), pif);
    ruvak::FillFormDefaults(f.st.request, platform::Now());
    f.st.request.report_title = title;
    f.st.request.output_to = ruvak::kOutputPrinter;
    f.Run(ReportStep::RunReport);
    lines = Lines(ReadFile(f.dir.File("LPT1.OUT")));
  }
};

TEST(RuvakReport, PrinterPages) {
  struct Case {
    int records;
    std::string pif;
    std::string title;
    size_t lines;
    int rows_on_first_page;
  };
  // A page gives up 12 lines with a title and 10 without, so 66 lines hold 54 or 56 rows. At 13
  // lines a titled page holds one row: three records fill three pages, the empty page after a full
  // one makes four, and 4 * 13 = 52.
  const Case cases[] = {
      {60, "", "T", 132, 54},  // defaults: LPT1, 66
      {60, "LPT1, 66 \r\n", "", 132, 56},
      {54, "LPT1, 66 \r\n", "T", 132,
       54},                              // exactly full: an empty page follows
      {3, "LPT1, 13 \r\n", "T", 52, 1},  // the third row fills page 3
      {0, "LPT1, 20 \r\n", "", 20, 0},
  };
  for (const Case& c : cases) {
    PrinterReport p(Many(c.records), c.pif, c.title);
    ASSERT_EQ(p.lines.size(), c.lines) << c.records << c.pif;
    // Three empty lines come first. A title then takes index 3 and an empty line index 4, which
    // moves the headings from 3 to 5.
    const size_t top = c.title.empty() ? 3 : 5;
    EXPECT_EQ(p.lines[0], "");
    EXPECT_EQ(p.lines[2], "");
    EXPECT_EQ(p.lines[top], kHeadings);
    EXPECT_EQ(p.lines[top + 1], std::string(80, '='));
    int rows = 0;
    // Stops at the first line that is not a full row: the padding, or the empty line before the
    // footer.
    for (size_t i = top + 2;
         i < p.lines.size() && p.lines[i].size() == 80 && p.lines[i][0] == 'U';
         ++i) {
      ++rows;
    }
    EXPECT_EQ(rows, c.rows_on_first_page) << c.records << c.pif;
  }
}

TEST(RuvakReport, PrinterFooterLines) {
  PrinterReport p(Many(60), "LPT1, 66 \r\n", "Title");
  ASSERT_EQ(p.lines.size(), 132u);
  EXPECT_EQ(p.lines[3], std::string(38, ' ') + "Title");
  // Rows fill indexes 7 to 60, so 61 is the empty line before the footer at 62, and 63 to 65 close
  // the page.
  EXPECT_EQ(p.lines[61], "");
  EXPECT_EQ(p.lines[62].substr(36, 6), "-  1 -");
  EXPECT_EQ(p.lines[63], "");
  EXPECT_EQ(p.lines[65], "");
  EXPECT_EQ(p.lines[69], std::string(38, ' ') + "Title");
  // The second page begins at index 66 and its first row 7 lines further on. After 54 rows on page
  // 1 that is record 54, U1054.
  EXPECT_EQ(p.lines[66 + 7].substr(0, 5), "U1054");
  EXPECT_EQ(p.lines[66 + 62].substr(36, 6), "-  2 -");
  // The last page is padded with empty rows up to its footer.
  EXPECT_EQ(p.lines[66 + 7 + 6], "");
}

TEST(RuvakReport, OutputFailures) {
  struct Case {
    int16_t output;
    std::string file;
    std::string pif;
    std::string message;
  };
  // The disk cases name a directory that does not exist; the printer case has a PIF line whose
  // port is "(none)". Each must end in a message on row 22 and wait for [RETURN].
  const Case cases[] = {
      {ruvak::kOutputDisk, "NODIR\\OUT.TXT", "",
       "Cannot create NODIR\\OUT.TXT"},
      // A long name gives way to the reason.
      {ruvak::kOutputDisk, "NODIR\\" + std::string(50, 'L') + ".TXT", "",
       "LLL.TXT: No such file or directory"},
      {ruvak::kOutputPrinter, "", "(none), 66 \r\n",
       "No printer port is configured"},
  };
  for (const Case& c : cases) {
    RuvakFixture f;
    WriteFile(f.LogFile(), LogBytes(Many(3)));
    if (!c.pif.empty()) WriteFile(f.dir.File("TALVEN.PIF"), c.pif);
    ruvak::FillFormDefaults(f.st.request, platform::Now());
    f.st.request.output_to = c.output;
    f.st.request.output_file = c.file;
    // Keys typed while the run works are thrown away; these come later.
    platform::script::PushWait(10);
    PushKeys({Ch('x')});
    f.Run(ReportStep::RunReport);
    EXPECT_NE(f.Row(22).find(c.message), std::string::npos) << f.Row(22);
    EXPECT_EQ(f.Text(24, 31, 19), "[RETURN] - CONTINUE");
    EXPECT_EQ(f.ErrorTones(), 1);
  }
}

TEST(RuvakReport, ReturnAfterAnOutputFailureGoesBackToTheMenu) {
  RuvakFixture f;
  ruvak::FillFormDefaults(f.st.request, platform::Now());
  f.st.request.output_to = ruvak::kOutputDisk;
  f.st.request.output_file = "NODIR\\OUT.TXT";
  platform::script::PushWait(10);
  PushKeys({kRet});
  f.Run(ReportStep::RunReport);
  EXPECT_EQ(f.Text(3, 36, 9), "R U V A K");  // back in the main menu
}

// A report file never replaces a file of the installation: by name in any
// spelling, or through a link to one of them (SETUP.EXE's target too).
TEST(RuvakReport, OutputNameOfAnInstallationFileIsRefused) {
  const char* const names[] = {"talven.usr",   "TALVEN.SET", "Talven.Toml",
                               "TALVEN.PIF",   "setup.exe",  "START001.BAT",
                               "TALVEN.003",   "talven.sys", "LINK.TXT",
                               "ELSEWHERE.TXT"};
  for (const char* name : names) {
    testing_support::TempDir other;
    RuvakFixture f;  // its directory is the current one
    WriteFile(f.LogFile(), LogBytes(Many(2)));
    WriteFile(f.dir.File("TALVEN.USR"), "users");
    // The program lies outside the installation directory under another name, so it can be
    // recognised only by following the SETUP.EXE link to it.
    WriteFile(other.File("talven-setup"), "program");
    ::symlink(other.File("talven-setup").c_str(),
              f.dir.File("SETUP.EXE").c_str());
    ::symlink(f.dir.File("TALVEN.USR").c_str(), f.dir.File("LINK.TXT").c_str());
    std::string output = name;
    // Gives the link's target by its full path, a name that by itself has nothing in common with
    // the installation's files.
    if (output == "ELSEWHERE.TXT") output = other.File("talven-setup");
    ruvak::FillFormDefaults(f.st.request, platform::Now());
    f.st.request.output_to = ruvak::kOutputDisk;
    f.st.request.output_file = output;
    platform::script::PushWait(10);
    f.Run(ReportStep::RunReport);
    EXPECT_NE(f.Row(22).find("a file of the installation"), std::string::npos)
        << name << ": " << f.Row(22);
    // Beyond the message, the contents show that neither file was opened for writing and cut to
    // nothing.
    EXPECT_EQ(ReadFile(f.dir.File("TALVEN.USR")), "users");
    EXPECT_EQ(ReadFile(other.File("talven-setup")), "program");
  }
}

// "C:NAME" is NAME in the current directory; blanks after a name are not
// part of it.
TEST(RuvakReport, OutputNamesAsDosReadsThem) {
  const struct {
    std::string typed;
    std::string written;
  } cases[] = {{"C:R1.TXT", "R1.TXT"}, {"OUT2.TXT   ", "OUT2.TXT"}};
  for (const auto& c : cases) {
    FileReport r(Many(3),
                 [&](ruvak::ReportRequest& q) { q.output_file = c.typed; });
    EXPECT_TRUE(std::filesystem::is_regular_file(r.f.dir.File(c.written)))
        << c.typed;
    // The drive letter must lead to the current directory and not to the root of the file system.
    EXPECT_FALSE(std::filesystem::exists("/" + c.written)) << c.typed;
    // Looks through the whole directory, as a file made with the blanks kept would have a name the
    // first check does not ask for.
    for (const auto& entry :
         std::filesystem::directory_iterator(r.f.dir.path())) {
      EXPECT_NE(entry.path().string().back(), ' ') << entry.path();
    }
  }
}

TEST(RuvakReport, DamagedPrinterFilePrintsWithTheDefaults) {
  RuvakFixture f;
  WriteFile(f.LogFile(), LogBytes(Many(2)));
  WriteFile(f.dir.File("TALVEN.PIF"), "LPT1 sixty-six\r\n");
  ruvak::FillFormDefaults(f.st.request, platform::Now());
  f.st.request.output_to = ruvak::kOutputPrinter;
  f.Run(ReportStep::RunReport);
  // The damage is reported but does not stop the run: two records still print as one full page of
  // 66 lines on LPT1.
  EXPECT_NE(f.Row(22).find("TALVEN.PIF is damaged"), std::string::npos);
  EXPECT_EQ(Lines(ReadFile(f.dir.File("LPT1.OUT"))).size(), 66u);
}

// ---- Screen ----------------------------------------------------------------

struct ScreenReport {
  RuvakFixture f;
  ScreenReport(int records, const std::string& title,
               const std::vector<Key>& keys) {
    WriteFile(f.LogFile(), LogBytes(Many(records)));
    ruvak::FillFormDefaults(f.st.request, platform::Now());
    f.st.request.report_title = title;
    // Output goes to the screen by default. The wait keeps the keys back until the first page is
    // up, so that they reach its prompt; with no keys the run is left standing at that prompt.
    platform::script::PushWait(10);
    PushKeys(keys);
    f.Run(ReportStep::RunReport);
  }
};

TEST(RuvakReport, ScreenPageWithTitle) {
  ScreenReport s(25, "Usage", {});
  RuvakFixture& f = s.f;
  EXPECT_EQ(f.Text(1, 1, 43), std::string(38, ' ') + "Usage");
  EXPECT_EQ(f.Attr(1, 39), A(kTitle, kBackground));
  EXPECT_EQ(f.Text(2, 1, 80), std::string(80, ' '));
  EXPECT_EQ(f.Text(3, 1, 80), kHeadings);
  EXPECT_EQ(f.Attr(3, 1), A(kTitle, kBackground));
  // The rule has a joint at columns 21, 54, 63, 69 and 75, where the rows below have their
  // vertical lines in place of blanks.
  std::string rule = std::string(20, '\xCD') + "\xD1" +
                     std::string(32, '\xCD') + "\xD1" + std::string(8, '\xCD') +
                     "\xD1" + std::string(5, '\xCD') + "\xD1" +
                     std::string(5, '\xCD') + "\xD1" + std::string(5, '\xCD');
  EXPECT_EQ(f.Text(4, 1, 80), rule);
  EXPECT_EQ(f.Attr(4, 1), A(kFrame, kBackground));
  // Title, empty line, headings and rule take rows 1 to 4, rows 5 to 23 hold 19 records, and row
  // 25 is the prompt.
  for (int row = 5; row <= 23; ++row) {
    EXPECT_EQ(f.Text(row, 1, 5), "U" + std::to_string(1000 + row - 5)) << row;
    EXPECT_EQ(f.Text(row, 21, 1), "\xB3");
    EXPECT_EQ(f.Attr(row, 21), A(kFrame, kBackground));
    EXPECT_EQ(f.Attr(row, 1), A(kText, kBackground));
    // The literal is split because a hex escape takes in all hex digits that follow it, and the
    // zeros of 00:01 would become part of it.
    EXPECT_EQ(f.Text(row, 75, 6),
              "\xB3"
              "00:01");
  }
  EXPECT_EQ(f.Text(24, 1, 80), std::string(80, ' '));
  EXPECT_EQ(f.Text(25, 1, 7), "Page: 1");
  EXPECT_EQ(f.Attr(25, 1), A(kTitle, kBackground));
  EXPECT_EQ(f.Attr(25, 7), A(kText, kBackground));
  EXPECT_EQ(f.Text(25, 55, 26), "Press [RETURN] to continue");
  // Column 61 is the bracket of [RETURN], 6 columns after the start of "Press"; the key's name is
  // in the title colour, the words around it in the text colour.
  EXPECT_EQ(f.Attr(25, 61), A(kTitle, kBackground));
  EXPECT_FALSE(f.st.screen.grid.cursor_visible);
}

TEST(RuvakReport, ScreenNextPageAndEnd) {
  // A wrong key at the prompt sounds; [RETURN] shows the next page, whose
  // first row shows every value again.
  ScreenReport s(25, "Usage", {Ch('x'), kRet});
  RuvakFixture& f = s.f;
  EXPECT_EQ(f.ErrorTones(), 1);
  EXPECT_EQ(f.Text(25, 1, 7), "Page: 2");
  // Page 1 took U1000 to U1018, so this one holds U1019 to U1024 in rows 5 to 10 and row 11 is the
  // first empty one.
  for (int row = 5; row <= 10; ++row) {
    EXPECT_EQ(f.Text(row, 1, 5), "U" + std::to_string(1019 + row - 5)) << row;
  }
  EXPECT_EQ(f.Text(11, 1, 80), std::string(80, ' '));
  EXPECT_EQ(f.Text(25, 39, 42), "End of report.  Press [RETURN] to continue");
  EXPECT_EQ(f.Attr(25, 61), A(kTitle, kBackground));
  EXPECT_EQ(f.Attr(25, 70), A(kText, kBackground));
}

TEST(RuvakReport, ScreenWithoutTitleHas21Rows) {
  ScreenReport s(30, "", {});
  EXPECT_EQ(s.f.Text(1, 1, 80), kHeadings);
  // Without the title and its empty line the rows start at 3, two higher, so row 23 is the 21st
  // record, U1020.
  EXPECT_EQ(s.f.Text(23, 1, 5), "U1020");
  EXPECT_EQ(s.f.Text(25, 55, 5), "Press");
}

TEST(RuvakReport, ScreenPagesAtTheirEdges) {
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
    // Compares two truths: whether row 5 is empty, and whether the case expects that.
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

TEST(RuvakReport, EscEndsTheScreenReport) {
  ScreenReport s(25, "Usage", {kEscKey});
  EXPECT_EQ(s.f.Text(3, 36, 9), "R U V A K");
  ScreenReport e(2, "Usage", {kEscKey});  // at the end message as well
  EXPECT_EQ(e.f.Text(3, 36, 9), "R U V A K");
}

TEST(RuvakReport, AbortPromptDuringSelection) {
  // [ESC] then N: the status line comes back and the count goes on.
  FileReport no(Many(4), [](ruvak::ReportRequest&) {
    // No wait comes before these keys: they must be there while records are being selected, as
    // that is when [ESC] brings up the question.
    PushKeys({kEscKey, Ch('n')});
  });
  EXPECT_EQ(no.Rows().size(), 4u);
  // "  [ESC] - ABORT/EXIT  " came back; the end replaced its middle.
  EXPECT_EQ(no.f.Text(24, 30, 22), " [RETURN] - CONTINUE  ");
  EXPECT_EQ(no.f.Text(21, 24, 3), " 4 ");
  EXPECT_EQ(no.f.Clicks(), 1);

  // [ESC] then Y: back to the main menu, no output made.
  RuvakFixture yes;
  WriteFile(yes.LogFile(), LogBytes(Many(4)));
  ruvak::FillFormDefaults(yes.st.request, platform::Now());
  yes.st.request.output_to = ruvak::kOutputDisk;
  yes.st.request.output_file = "OUT.TXT";
  PushKeys({kEscKey, Ch('y')});
  yes.Run(ReportStep::RunReport);
  EXPECT_EQ(yes.Text(3, 36, 9), "R U V A K");
  // The question is answered during selection, before the output file is created, so none is left
  // behind.
  EXPECT_FALSE(platform::IsReadableFile(yes.dir.File("OUT.TXT")));
}

TEST(RuvakReport, AbortPromptLayout) {
  RuvakFixture f;
  WriteFile(f.LogFile(), LogBytes(Many(4)));
  ruvak::FillFormDefaults(f.st.request, platform::Now());
  PushKeys({kEscKey});
  f.Run(ReportStep::RunReport);
  EXPECT_EQ(f.Text(24, 2, 78),
            std::string(31, ' ') + "ABORT (Y/N)?  " + std::string(33, ' '));
  EXPECT_EQ(f.Attr(24, 33), A(kTitle, kBackground));
  EXPECT_TRUE(f.st.screen.grid.cursor_visible);
  // The question starts at column 33 and its 12 characters end at 44; one blank follows and the
  // cursor waits at 46.
  EXPECT_EQ(f.st.screen.grid.cursor_col, 46);
  EXPECT_EQ(f.Text(21, 24, 3), " 1 ");  // asked after the first record
}

}  // namespace
}  // namespace ruvak_test
