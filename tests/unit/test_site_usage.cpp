// Beyond one installation in talven-setup: the [system_log] table and its
// TALVEN.SYS, the CSV of several installations with their log archives,
// and the same CSV from a recorded journalctl JSON export.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "platform/script.h"
#include "setup/commands.h"
#include "setup/config_toml.h"
#include "setup/usage_csv.h"
#include "shared/usage_log.h"
#include "tests/support/test_support.h"

namespace {

using testing_support::ReadFile;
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

const char kSmallConfig[] = R"([settings]
system_title = "Lab"
SYSTEM_LOG
[[main_menu]]
title = "Main"
sub_menu = 0
access = [1]
[[sub_menu]]
number = 0
[[sub_menu.entry]]
title = "Sub"
access = [1]
command = "date"
[[user]]
name = "ANN"
password = "X"
access_number = 1
)";

std::string Config(const std::string& system_log) {
  std::string text = kSmallConfig;
  text.replace(text.find("SYSTEM_LOG"), 10, system_log);
  return text;
}

TEST(SiteUsageTest, SystemLogTableBuildsTalvenSysAndDumpsBack) {
  platform::script::Reset();
  TempDir tmp;
  const struct {
    std::string table;
    std::string sys_file;
  } cases[] = {
      {"", "system_log=on\nfacility=user\n"},
      {"[system_log]\nenabled = false\nfacility = \"local5\"\n",
       "system_log=off\nfacility=local5\n"},
      {"[system_log]\nfacility = \"local0\"\n",
       "system_log=on\nfacility=local0\n"},
  };
  for (const auto& c : cases) {
    WriteFile(tmp.File("c.toml"), Config(c.table));
    const SetupRun build =
        RunSetup({"build", tmp.File("c.toml"), tmp.File("a")});
    ASSERT_EQ(build.status, 0) << build.err;
    EXPECT_EQ(ReadFile(tmp.File("a/TALVEN.SYS")), c.sys_file);
    const SetupRun dump = RunSetup({"dump", tmp.File("a")});
    ASSERT_EQ(dump.status, 0) << dump.err;
    const std::string enabled =
        c.sys_file.find("=off") != std::string::npos ? "false" : "true";
    const std::string facility =
        c.sys_file.substr(c.sys_file.find("facility=") + 9);
    EXPECT_NE(
        dump.out.find("[system_log]\nenabled = " + enabled + "\nfacility = \"" +
                      facility.substr(0, facility.size() - 1) + "\"\n"),
        std::string::npos)
        << dump.out;
  }
  // An installation written before the setting existed reads as on, user.
  std::remove(tmp.File("a/TALVEN.SYS").c_str());
  EXPECT_NE(
      RunSetup({"dump", tmp.File("a")})
          .out.find("[system_log]\nenabled = true\nfacility = \"user\"\n"),
      std::string::npos);
}

TEST(SiteUsageTest, SystemLogTableRefusesWhatItCannotHold) {
  const struct {
    std::string table;
    std::string words;
  } cases[] = {
      {"[system_log]\nfacility = \"kern\"\n",
       "system_log, facility: \"kern\" is not a facility"},
      {"[system_log]\nenabled = 1\n",
       "system_log, enabled: must be true or false"},
      {"[system_log]\nforward = true\n",
       "system_log, forward: is not a known key"},
      {"system_log = \"on\"\n", "must be a [system_log] table"},
  };
  for (const auto& c : cases) {
    setup::Config config;
    std::vector<setup::Problem> problems, warnings;
    std::string text = Config("");
    if (c.table[0] == '[') {
      text += c.table;
    } else {
      text = c.table + text;
    }
    EXPECT_FALSE(
        setup::ParseConfig(text, "c.toml", &config, &problems, &warnings))
        << c.table;
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(setup::ProblemText(problems.front()).find(c.words),
              std::string::npos)
        << setup::ProblemText(problems.front());
  }
}

std::string Log(const std::vector<shared::LogRecord>& records) {
  std::string bytes = shared::EncodeLogRecord(
      {"", "TALVEN", "01-01-27", " " + std::to_string(records.size() + 2), ""});
  bytes += std::string(76, '\0');
  for (const auto& r : records) bytes += shared::EncodeLogRecord(r);
  return bytes;
}

