// The usage records in the system log: the values of a line and their
// reader, the TALVEN.SYS setting, and the lines the usage log's operations
// send as a record is started and finished.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "platform/script.h"
#include "platform/script_services.h"
#include "shared/usage_log.h"
#include "shared/usage_syslog.h"
#include "tests/support/test_support.h"

namespace {

using platform::DateTime;
using platform::script::SentLogLines;
using testing_support::WriteFile;

TEST(UsageSyslogTest, ValuesAreQuotedWhereNeededAndReadBack) {
  // A value is quoted when it is empty or holds a blank, an equals sign, a quote, a backslash, a
  // control byte or a byte that is not valid UTF-8. Inside the quotes, a quote or backslash gets a
  // backslash before it, and control and invalid bytes become \x with two capital hex digits.
  const struct {
    std::string text;
    std::string written;
  } cases[] = {
      {"ALICE", "ALICE"},
      {"/srv/talven", "/srv/talven"},
      {"Word Proc", "\"Word Proc\""},
      {"a=b", "\"a=b\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\DOS", "\"C:\\\\DOS\""},
      {"", "\"\""},
      {"tab\there", "\"tab\\x09here\""},
      {"new\nline", "\"new\\x0Aline\""},
      {"del\x7f", "\"del\\x7F\""},
      {"bad \xff byte", "\"bad \\xFF byte\""},
      {"Caf\xc3\xa9", "Caf\xc3\xa9"},  // UTF-8 stands as it is
  };
  for (const auto& c : cases) {
    const std::string written = shared::LogValue(c.text);
    EXPECT_EQ(written, c.written) << c.text;
    std::map<std::string, std::string> fields;
    // The second field shows that the reader stops exactly where the value ends, even after
    // escaped quotes and backslashes.
    ASSERT_TRUE(shared::ParseLogLine("k=" + written + " next=1", &fields))
        << written;
    EXPECT_EQ(fields["k"], c.text);
    EXPECT_EQ(fields["next"], "1");
  }
  std::map<std::string, std::string> fields;
  // Refused are a line without fields, an open quote, an empty key, text right behind a closing
  // quote, a key with a capital letter and an empty line.
  for (const char* bad :
       {"no fields here", "user=\"open", "=x", "user=\"a\"b", "User=x", ""}) {
    EXPECT_FALSE(shared::ParseLogLine(bad, &fields)) << bad;
  }
}

TEST(UsageSyslogTest, SettingFile) {
  EXPECT_EQ(shared::EncodeSystemLogSetting({}),
            "system_log=on\nfacility=user\n");
  // Facilities are the syslog numbers: user is 1 and local0 to local7 are 16 to 23, so 23 is
  // written as local7.
  EXPECT_EQ(shared::EncodeSystemLogSetting({false, 23}),
            "system_log=off\nfacility=local7\n");
  // A line that is left out keeps its default, so an empty file means on and user. Line ends with
  // a carriage return and empty lines are accepted, but blanks around the equals sign are not.
  const struct {
    std::string bytes;
    bool ok;
    bool enabled;
    int facility;
  } cases[] = {
      {"system_log=off\nfacility=local3\n", true, false, 19},
      {"facility=local0\r\n\r\n", true, true, 16},
      {"", true, true, 1},
      {"system_log=yes\n", false, true, 1},
      {"facility=kern\n", false, true, 1},
      {"system_log = on\n", false, true, 1},
  };
  for (const auto& c : cases) {
    shared::SystemLogSetting s;
    std::string why;
    EXPECT_EQ(shared::DecodeSystemLogSetting(c.bytes, &s, &why), c.ok)
        << c.bytes;
    if (c.ok) {
      EXPECT_EQ(s.enabled, c.enabled) << c.bytes;
      EXPECT_EQ(s.facility, c.facility) << c.bytes;
    } else {
      EXPECT_NE(why.find("TALVEN.SYS line"), std::string::npos) << why;
    }
  }
}

// The idle sign-off line of TALVEN.SYS: written only when set, read back,
// and a file without it (as every file written before it) means never.
TEST(UsageSyslogTest, SignOffAfterLineRoundTrip) {
  // The time is minutes and seconds with exactly two digits each: 15:00 is 900 seconds and 99:59,
  // the longest, is 5999. Seconds stop at 59, and 00:00 means the same as no line at all.
  const struct {
    std::string bytes;
    bool ok;
    int seconds;
  } cases[] = {
      {"system_log=on\nfacility=user\n", true, 0},
      {"system_log=on\nfacility=user\nsign_off_after=15:00\n", true, 900},
      {"sign_off_after=00:30\n", true, 30},
      {"system_log=off\nfacility=local2\nsign_off_after=99:59\n", true, 5999},
      {"sign_off_after=00:00\n", true, 0},
      {"sign_off_after=15:60\n", false, 0},
      {"sign_off_after=1:30\n", false, 0},
      {"sign_off_after=15:00:00\n", false, 0},
      {"sign_off_after=\n", false, 0},
  };
  for (const auto& c : cases) {
    shared::SystemLogSetting s;
    std::string why;
    ASSERT_EQ(shared::DecodeSystemLogSetting(c.bytes, &s, &why), c.ok)
        << c.bytes;
    // A refused file leaves no setting to compare, so the round trip is tried with accepted ones
    // only.
    if (!c.ok) continue;
    EXPECT_EQ(s.sign_off_after, c.seconds) << c.bytes;
    shared::SystemLogSetting again;
    ASSERT_TRUE(shared::DecodeSystemLogSetting(
        shared::EncodeSystemLogSetting(s), &again, &why));
    EXPECT_EQ(again.sign_off_after, s.sign_off_after);
    EXPECT_EQ(again.enabled, s.enabled);
    EXPECT_EQ(again.facility, s.facility);
  }
  shared::SystemLogSetting set;
  set.sign_off_after = 15 * 60;
  EXPECT_EQ(shared::EncodeSystemLogSetting(set),
            "system_log=on\nfacility=user\nsign_off_after=15:00\n");
  // 90 seconds are written in the same form as in the setting file, 01:30.
  EXPECT_EQ(shared::IdleSignOffLine("ALICE", 90, "/srv/talven", "/dev/pts/3"),
            "event=sign_off reason=idle user=ALICE after=01:30 "
            "sysdir=/srv/talven tty=/dev/pts/3");
}

// Each test has its own directory and a fixed clock, so whole lines can be compared, times
// included.
class UsageSyslogLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::script::Reset();
    platform::script::SetNow(DateTime{2026, 3, 7, 9, 5, 1});
    settings_.system_drive = "C";
    settings_.system_directory = dir_.SystemDirectory();
    settings_.logging = 1;
  }
  // The end shared by the expected lines; it names the Linux path of the directory, although the
  // settings hold the DOS form.
  std::string Tail() const {
    return " sysdir=" + dir_.path() + " tty=/dev/pts/7";
  }

  testing_support::TempDir dir_;
  shared::Settings settings_;
};

