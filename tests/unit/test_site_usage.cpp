// Beyond one installation in talven-setup: the [system_log] table and its
// TALVEN.SYS, the CSV of several installations with their log archives,
// and the same CSV from a recorded journalctl JSON export.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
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

// [shell] sign_off_after: its line beside the system-log setting in
// TALVEN.SYS (none for "never"), and dump reads it back.
TEST(SiteUsageTest, ShellTableBuildsTheSignOffLineAndDumpsBack) {
  platform::script::Reset();
  TempDir tmp;
  const struct {
    std::string table;
    std::string sys_file;
    std::string dumped;
  } cases[] = {
      {"", "system_log=on\nfacility=user\n", "00:00"},
      {"[shell]\nsign_off_after = \"00:00\"\n",
       "system_log=on\nfacility=user\n", "00:00"},
      {"[shell]\nsign_off_after = \"15:00\"\n[system_log]\nenabled = false\n",
       "system_log=off\nfacility=user\nsign_off_after=15:00\n", "15:00"},
  };
  for (const auto& c : cases) {
    WriteFile(tmp.File("c.toml"), Config(c.table));
    const SetupRun build =
        RunSetup({"build", tmp.File("c.toml"), tmp.File("a")});
    ASSERT_EQ(build.status, 0) << build.err;
    EXPECT_EQ(ReadFile(tmp.File("a/TALVEN.SYS")), c.sys_file);
    const SetupRun dump = RunSetup({"dump", tmp.File("a")});
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_NE(dump.out.find("[shell]\nsign_off_after = \"" + c.dumped + "\"\n"),
              std::string::npos)
        << dump.out;
  }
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
      {"[shell]\nsign_off_after = \"15:75\"\n",
       "shell, sign_off_after: \"15:75\" is not a time of the form MM:SS"},
      {"[shell]\nsign_off_after = 900\n", "shell, sign_off_after"},
      {"[shell]\nidle = \"15:00\"\n", "shell, idle: is not a known key"},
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

  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"log", tmp.File("lab1")},
        std::vector<std::string>{"log", "--csv"},
        std::vector<std::string>{"log", "--csv", "--journal", tmp.File("lab1")},
        std::vector<std::string>{"log", "--csv", "--tsv", tmp.File("lab1")}}) {
    EXPECT_EQ(RunSetup(bad).status, 2) << bad.back();
  }
}

TEST(SiteUsageTest, RecordedJournalExport) {
  const std::string json = ReadFile(std::string(TALVEN_SOURCE_DIR) +
                                    "/tests/fixtures/journal_usage.json");
  int unread = 0;
  EXPECT_EQ(
      setup::JournalUsageCsv(json, &unread),
      "installation,user,application,date,start,stop,minutes\n"
      "lab1:/srv/talven,ALICE,Word Proc,2027-01-02,09:00:00,09:42:30,42.50\n"
      "lab2:/srv/talven,BOB,DOS,2027-01-02,09:30:00,,\n"
      "lab2:/opt/menu,CAROL,Setup,2027-01-02,23:50:00,00:20:00,30.00\n"
      "lab1:/srv/talven,ZED,\"Caf\xc3\xa9, "
      "\"\"Old\"\"\",2027-01-02,11:00:00,,\n");
  EXPECT_EQ(unread, 1);

  // Escapes of JSON strings, surrogate pairs included.
  const std::string line =
      "{\"SYSLOG_IDENTIFIER\":\"talven\",\"_HOSTNAME\":\"h\",\"MESSAGE\":"
      "\"user=J\\u00c9R\\u00d4ME app=\\\"Pi \\ud83e\\udd67\\\" "
      "start=2027-01-02T09:00:00 record=4 sysdir=/m tty=\"}\n";
  EXPECT_EQ(
      setup::JournalUsageCsv(line, &unread),
      "installation,user,application,date,start,stop,minutes\n"
      "h:/m,J\xc3\x89R\xc3\x94ME,Pi \xf0\x9f\xa5\xa7,2027-01-02,09:00:00,,\n");
  EXPECT_EQ(unread, 0);
}

}  // namespace