TEST(SiteUsageTest, ThreeInstallationsWithTheirArchives) {
  platform::script::Reset();
  TempDir tmp;
  for (const char* d : {"lab1", "lab2", "lab3"}) {
    std::filesystem::create_directories(tmp.File(d));
  }
  // lab1: two archives (one in lower case) and the log; lab2: the log
  // alone; lab3: archives only (a log emptied just now counts as one).
  WriteFile(tmp.File("lab1/TALVEN.001"),
            Log({{"ANN", "Calc", "01-02-27", "09:00:00", "09:30:00"}}));
  WriteFile(tmp.File("lab1/talven.002"),
            Log({{"BOB", "Edit", "01-03-27", "10:00:00", "10:15:00"}}));
  WriteFile(tmp.File("lab1/TALVEN.LOG"),
            Log({{"CAT", "DOS", "01-04-27", "11:00:00", ""}}));
  WriteFile(tmp.File("lab1/TALVEN.1"), "not an archive");
  WriteFile(tmp.File("lab1/TALVEN.0012"), "not an archive");
  WriteFile(tmp.File("lab2/TALVEN.LOG"),
            Log({{"DAN", "Files, new", "12-31-26", "23:50:00", "00:20:00"}}));
  WriteFile(tmp.File("lab3/TALVEN.003"),
            Log({{"EVE", "Calc", "01-05-27", "08:00:00", "08:01:00"}}));

  const SetupRun run = RunSetup(
      {"log", "--csv", tmp.File("lab1"), tmp.File("lab2"), tmp.File("lab3")});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string l1 = tmp.File("lab1"), l2 = tmp.File("lab2"),
                    l3 = tmp.File("lab3");
  EXPECT_EQ(run.out,
            "installation,user,application,date,start,stop,minutes\n" + l1 +
                ",ANN,Calc,2027-01-02,09:00:00,09:30:00,30.00\n" + l1 +
                ",BOB,Edit,2027-01-03,10:00:00,10:15:00,15.00\n" + l1 +
                ",CAT,DOS,2027-01-04,11:00:00,,\n" + l2 +
                ",DAN,\"Files, new\",2026-12-31,23:50:00,00:20:00,30.00\n" +
                l3 + ",EVE,Calc,2027-01-05,08:00:00,08:01:00,1.00\n");

  // One installation keeps its columns, archives first.
  const SetupRun one = RunSetup({"log", tmp.File("lab1"), "--csv"});
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.out,
            "user,application,date,start,stop,minutes\n"
            "ANN,Calc,2027-01-02,09:00:00,09:30:00,30.00\n"
            "BOB,Edit,2027-01-03,10:00:00,10:15:00,15.00\n"
            "CAT,DOS,2027-01-04,11:00:00,,\n");

  // An installation that cannot be read is named and left out; status 1.
  const SetupRun missing =
      RunSetup({"log", "--csv", tmp.File("lab2"), tmp.File("gone")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find(tmp.File("gone")), std::string::npos)
      << missing.err;
  EXPECT_EQ(missing.out,
            "installation,user,application,date,start,stop,minutes\n" + l2 +
                ",DAN,\"Files, new\",2026-12-31,23:50:00,00:20:00,30.00\n");

  // The journal's records of an installation that is not here: none.
  EXPECT_EQ(RunSetup({"log", "--csv", "--journal", tmp.File("gone")}).status,
            1);
  // Alone, it prints nothing.
  const SetupRun alone = RunSetup({"log", "--csv", tmp.File("gone")});
  EXPECT_EQ(alone.status, 1);
  EXPECT_EQ(alone.out, "");

  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"log", tmp.File("lab1")},
        std::vector<std::string>{"log", "--csv"},
        std::vector<std::string>{"log", "--csv", "--tsv", tmp.File("lab1")}}) {
    EXPECT_EQ(RunSetup(bad).status, 2) << bad.back();
  }
}