TEST_F(UsageSyslogLogTest, StartAndFinishEachSendOneLine) {
  shared::CloseLastRecord(settings_, std::nullopt);  // nothing to finish
  EXPECT_TRUE(SentLogLines().empty());
  // Byte 0x90 is a capital E with acute accent in the PC character set. The system log gets it as
  // UTF-8, C3 89, while the name is passed in as the single byte.
  const auto run = shared::WriteStartRecord(settings_, "ANDR\x90", "Word Proc");
  platform::script::SetNow(DateTime{2026, 3, 7, 10, 35, 31});
  shared::CloseLastRecord(settings_, run);
  shared::CloseLastRecord(settings_, run);  // already finished: nothing more
  ASSERT_EQ(SentLogLines().size(), 2u);
  EXPECT_EQ(SentLogLines()[0].facility, 1);
  EXPECT_EQ(SentLogLines()[0].line,
            "user=ANDR\xc3\x89 app=\"Word Proc\" start=2026-03-07T09:05:01 "
            "record=3" +
                Tail());
  // From 09:05:01 to 10:35:31 is 1:30:30, which is 90.50 minutes. The finish line repeats the
  // user, application, start and record number, so it can be read without the start line.
  EXPECT_EQ(SentLogLines()[1].line,
            "user=ANDR\xc3\x89 app=\"Word Proc\" start=2026-03-07T09:05:01 "
            "stop=2026-03-07T10:35:31 minutes=90.50 record=3" +
                Tail());
}

TEST_F(UsageSyslogLogTest, SystemDirectoryNamedAsOnDisk) {
  // Given in other case, the directory is named as the disk spells it.
  std::filesystem::create_directory(dir_.File("Site"));
  settings_.system_directory = dir_.SystemDirectory() + "\\SITE";
  shared::WriteStartRecord(settings_, "ANN", "Edit");
  ASSERT_EQ(SentLogLines().size(), 1u);
  EXPECT_EQ(SentLogLines()[0].line,
            "user=ANN app=Edit start=2026-03-07T09:05:01 record=3 sysdir=" +
                dir_.path() + "/Site tty=/dev/pts/7");
}

TEST_F(UsageSyslogLogTest, SettingAndLoggingSwitchDecide) {
  // Two lines are one start and one finish. Where no line is expected, the facility in the row is
  // never compared, since the loop over the sent lines does not run.
  const struct {
    std::string sys_file;  // "-": none
    int logging;
    size_t lines;
    int facility;
  } cases[] = {
      {"-", 1, 2, 1},
      {"system_log=on\nfacility=local3\n", 1, 2, 19},
      {"system_log=off\nfacility=local3\n", 1, 0, 0},
      {"damaged\n", 1, 2, 1},  // the default stands
      {"-", 0, 0, 0},          // no usage log, no system log
  };
  for (const auto& c : cases) {
    // SetUp is called again to clear the lines sent for the row before; without that the counts
    // would add up. The directory stays the same, so TALVEN.SYS has to be removed by hand or a "-"
    // row would read the previous setting.
    SetUp();
    std::remove(dir_.File("TALVEN.SYS").c_str());
    if (c.sys_file != "-") WriteFile(dir_.File("TALVEN.SYS"), c.sys_file);
    settings_.logging = static_cast<int16_t>(c.logging);
    const auto stay = shared::WriteStartRecord(settings_, "BOB", "DOS");
    shared::CloseLastRecord(settings_, stay);
    ASSERT_EQ(SentLogLines().size(), c.lines) << c.sys_file;
    for (const auto& sent : SentLogLines())
      EXPECT_EQ(sent.facility, c.facility);
  }
}

}  // namespace
