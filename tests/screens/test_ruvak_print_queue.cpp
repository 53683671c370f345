// Printing through the machine's print queues: the queues offered after
// the PC ports, the queue kept in TALVEN.PIF, a report to a queue as one
// job of the same bytes a port receives, and a refused job.
#include <gtest/gtest.h>

#include "platform/script_services.h"
#include "ruvak/printer_config.h"
#include "ruvak/report_form.h"
#include "tests/screens/ruvak_fixture.h"

namespace ruvak_test {
namespace {

using platform::Key;
using platform::scan::kEnd;
using platform::scan::kHome;
using platform::scan::kLeft;
using platform::scan::kRight;
using ruvak::ReportStep;
using testing_support::ReadFile;
using testing_support::WriteFile;

// Drives the printer configuration and the report run with scripted ports, print queues and keys,
// then reads back the screen rows, TALVEN.PIF and the recorded print jobs. The queue names pass a
// filter before they join the port list, and the name saved in TALVEN.PIF decides whether a report
// goes to a port file or to a queue. PrintReport prepares the log, the PIF line and the request
// for the tests of the report run; its LPT1 output serves as the yardstick for the bytes of a
// queue job.
const Key kRet = Ch(13), kEscKey = Ch(27);

// Three of twelve names survive, in their given order. A comma, a blank or tab, a leading dash, a
// PC port name in any case, "(none)" and the empty name are refused; 40 characters are still
// taken, 41 are not.
TEST(RuvakPrintQueue, UsableQueueNames) {
  EXPECT_EQ(
      ruvak::UsableQueues({"office", "bad,name", "with blank", "-d", "LPT2",
                           "com1", "(none)", "", std::string(41, 'q'),
                           std::string(40, 'q'), "tab\tname", "lab_laser@2"}),
      (std::vector<std::string>{"office", std::string(40, 'q'),
                                "lab_laser@2"}));
  // A PC port is LPT or COM with exactly one digit, in any case, so LPT10 below counts as a queue
  // name.
  for (const char* pc : {"LPT1", "lpt3", "COM7", "Com9"})
    EXPECT_TRUE(ruvak::IsPcPortText(pc));
  for (const char* queue : {"LPT", "LPT10", "office", "(none)"}) {
    EXPECT_FALSE(ruvak::IsPcPortText(queue)) << queue;
  }
}

TEST(RuvakPrintQueue, QueuesFollowThePortsAndAreSaved) {
  // The list is LPT1, office, lab-laser once "bad,name" is filtered out. Two Rights from LPT1
  // therefore reach lab-laser, and End followed by Right wraps round to LPT1.
  const struct {
    std::string file;
    std::vector<Key> keys;  // before [ESC] and y
    std::string saved;
  } cases[] = {
      {"", {}, "LPT1, 66 \r\n"},
      {"", {Ext(kRight), Ext(kRight)}, "lab-laser, 66 \r\n"},
      {"office, 60 \r\n", {}, "office, 60 \r\n"},
      {"gone, 66 \r\n", {}, "LPT1, 66 \r\n"},  // a queue no longer there
      {"office, 66 \r\n", {Ext(kEnd), Ext(kRight)}, "LPT1, 66 \r\n"},
  };
  for (const auto& c : cases) {
    RuvakFixture f;
    platform::script::SetEquipment({640, 1, 0, 0});
    platform::script::SetPrintQueues({"office", "bad,name", "lab-laser"}, true);
    // An empty string stands for no file at all, which starts the screen on LPT1 with 66 lines.
    if (!c.file.empty()) WriteFile(f.dir.File("TALVEN.PIF"), c.file);
    PushKeys(c.keys);
    PushKeys({kEscKey, Ch('y')});
    f.Run(ReportStep::ConfigurePrinter);
    EXPECT_EQ(ReadFile(f.dir.File("TALVEN.PIF")), c.saved)
        << c.file << c.keys.size();
  }
  // The block of 16 + 6 + 8 + 11 columns centred on column 40: x = 20.
  RuvakFixture f;
  platform::script::SetEquipment({640, 1, 0, 0});
  platform::script::SetPrintQueues({"office", "lab-laser"}, true);
  WriteFile(f.dir.File("TALVEN.PIF"), "office, 66 \r\n");
  f.Run(ReportStep::ConfigurePrinter);
  EXPECT_EQ(f.Text(13, 22, 13), "Printer port:");
  // Each entry is its name with one blank on both sides, so office covers columns 42 to 49 and
  // lab-laser starts at 50.
  EXPECT_EQ(f.Text(13, 36, 25), " LPT1  office  lab-laser ");
  EXPECT_EQ(f.Attr(13, 36), A(kText, kBackground));
  EXPECT_EQ(f.Attr(13, 42), A(kBarFg + 16, kBarBg));
  EXPECT_EQ(f.Attr(13, 49), A(kBarFg + 16, kBarBg));
  EXPECT_EQ(f.Attr(13, 50), A(kText, kBackground));
  EXPECT_EQ(f.Text(15, 20, 15), "Lines per page:");
}

TEST(RuvakPrintQueue, ManyQueuesScrollWithinTheFrame) {
  // Eight entries of 13 columns need 104, more than a row holds, so the list has to scroll to show
  // the last one.
  std::vector<std::string> queues;
  for (int i = 1; i <= 8; ++i)
    queues.push_back("queue-" + std::to_string(i) + "-abc");
  RuvakFixture f;
  platform::script::SetEquipment({640, 0, 0, 0});
  platform::script::SetPrintQueues(queues, true);
  // Read before the run, so that the comparison afterwards shows the long list did not write over
  // column 80.
  const std::string frame = f.Text(13, 80, 1);
  PushKeys({Ext(kEnd)});
  f.Run(ReportStep::ConfigurePrinter);
  EXPECT_EQ(f.Text(13, 4, 13), "Printer port:");  // x = 2
  EXPECT_NE(f.Row(13).find(" queue-8-abc "), std::string::npos) << f.Row(13);
  EXPECT_EQ(f.Row(13).find("queue-1-abc"), std::string::npos) << f.Row(13);
  EXPECT_EQ(f.Text(13, 80, 1), frame);

  RuvakFixture g;
  platform::script::SetEquipment({640, 0, 0, 0});
  platform::script::SetPrintQueues(queues, true);
  // Going to the end and back must scroll the list back too: queue-1 stands at column 18 again,
  // right after the 16 label columns from x = 2.
  PushKeys({Ext(kEnd), Ext(kHome)});
  g.Run(ReportStep::ConfigurePrinter);
  EXPECT_EQ(g.Text(13, 18, 13), " queue-1-abc ");
  EXPECT_EQ(g.Row(13).find("queue-8-abc"), std::string::npos) << g.Row(13);
}

std::vector<shared::LogRecord> Records() {
  std::vector<shared::LogRecord> log;
  for (int i = 0; i < 60; ++i) {
    // Records 0, 7, 14 and so on have no stop time, so the byte comparison also covers rows
    // without a total.
    log.push_back(Use("U" + std::to_string(1000 + i), "EDIT", "12-01-26",
                      "10:00:00", i % 7 == 0 ? "" : "10:01:00"));
  }
  return log;
}

// Runs a printer report with pif and returns the fixture's record.
std::string PrintReport(RuvakFixture& f, const std::string& pif,
                        const std::string& title) {
  WriteFile(f.LogFile(), LogBytes(Records()));
  WriteFile(f.dir.File("TALVEN.PIF"), pif);
  // The defaults include a title and must go in before the fields set below, or they would replace
  // them.
  ruvak::FillFormDefaults(f.st.request, platform::Now());
  f.st.request.report_title = title;
  f.st.request.output_to = ruvak::kOutputPrinter;
  f.Run(ReportStep::RunReport);
  // Row 22 is where a failed output leaves its message.
  return f.Row(22);
}

TEST(RuvakPrintQueue, AReportIsOneJobOfThePortsBytes) {
  RuvakFixture port;
  PrintReport(port, "LPT1, 40 \r\n", "Lab usage");
  const std::string port_bytes = ReadFile(port.dir.File("LPT1.OUT"));
  size_t lines = 0;
  for (size_t at = port_bytes.find("\r\n"); at != std::string::npos;
       at = port_bytes.find("\r\n", at + 2)) {
    ++lines;
  }
  // A titled page spends 12 of its lines on margins, headings and footer, so 40 lines hold 28 rows
  // and 60 records need 28 + 28 + 4.
  EXPECT_EQ(lines, 120u);  // three whole pages of 40 lines

  for (const std::string title : {"Lab usage", ""}) {
    RuvakFixture f;
    PrintReport(f, "office, 40 \r\n", title);
    const auto& jobs = platform::script::PrintJobs();
    // One job in the second round too means that the list of jobs starts afresh with each fixture.
    // The assertion also guards the jobs[0] reads below.
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].queue, "office");
    EXPECT_EQ(jobs[0].title, title.empty() ? "Usage report" : title);
    // The port's report carried a title, so only the titled job can match it byte for byte.
    if (!title.empty()) EXPECT_EQ(jobs[0].bytes, port_bytes);
    EXPECT_EQ(f.Text(24, 31, 19), "[RETURN] - CONTINUE");
    EXPECT_NE(f.Row(21).find("Printing...done."), std::string::npos)
        << f.Row(21);
  }
}

TEST(RuvakPrintQueue, RefusedJobOrMissingCupsGivesTheFailureLine) {
  RuvakFixture f;
  platform::script::SetPrintRefusal("The printer or class does not exist.");
  const std::string row = PrintReport(f, "office, 66 \r\n", "");
  EXPECT_NE(
      row.find("Cannot print on office: The printer or class does not exist."),
      std::string::npos)
      << row;
  EXPECT_EQ(f.Text(24, 31, 19), "[RETURN] - CONTINUE");
  EXPECT_TRUE(platform::script::PrintJobs().empty());
}

}  // namespace
}  // namespace ruvak_test