// The senders the recorded fixtures come from, as the installation's log
// would say: /srv/talven is owned by 1000, with 1001 to 1004 in its group;
// /opt/menu has its log on this host too; root may always write.
std::string FixtureWriters(const std::string& sysdir, unsigned uid) {
  if (sysdir != "/srv/talven" && sysdir != "/opt/menu") {
    return "there is no " + sysdir + "/TALVEN.LOG on this host";
  }
  if (uid == 0 || (uid >= 1000 && uid <= 1004)) return "";
  return "uid " + std::to_string(uid) + " may not write " + sysdir +
         "/TALVEN.LOG";
}

std::string Fixture(const std::string& name) {
  return ReadFile(std::string(TALVEN_SOURCE_DIR) + "/tests/fixtures/" + name);
}

TEST(SiteUsageTest, RecordedJournalExport) {
  setup::JournalCounts counts;
  // Finished records come as they finish; those still open at the end.
  EXPECT_EQ(
      setup::JournalUsageCsv(Fixture("journal_usage.json"), FixtureWriters,
                             &counts),
      "installation,user,application,date,start,stop,minutes\n"
      "lab1:/srv/talven,ALICE,Word Proc,2027-01-02,09:00:00,09:42:30,42.50\n"
      "lab2:/opt/menu,CAROL,Setup,2027-01-02,23:50:00,00:20:00,30.00\n"
      "lab2:/srv/talven,BOB,DOS,2027-01-02,09:30:00,,\n"
      "lab1:/srv/talven,ZED,\"Caf\xc3\xa9, "
      "\"\"Old\"\"\",2027-01-02,11:00:00,,\n");
  EXPECT_EQ(counts.unread, 1);
  EXPECT_EQ(counts.untrusted, 0);

  // Escapes of JSON strings, surrogate pairs included.
  const std::string line =
      "{\"SYSLOG_IDENTIFIER\":\"talven\",\"_HOSTNAME\":\"h\",\"_UID\":\"0\","
      "\"MESSAGE\":\"user=J\\u00c9R\\u00d4ME app=\\\"Pi \\ud83e\\udd67\\\" "
      "start=2027-01-02T09:00:00 record=4 sysdir=/srv/talven tty=\"}\n";
  EXPECT_EQ(setup::JournalUsageCsv(line, FixtureWriters, &counts),
            "installation,user,application,date,start,stop,minutes\n"
            "h:/srv/talven,J\xc3\x89R\xc3\x94ME,Pi "
            "\xf0\x9f\xa5\xa7,2027-01-02,09:00:00,,\n");
  EXPECT_EQ(counts.unread, 0);
}

// Entries that any account can send (logger -t talven ...) are left out
// unless the journal names a sender that may write the installation's log,
// a finished record keeps its first finishing line, and a title that reads
// as a formula is shown as text.
TEST(SiteUsageTest, JournalTrustsOnlyTheLogsWriters) {
  setup::JournalImport j;
  j.may_write = FixtureWriters;
  std::ostringstream out;
  setup::CsvWriter w{out, {}};
  setup::StartJournalImport(j, w);
  const std::string json = Fixture("journal_forged.json");
  setup::FeedJournal(j, json.data(), json.size(), w);
  setup::EndJournalImport(j, w);
  EXPECT_EQ(
      out.str(),
      "installation,user,application,date,start,stop,minutes\n"
      "lab1:/srv/talven,ALICE,Word "
      "Proc,2027-01-02,09:00:00,09:42:30,42.50\n"
      "lab1:/srv/talven,BOB,\"'=HYPERLINK(\"\"http://x.example/\"\",\"\"pay"
      "\"\")\",2027-01-02,10:30:00,10:45:00,15.00\n"
      "lab1:/srv/talven,ADMIN,DOS,2027-01-02,10:00:00,,\n");
  // The Payroll day and the two forged finishing lines of ALICE's record,
  // the line without a sender, the installation not here.
  EXPECT_EQ(j.counts.untrusted, 4);
  EXPECT_EQ(j.counts.refinished, 1);
  EXPECT_EQ(j.counts.unread, 0);
  EXPECT_EQ(setup::JournalNotes(j),
            (std::vector<std::string>{
                "left out 1 record line of lab1:/srv/gone: there is no "
                "/srv/gone/TALVEN.LOG on this host",
                "left out 1 record line of lab1:/srv/talven: a later "
                "finishing line of a record already finished",
                "left out 1 record line of lab1:/srv/talven: sent without "
                "the journal's own record of the sender (_UID)",
                "left out 2 record lines of lab1:/srv/talven: uid 1666 may "
                "not write /srv/talven/TALVEN.LOG"}));
}

