// talven-setup log --totals over two installations, one with an archive of
// a full log, with unfinished records, a record past midnight and a month
// boundary; every figure below is worked out by hand from the records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/script.h"
#include "setup/commands.h"
#include "setup/usage_totals.h"
#include "shared/usage_log.h"
#include "tests/support/test_support.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

struct SetupRun {
  int status;
  std::string out;
  std::string err;
};

SetupRun RunSetup(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = setup::SetupMain(args, out, err);
  return {status, out.str(), err.str()};
}

std::string Log(const std::vector<shared::LogRecord>& records) {
  std::string bytes = shared::EncodeLogRecord(
      {"", "TALVEN", "01-01-27", " " + std::to_string(records.size() + 2), ""});
  bytes += std::string(76, '\0');
  for (const auto& r : records) bytes += shared::EncodeLogRecord(r);
  return bytes;
}

// lab1/TALVEN.001, the archive:
//   ANN Calc 2027-01-30 09:00:00-09:30:00   0:30:00
//   BOB Edit 2027-01-31 23:50:00-00:20:00   0:30:00 (past midnight)
//   ANN Calc 2027-01-31 10:00:00-10:45:30   0:45:30
// lab1/TALVEN.LOG:
//   ANN Calc 2027-02-01 08:00:00-08:10:00   0:10:00
//   BOB DOS  2027-02-01 09:00:00            unfinished
//   ANN Edit 2027-02-02 13:00:00-14:00:15   1:00:15
//   ANN Calc 2027-02-02 15:00:00            unfinished
// lab2/TALVEN.LOG:
//   CAT Calc 2027-01-15 07:00:00-07:05:00   0:05:00
//   ANN Calc 2027-02-03 10:00:00-10:20:00   0:20:00
struct Site {
  TempDir tmp;
  std::string lab1 = tmp.File("lab1"), lab2 = tmp.File("lab2");
  Site() {
    platform::script::Reset();
    std::filesystem::create_directories(lab1);
    std::filesystem::create_directories(lab2);
    WriteFile(lab1 + "/TALVEN.001",
              Log({{"ANN", "Calc", "01-30-27", "09:00:00", "09:30:00"},
                   {"BOB", "Edit", "01-31-27", "23:50:00", "00:20:00"},
                   {"ANN", "Calc", "01-31-27", "10:00:00", "10:45:30"}}));
    WriteFile(lab1 + "/TALVEN.LOG",
              Log({{"ANN", "Calc", "02-01-27", "08:00:00", "08:10:00"},
                   {"BOB", "DOS", "02-01-27", "09:00:00", ""},
                   {"ANN", "Edit", "02-02-27", "13:00:00", "14:00:15"},
                   {"ANN", "Calc", "02-02-27", "15:00:00", ""}}));
    WriteFile(lab2 + "/TALVEN.LOG",
              Log({{"CAT", "Calc", "01-15-27", "07:00:00", "07:05:00"},
                   {"ANN", "Calc", "02-03-27", "10:00:00", "10:20:00"}}));
  }
};

TEST(UsageTotalsTest, PerUserOverTwoInstallationsAndAnArchive) {
  Site site;
  // ANN: 0:30:00 + 0:45:30 + 0:10:00 + 1:00:15 + 0:20:00 = 2:45:45 in 5
  // runs, 1 unfinished; BOB: 0:30:00 in 1, 1 unfinished; CAT: 0:05:00.
  // All: 7 runs, 3:20:45, 2 unfinished, 2027-01-15 to 2027-02-03.
  const SetupRun run = RunSetup({"log", "--totals", site.lab1, site.lab2});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "user   runs     time  first       last        unfinished\n"
            "ANN       5  2:45:45  2027-01-30  2027-02-03           1\n"
            "BOB       1  0:30:00  2027-01-31  2027-02-01           1\n"
            "CAT       1  0:05:00  2027-01-15  2027-01-15           0\n"
            "--------------------------------------------------------\n"
            "total     7  3:20:45  2027-01-15  2027-02-03           2\n");
}

TEST(UsageTotalsTest, PerMonthAndPerDayKeepTheRecordOnItsStartDate) {
  Site site;
  // January: 0:30:00 + 0:30:00 (BOB's, begun on the 31st) + 0:45:30 =
  // 1:45:30 = 105.50 minutes; February: 0:10:00 + 1:00:15 = 70.25 minutes,
  // 2 unfinished.
  const SetupRun month =
      RunSetup({"log", "--totals", "--by", "month", "--csv", site.lab1});
  ASSERT_EQ(month.status, 0) << month.err;
  EXPECT_EQ(month.out,
            "month,runs,minutes,first,last,unfinished\n"
            "2027-01,3,105.50,2027-01-30,2027-01-31,0\n"
            "2027-02,2,70.25,2027-02-01,2027-02-02,2\n");

  // From 2027-01-31 to 2027-02-01, by day and installation.
  const SetupRun day = RunSetup({"log", "--totals", "--csv", "--by=day",
                                 "--by=installation", "--from", "2027-01-31",
                                 "--to=2027-02-01", site.lab1, site.lab2});
  ASSERT_EQ(day.status, 0) << day.err;
  EXPECT_EQ(day.out,
            "day,installation,runs,minutes,first,last,unfinished\n"
            "2027-01-31," +
                site.lab1 +
                ",2,75.50,2027-01-31,2027-01-31,0\n"
                "2027-02-01," +
                site.lab1 + ",1,10.00,2027-02-01,2027-02-01,1\n");
}