TEST(SiteUsageTest, CsvCellsNeverRunAsFormulas) {
  const struct {
    std::string text, field;
  } cases[] = {
      {"=1+2", "'=1+2"},
      {"+49 30 1234", "'+49 30 1234"},
      {"-2", "'-2"},
      {"@SUM(A1:A9)", "'@SUM(A1:A9)"},
      {"\tcmd", "'\tcmd"},
      {"\rcmd", "\"'\rcmd\""},
      {"=A1,B1", "\"'=A1,B1\""},
      {"=\"x\"", "\"'=\"\"x\"\"\""},
      {"a=b", "a=b"},
      {"42.50", "42.50"},
      {"", ""},
      {" x", "\" x\""},
      {"Files, new", "\"Files, new\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(setup::CsvField(c.text), c.field) << c.text;
  }
}

// The whole-stream reading the streaming import must agree with: every
// line held, each record from its first finishing line (in the order of
// those lines), then the records never finished from their first starting
// line, in the order they started.
std::string WholeStreamReference(const std::string& text,
                                 const setup::LogWriterCheck& may_write) {
  struct Line {
    setup::JournalRecord record;
    bool trusted;
  };
  std::vector<Line> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    setup::JournalEntry entry;
    Line l;
    if (!setup::ReadJournalEntry(line.data(), line.size(), &entry) ||
        !setup::ReadJournalRecord(entry, &l.record)) {
      continue;
    }
    l.trusted =
        entry.uid && !entry.uid->empty() &&
        entry.uid->find_first_not_of("0123456789") == std::string::npos &&
        entry.uid->size() <= 9 &&
        may_write(l.record.sysdir,
                  static_cast<unsigned>(std::stoul(*entry.uid)))
            .empty();
    if (l.trusted) lines.push_back(l);
  }
  std::string out = setup::kSiteCsvHeader;
  std::set<std::string> finished, started;
  auto row = [](const std::vector<std::string>& fields) {
    std::string r;
    for (size_t i = 0; i < fields.size(); ++i) {
      r += (i ? "," : "") + setup::CsvField(fields[i]);
    }
    return r + "\n";
  };
  for (const Line& l : lines) {
    if (l.record.finished && finished.insert(l.record.key).second) {
      out += row(l.record.fields);
    }
  }
  for (const Line& l : lines) {
    if (!l.record.finished && finished.count(l.record.key) == 0 &&
        started.insert(l.record.key).second) {
      out += row(l.record.fields);
    }
  }
  return out;
}

// A larger export made up here: interleaved shells on two hosts, records
// left open, repeated lines, senders outside the group, lines that are no
// JSON, blank lines and a last line without its line end.
std::string MadeUpJournal() {
  std::string text;
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  std::vector<std::string> open;
  for (int i = 0; i < 3000; ++i) {
    const uint32_t what = next(10);
    if (what == 0) {
      text += (next(2) ? "not json\n" : "\n");
      continue;
    }
    std::string message;
    if (what < 5 || open.empty()) {
      char buf[200];
      std::snprintf(buf, sizeof buf,
                    "user=U%u app=\"App %u\" start=2027-01-%02uT%02u:%02u:00 "
                    "record=%d sysdir=/srv/talven",
                    next(5), next(4), 1 + next(28), next(24), next(60), i);
      message = buf;
      open.push_back(message);
    } else {
      const size_t n = next(static_cast<uint32_t>(open.size()));
      message = open[n];
      const size_t sysdir = message.find(" record=");
      message.insert(sysdir, " stop=2027-01-29T10:00:00 minutes=" +
                                 std::to_string(next(500)) + ".00");
      if (next(4) != 0) open.erase(open.begin() + static_cast<long>(n));
    }
    const unsigned uid = next(8) == 0 ? 1666 : 1000 + next(4);
    std::string value;
    for (char c : message) {
      if (c == '"' || c == '\\') value += '\\';
      value += c;
    }
    text += "{\"__CURSOR\":\"s=1;i=" + std::to_string(i) +
            "\",\"SYSLOG_IDENTIFIER\":\"talven\",\"_UID\":\"" +
            std::to_string(uid) + "\",\"_HOSTNAME\":\"lab" +
            std::to_string(1 + next(2)) + "\",\"MESSAGE\":\"" + value +
            "\",\"_PID\":\"" + std::to_string(i) + "\"}\n";
  }
  text.pop_back();
  return text;
}

TEST(SiteUsageTest, StreamingImportEqualsTheWholeStreamReading) {
  for (const std::string& text :
       {Fixture("journal_usage.json"), Fixture("journal_forged.json"),
        MadeUpJournal()}) {
    const std::string expected = WholeStreamReference(text, FixtureWriters);
    ASSERT_GT(std::count(expected.begin(), expected.end(), '\n'), 2);
    for (size_t block : {size_t{1}, size_t{2}, size_t{7}, size_t{64},
                         size_t{4096}, text.size()}) {
      setup::JournalImport j;
      j.may_write = FixtureWriters;
      std::ostringstream out;
      setup::CsvWriter w{out, {}};
      setup::StartJournalImport(j, w);
      for (size_t at = 0; at < text.size(); at += block) {
        setup::FeedJournal(j, text.data() + at,
                           std::min(block, text.size() - at), w);
      }
      setup::EndJournalImport(j, w);
      EXPECT_EQ(out.str(), expected) << "blocks of " << block;
      EXPECT_EQ(j.counts.early, 0);
    }
  }
}

// The held state stays within its bounds: past max_open records open at
// once the oldest is written unfinished early, and a line longer than
// max_line is passed over up to its end.
TEST(SiteUsageTest, JournalStateIsBounded) {
  auto entry = [](const std::string& message) {
    return "{\"SYSLOG_IDENTIFIER\":\"talven\",\"_UID\":\"0\",\"_HOSTNAME\":"
           "\"h\",\"MESSAGE\":\"" +
           message + "\"}\n";
  };
  auto start = [](int n) {
    return "user=A app=X start=2027-01-02T09:00:0" + std::to_string(n) +
           " record=" + std::to_string(n) + " sysdir=/m";
  };
  const std::string text =
      entry(start(1)) + entry(start(2)) + "{\"padding\":\"" +
      std::string(300, 'x') + "\"}\n" + entry(start(3)) +
      entry(
          "user=A app=X start=2027-01-02T09:00:01 stop=2027-01-02T09:01:01 "
          "minutes=1.00 record=1 sysdir=/m");
  const std::string u1 = "h:/m,A,X,2027-01-02,09:00:01,,\n",
                    f1 = "h:/m,A,X,2027-01-02,09:00:01,09:01:01,1.00\n",
                    u2 = "h:/m,A,X,2027-01-02,09:00:02,,\n",
                    u3 = "h:/m,A,X,2027-01-02,09:00:03,,\n";
  const struct {
    size_t max_open, max_open_bytes;
    std::string rows;
    long early;
  } cases[] = {
      // Two open at most: record 1 goes out when record 3 starts.
      {2, size_t{1} << 20, u1 + f1 + u2 + u3, 1},
      // A byte budget smaller than two records: one open at most.
      {100, 1, u1 + u2 + f1 + u3, 2},
  };
  for (const auto& c : cases) {
    setup::JournalImport j;
    j.max_open = c.max_open;
    j.max_open_bytes = c.max_open_bytes;
    j.max_line = 200;
    std::ostringstream out;
    setup::CsvWriter w{out, {}};
    setup::StartJournalImport(j, w);
    for (size_t at = 0; at < text.size(); at += 5) {
      setup::FeedJournal(j, text.data() + at,
                         std::min<size_t>(5, text.size() - at), w);
    }
    EXPECT_LE(j.open.size(), c.max_open);
    setup::EndJournalImport(j, w);
    EXPECT_EQ(out.str(), std::string(setup::kSiteCsvHeader) + c.rows);
    EXPECT_EQ(j.counts.early, c.early);
    EXPECT_EQ(j.counts.unread, 1);
  }
}

}  // namespace