TEST(UsageTotalsTest, PerUserAndApplicationInFebruary) {
  Site site;
  // ANN Calc: 0:10:00 (1 run) and 1 unfinished; ANN Edit 1:00:15; BOB DOS
  // only unfinished: no time guessed for it.
  const SetupRun run =
      RunSetup({"log", "--totals", "--csv", "--by", "user", "--by",
                "application", "--from", "2027-02-01", site.lab1});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "user,application,runs,minutes,first,last,unfinished\n"
            "ANN,Calc,1,10.00,2027-02-01,2027-02-02,1\n"
            "ANN,Edit,1,60.25,2027-02-02,2027-02-02,0\n"
            "BOB,DOS,0,0.00,2027-02-01,2027-02-01,1\n");
}

TEST(UsageTotalsTest, ChartFitsTheTerminalWidth) {
  Site site;
  // 60 columns: "ANN" 3, two blanks, the bar, two blanks, "2:45:45" 7,
  // "  +1 unfinished" 15 leave 31 for the longest bar (ANN, 9945 s). BOB's
  // 1800 s is 1800 * 31 / 9945 = 5.6, so 6; CAT's 300 s is 0.9, so 1.
  // Each # stands for 9945 / 31 = 320.8 s, about 0:05:21.
  ::setenv("COLUMNS", "60", 1);
  const SetupRun run =
      RunSetup({"log", "--totals", "--chart", site.lab1, site.lab2});
  ::unsetenv("COLUMNS");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "time by user (each # about 0:05:21)\n"
            "ANN  " +
                std::string(31, '#') +
                "  2:45:45  +1 unfinished\n"
                "BOB  " +
                std::string(6, '#') + std::string(25, ' ') +
                "  0:30:00  +1 unfinished\n"
                "CAT  #" +
                std::string(30, ' ') + "  0:05:00\n");
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 60u) << line;
  }
  // lab2 at 80 columns: 80 - 3 - 2 - 2 - 7 leaves 66 for ANN's 1200 s;
  // CAT's 300 s is 16.5, so 17. Too narrow a terminal still gets 10.
  for (const auto& [columns, ann, cat] :
       {std::tuple<const char*, size_t, size_t>{"80", 66, 17}, {"20", 10, 3}}) {
    ::setenv("COLUMNS", columns, 1);
    const SetupRun lab2 = RunSetup({"log", "--totals", "--chart", site.lab2});
    ::unsetenv("COLUMNS");
    EXPECT_NE(lab2.out.find("ANN  " + std::string(ann, '#') + "  0:20:00\n"),
              std::string::npos)
        << lab2.out;
    EXPECT_NE(lab2.out.find("CAT  " + std::string(cat, '#') +
                            std::string(ann - cat, ' ') + "  0:05:00\n"),
              std::string::npos)
        << lab2.out;
  }
}

TEST(UsageTotalsTest, WrongUse) {
  Site site;
  for (const std::vector<std::string>& bad : {
           std::vector<std::string>{"log", "--totals", "--by", "week",
                                    site.lab1},
           {"log", "--totals", "--by"},
           {"log", "--totals", "--from", "2027-02-30", site.lab1},
           {"log", "--totals", "--from", "2027-03-01", "--to", "2027-02-01",
            site.lab1},
           {"log", "--totals", "--csv", "--chart", site.lab1},
           {"log", "--totals", "--journal"},
           {"log", "--totals"},
           {"log", "--csv", "--by", "user", site.lab1},
       }) {
    EXPECT_EQ(RunSetup(bad).status, 2) << bad[2];
  }
  // An installation that cannot be read is named; the others still count.
  const SetupRun missing =
      RunSetup({"log", "--totals", "--csv", site.lab2, site.tmp.File("gone")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find(site.tmp.File("gone")), std::string::npos);
  EXPECT_EQ(missing.out,
            "user,runs,minutes,first,last,unfinished\n"
            "ANN,1,20.00,2027-02-03,2027-02-03,0\n"
            "CAT,1,5.00,2027-01-15,2027-01-15,0\n");
}

}  // namespace
