// The usage log: record layout, the header, the shell's operations across a
// run, logging switches, the last record number, failures and two writers
// at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/script.h"
#include "platform/script_services.h"
#include "shared/seat_note.h"
#include "shared/trim.h"
#include "shared/usage_log.h"
#include "tests/support/test_support.h"

namespace {

using platform::DateTime;
using testing_support::ReadFile;
using testing_support::WriteFile;

// The 76 bytes of a record, fields written out by hand.
std::string Rec(const std::string& user, const std::string& app,
                const std::string& date, const std::string& start,
                const std::string& stop) {
  // resize cuts as well as fills, so a field has exactly its width whatever the text: 20 + 32 + 8
  // + 8 + 8 = 76 bytes, with the start time at offset 60 and the stop time at 68.
  auto pad = [](std::string t, size_t w) {
    t.resize(w, ' ');
    return t;
  };
  return pad(user, 20) + pad(app, 32) + pad(date, 8) + pad(start, 8) +
         pad(stop, 8);
}

// Each test gets a temporary directory as its system directory and a clock held at 2026-03-07
// 09:05:01. Expected records therefore read 03-07-26 and 09:05:01 until the test itself calls
// SetNow.
class UsageLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::script::Reset();
    platform::script::SetNow(DateTime{2026, 3, 7, 9, 5, 1});
    settings_.system_drive = "C";
    settings_.system_directory = dir_.SystemDirectory();
    settings_.logging = 1;
  }
  std::string Log() const { return ReadFile(dir_.File("TALVEN.LOG")); }

  testing_support::TempDir dir_;
  shared::Settings settings_;
};

TEST_F(UsageLogTest, RecordFieldsCutPaddedAndShortRecords) {
  shared::LogRecord r{"A USER NAME LONGER THAN TWENTY",
                      "An application title longer than thirty-two", "03-07-26",
                      "09:05:01", ""};
  const std::string bytes = shared::EncodeLogRecord(r);
  EXPECT_EQ(bytes,
            "A USER NAME LONGER T"
            "An application title longer than"
            "03-07-26"
            "09:05:01"
            "        ");
  // Bytes missing from a short record are read as zeros, not blanks, and encoding gives them back
  // as they were read: 3 bytes of text and 73 zeros make 76.
  const shared::LogRecord short_one = shared::DecodeLogRecord("ABC");
  EXPECT_EQ(short_one.user_name, std::string("ABC") + std::string(17, '\0'));
  EXPECT_EQ(short_one.stop_time, std::string(8, '\0'));
  EXPECT_EQ(shared::EncodeLogRecord(short_one),
            std::string("ABC") + std::string(73, '\0'));
  EXPECT_EQ(shared::DateText(DateTime{2005, 1, 2, 3, 4, 5}), "01-02-05");
  EXPECT_EQ(shared::TimeText(DateTime{2005, 1, 2, 3, 4, 5}), "03:04:05");
  EXPECT_EQ(shared::DateText(DateTime{2000, 12, 31, 23, 59, 58}), "12-31-00");
}

TEST_F(UsageLogTest, FirstStartCreatesHeaderAndZeroRecordTwo) {
  // With no record to finish, the call still creates the log: a header and record 2, which is all
  // zeros. The header's start field holds the number of the last record, here 2, so the first run
  // becomes record 3.
  EXPECT_EQ(shared::CloseLastRecord(settings_, std::nullopt), std::nullopt);
  EXPECT_EQ(Log(),
            Rec("", "TALVEN", "03-07-26", "2", "") + std::string(76, '\0'));
}

TEST_F(UsageLogTest, RunOfAnApplicationAndStayAtDos) {
  shared::CloseLastRecord(settings_, std::nullopt);
  const auto calendar =
      shared::WriteStartRecord(settings_, "ALICE", "Calendar");
  ASSERT_TRUE(calendar.has_value());
  EXPECT_EQ(calendar->number, 3);
  // WriteStartRecord puts the user in the header and writes the new number with a leading blank, "
  // 3", where a newly created log has a plain "2".
  const std::string header = Rec("ALICE", "TALVEN", "03-07-26", " 3", "");
  const std::string zero(76, '\0');
  EXPECT_EQ(Log(), header + zero +
                       Rec("ALICE", "Calendar", "03-07-26", "09:05:01", ""));

  platform::script::SetNow(DateTime{2026, 3, 7, 9, 17, 30});
  // The stop time is written, yet nothing is returned; in these tests a user's name comes back
  // only when the finished record is a stay at DOS, as with BOB below.
  EXPECT_EQ(shared::CloseLastRecord(settings_, calendar), std::nullopt);
  const std::string run =
      Rec("ALICE", "Calendar", "03-07-26", "09:05:01", "09:17:30");
  // Finishing the run also blanks the user in the header, while the number there stays at 3.
  EXPECT_EQ(Log(), Rec("", "TALVEN", "03-07-26", " 3", "") + zero + run);

  // A stay at DOS on the next day: the record is finished at the next start
  // and its user named; a second start finds nothing unfinished.
  platform::script::SetNow(DateTime{2026, 3, 8, 23, 59, 59});
  const auto dos = shared::WriteStartRecord(settings_, "BOB", "DOS");
  platform::script::SetNow(DateTime{2026, 3, 9, 0, 0, 5});
  // The record holds only its start date, so a stay past midnight ends with a stop time smaller
  // than its start: 23:59:59 on 03-08-26, then 00:00:05.
  EXPECT_EQ(shared::CloseLastRecord(settings_, dos),
            std::optional<std::string>("BOB"));
  EXPECT_EQ(shared::CloseLastRecord(settings_, dos), std::nullopt);
  EXPECT_EQ(Log(), Rec("", "TALVEN", "03-07-26", " 4", "") + zero + run +
                       Rec("BOB", "DOS", "03-08-26", "23:59:59", "00:00:05"));
}

TEST_F(UsageLogTest, ClearLogUserBlanksOnlyTheHeaderUser) {
  shared::CloseLastRecord(settings_, std::nullopt);
  shared::WriteStartRecord(settings_, "ALICE", "Calendar");
  const std::string before = Log();
  shared::ClearLogUser(settings_);
  EXPECT_EQ(Log(), Rec("", "TALVEN", "03-07-26", " 3", "") + before.substr(76));
}

TEST_F(UsageLogTest, LoggingSwitch) {
  // 0: nothing touches the file; 2: only CloseLastRecord acts.
  settings_.logging = 0;
  EXPECT_EQ(shared::CloseLastRecord(settings_, std::nullopt), std::nullopt);
  shared::WriteStartRecord(settings_, "ALICE", "Calendar");
  shared::ClearLogUser(settings_);
  EXPECT_FALSE(platform::IsReadableFile(dir_.File("TALVEN.LOG")));

  settings_.logging = 2;
  shared::WriteStartRecord(settings_, "ALICE", "Calendar");
  shared::ClearLogUser(settings_);
  EXPECT_FALSE(platform::IsReadableFile(dir_.File("TALVEN.LOG")));
  shared::CloseLastRecord(settings_, std::nullopt);
  // 152 is 2 * 76, the header and the zero record, so logging 2 still creates a log that is not
  // there.
  EXPECT_EQ(Log().size(), 152u);
}

TEST_F(UsageLogTest, EachShellFinishesOnlyItsOwnRecord) {
  shared::CloseLastRecord(settings_, std::nullopt);
  // Two records are open at once, numbers 3 and 4. Each StartedRecord names its own, so finishing
  // the first must not depend on which record is last.
  const auto first = shared::WriteStartRecord(settings_, "ALICE", "Calendar");
  const auto second = shared::WriteStartRecord(settings_, "BOB", "Editor");
  platform::script::SetNow(DateTime{2026, 3, 7, 9, 6, 0});
  shared::CloseLastRecord(settings_, first);
  // The last record (BOB's) stays open; ALICE's gets the stop time.
  EXPECT_EQ(Log().substr(2 * 76),
            Rec("ALICE", "Calendar", "03-07-26", "09:05:01", "09:06:00") +
                Rec("BOB", "Editor", "03-07-26", "09:05:01", ""));
  // Without a StartedRecord nothing is finished, even though BOB's record is the last one and
  // still open.
  shared::CloseLastRecord(settings_, std::nullopt);
  EXPECT_EQ(Log().substr(3 * 76),
            Rec("BOB", "Editor", "03-07-26", "09:05:01", ""));

  // A record that no longer holds what was written (the log emptied and
  // refilled meanwhile) is left alone.
  std::string error;
  // Numbering begins again after CreateLog, so CAROL gets record 3 and DAVE record 4, the number
  // that second still names. Only the comparison of the stored bytes keeps DAVE's record from
  // getting BOB's stop time.
  ASSERT_TRUE(shared::CreateLog(settings_, &error)) << error;
  shared::WriteStartRecord(settings_, "CAROL", "Other");
  shared::WriteStartRecord(settings_, "DAVE", "Other");
  const std::string before = Log();
  shared::CloseLastRecord(settings_, second);
  // The header is left out of the comparison because CloseLastRecord can blank the user there.
  EXPECT_EQ(Log().substr(76), before.substr(76));
}

TEST_F(UsageLogTest, FullLogIsArchivedAndTheRunLoggedInANewOne) {
  // Record n starts at (n - 1) * 76, so record 32767, the highest number a signed 16-bit value can
  // hold, starts at 32766 * 76 = 2490216. The blanks between header and last record only bring the
  // file to that size.
  const std::string last = Rec("ALICE", "Calendar", "03-07-26", "09:00:00", "");
  std::string full = Rec("X", "TALVEN", "01-01-26", " 32767", "");
  full.resize(32766u * 76u, ' ');
  full += last;
  WriteFile(dir_.File("TALVEN.LOG"), full);
  // An archive is found in either case but needs three digits: talven.004 counts and TALVEN.4 does
  // not. The highest number is therefore 4, and the full log becomes TALVEN.005.
  WriteFile(dir_.File("talven.004"), "older");
  WriteFile(dir_.File("TALVEN.4"), "not an archive");
  ::chmod(dir_.File("TALVEN.LOG").c_str(), 0640);
  // This stands in for a run begun before the log filled up. The file id is taken while the file
  // is still TALVEN.LOG; after archiving, the path kept here leads to the new log, and the record
  // has to be found in TALVEN.005.
  const auto open_one = shared::StartedRecord{
      32767, last, *platform::FileIdOf(dir_.File("TALVEN.LOG")),
      dir_.File("TALVEN.LOG")};

  const auto bob = shared::WriteStartRecord(settings_, "BOB", "DOS");
  ASSERT_TRUE(bob.has_value());
  EXPECT_EQ(bob->number, 3);
  EXPECT_EQ(ReadFile(dir_.File("TALVEN.005")), full);
  EXPECT_EQ(Log(), Rec("BOB", "TALVEN", "03-07-26", " 3", "") +
                       std::string(76, '\0') +
                       Rec("BOB", "DOS", "03-07-26", "09:05:01", ""));
  // The new log takes over the permissions of the full one, so the same users can go on writing to
  // it.
  EXPECT_EQ(std::filesystem::status(dir_.File("TALVEN.LOG")).permissions(),
            static_cast<std::filesystem::perms>(0640));
  const auto archives = shared::ListLogArchives(dir_.path());
  ASSERT_EQ(archives.size(), 2u);
  EXPECT_EQ(archives[0].number, 4);
  EXPECT_EQ(archives[1].linux_path, dir_.File("TALVEN.005"));
  EXPECT_EQ(shared::LogArchivePath(settings_, 5),
            "C:\\" + settings_.system_directory + "\\TALVEN.005");

  // The record that was open when the log filled up is finished in the
  // archive.
  platform::script::SetNow(DateTime{2026, 3, 7, 10, 0, 0});
  shared::CloseLastRecord(settings_, open_one);
  EXPECT_EQ(ReadFile(dir_.File("TALVEN.005")).substr(32766u * 76u),
            Rec("ALICE", "Calendar", "03-07-26", "09:00:00", "10:00:00"));

  // With the last archive number taken the run goes to the system log
  // alone, as record 0, and the full log is named once; the next run tries
  // the archive again.
  WriteFile(dir_.File("TALVEN.999"), "");
  WriteFile(dir_.File("TALVEN.LOG"), full);
  shared::LogUse use;
  // Numbers 006 to 998 are free here, but the next archive number follows the highest one present,
  // and gaps are not filled. With 999 taken there is none left, so the full log must stay byte for
  // byte as it was.
  const auto unlogged = shared::WriteStartRecord(settings_, "BOB", "DOS", &use);
  ASSERT_TRUE(unlogged.has_value());
  EXPECT_EQ(unlogged->number, 0);
  EXPECT_EQ(Log(), full);
  // A full log sets full and not off: off would stop later runs from using the file, while full
  // lets them try again.
  EXPECT_TRUE(use.full);
  EXPECT_FALSE(use.off);
  EXPECT_NE(use.problem.find("TALVEN.LOG is full"), std::string::npos)
      << use.problem;
  const size_t sent = platform::script::SentLogLines().size();
  // Record 0 has no place in the file, but finishing it still returns the DOS user and sends one
  // line to the system log.
  EXPECT_EQ(shared::CloseLastRecord(settings_, unlogged, &use), "BOB");
  ASSERT_EQ(platform::script::SentLogLines().size(), sent + 1);
  EXPECT_NE(platform::script::SentLogLines().back().line.find(" record=0 "),
            std::string::npos);
  std::filesystem::remove(dir_.File("TALVEN.999"));
  // The same LogUse is passed again, still marked from the failed try, and the run is logged all
  // the same: the full log can be archived now and the new one starts at record 3.
  EXPECT_EQ(shared::WriteStartRecord(settings_, "BOB", "DOS", &use)->number, 3);
}

TEST_F(UsageLogTest, FindsLogInAnotherSpellingAndFillsEmptyLog) {
  WriteFile(dir_.File("talven.log"), "");
  // An empty file is treated like a new log: header, zero record and the run make three records.
  // The file keeps the spelling it has on disk, and no second log appears beside it.
  shared::WriteStartRecord(settings_, "ALICE", "Calendar");
  EXPECT_FALSE(platform::IsReadableFile(dir_.File("TALVEN.LOG")));
  const std::string log = ReadFile(dir_.File("talven.log"));
  EXPECT_EQ(log.substr(0, 76), Rec("ALICE", "TALVEN", "03-07-26", " 3", ""));
  EXPECT_EQ(log.size(), 3u * 76u);
}

TEST_F(UsageLogTest, CreateLogEmptiesTheLogInPlace) {
  shared::CloseLastRecord(settings_, std::nullopt);
  shared::WriteStartRecord(settings_, "ALICE", "Calendar");
  ::chmod(dir_.File("TALVEN.LOG").c_str(), 0664);
  // An unchanged file id shows that the log is emptied and rewritten, not replaced by another
  // file. That matters to a StartedRecord, which refers to the log by this id.
  const auto id = platform::FileIdOf(dir_.File("TALVEN.LOG"));
  platform::script::SetNow(DateTime{2027, 11, 30, 12, 0, 0});
  std::string error;
  ASSERT_TRUE(shared::CreateLog(settings_, &error)) << error;
  // Only the 76 bytes of the header are there; CreateLog does not write the zero record 2 that
  // CloseLastRecord adds to a new log. The later date proves that the header is a new one.
  EXPECT_EQ(Log(), Rec("", "TALVEN", "11-30-27", "2", ""));
  EXPECT_EQ(platform::FileIdOf(dir_.File("TALVEN.LOG")), id);
  EXPECT_EQ(std::filesystem::status(dir_.File("TALVEN.LOG")).permissions(),
            static_cast<std::filesystem::perms>(0664));
  // Nothing but the log is left in the directory.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
    names.push_back(e.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"TALVEN.LOG"});
  // No log yet: one is created.
  std::filesystem::remove(dir_.File("TALVEN.LOG"));
  ASSERT_TRUE(shared::CreateLog(settings_, &error)) << error;
  EXPECT_EQ(Log(), Rec("", "TALVEN", "11-30-27", "2", ""));

  shared::Settings missing = settings_;
  missing.system_directory += "/NOWHERE";
  EXPECT_FALSE(shared::CreateLog(missing, &error));
  EXPECT_NE(error.find("/NOWHERE/TALVEN.LOG: "), std::string::npos) << error;
  EXPECT_NE(error.find("No such file or directory"), std::string::npos)
      << error;
}

// No failure of the log ends the program: the first is kept to be shown,
// the file is left alone from then on, and the records still go to the
// system log.
TEST_F(UsageLogTest, FailureIsKeptAndTheLogLeftAlone) {
  shared::Settings missing = settings_;
  missing.system_directory += "/NOWHERE";
  shared::LogUse use;
  const auto run = shared::WriteStartRecord(missing, "ALICE", "Calendar", &use);
  ASSERT_TRUE(run.has_value());
  // A value comes back even on failure, with number 0, so the caller can pass it to
  // CloseLastRecord as usual.
  EXPECT_EQ(run->number, 0);
  EXPECT_TRUE(use.off);
  // rfind with position 0 looks at the start of the text only, so the message has to begin with
  // these words.
  EXPECT_EQ(use.problem.rfind(
                "cannot create " + dir_.path() + "/NOWHERE/TALVEN.LOG: ", 0),
            0u)
      << use.problem;
  EXPECT_NE(use.problem.find("No such file or directory"), std::string::npos);

  // A header number below 2 cannot be right. With 0, the next record would be number 1, which is
  // the header itself. Text without digits, such as "abc", reads as 0 and gives the same message.
  const struct {
    const char* number;  // the header's record number
    const char* problem;
  } damaged[] = {
      {"0", "its header names record 0"},
      {"-5", "its header names record -5"},
      {"abc", "its header names record 0"},
  };
  for (const auto& c : damaged) {
    const std::string log =
        Rec("", "TALVEN", "03-07-26", c.number, "") + Rec("", "", "", "", "") +
        Rec("ALICE", "Calendar", "03-07-26", "09:00:00", "");
    WriteFile(dir_.File("TALVEN.LOG"), log);
    shared::LogUse at_start;
    const size_t sent = platform::script::SentLogLines().size();
    EXPECT_EQ(shared::CloseLastRecord(settings_, std::nullopt, &at_start),
              std::nullopt);
    EXPECT_TRUE(at_start.off) << c.number;
    EXPECT_NE(at_start.problem.find(c.problem), std::string::npos)
        << at_start.problem;
    const auto later =
        shared::WriteStartRecord(settings_, "BOB", "Editor", &at_start);
    ASSERT_TRUE(later.has_value());
    EXPECT_EQ(later->number, 0);
    shared::CloseLastRecord(settings_, later, &at_start);
    shared::ClearLogUser(settings_, &at_start);
    EXPECT_EQ(Log(), log) << c.number;
    // The two lines are the start and the finish of BOB's run. Neither the first CloseLastRecord,
    // which had nothing to finish, nor ClearLogUser sends one.
    EXPECT_EQ(platform::script::SentLogLines().size(), sent + 2) << c.number;
    // Without the shell's record of failures, the header is still never
    // overwritten by a record.
    EXPECT_EQ(shared::WriteStartRecord(settings_, "BOB", "Editor")->number, 0);
    EXPECT_EQ(Log(), log) << c.number;
  }
}

TEST_F(UsageLogTest, TwoWritersAtOnceNeverShareARecord) {
  // The log is created before the fork, so the two processes compete for record numbers and not
  // for the creation of the file.
  shared::CloseLastRecord(settings_, std::nullopt);
  constexpr int kEach = 150;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  const char* user = child == 0 ? "CHILD" : "PARENT";
  for (int i = 0; i < kEach; ++i) {
    shared::WriteStartRecord(settings_, user, "Race");
  }
  // _exit ends the child without running destructors or the remaining tests, so it neither cleans
  // up what the parent still uses nor reports results a second time.
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));

  const std::string log = Log();
  // Header, zero record and 2 * 150 runs give 302 records. Had two writers taken the same number,
  // the file would be shorter and one of the counts below 150.
  ASSERT_EQ(log.size(), static_cast<size_t>(2 + 2 * kEach) * 76);
  EXPECT_EQ(shared::NumberValue(log.substr(60, 8)), 2 + 2 * kEach);
  int parent_count = 0;
  int child_count = 0;
  for (int n = 3; n <= 2 + 2 * kEach; ++n) {
    const std::string user_field =
        log.substr(static_cast<size_t>(n - 1) * 76, 20);
    if (shared::TrimRight(user_field) == "PARENT") ++parent_count;
    if (shared::TrimRight(user_field) == "CHILD") ++child_count;
  }
  EXPECT_EQ(parent_count, kEach);
  EXPECT_EQ(child_count, kEach);
}

TEST(SeatNote, KnownBytesAndDamagedNotes) {
  shared::SeatNote note;
  note.kind = shared::StayKind::kSetup;
  note.process = 77;
  note.session = 70;
  note.record.number = 3;
  // The record's last byte is not printable, which shows that the note carries the record as hex
  // digits; the path is written in hex as well, /s/L as 2f732f4c.
  note.record.bytes = std::string(75, ' ') + "\x01";
  note.record.log = {12, 345};
  note.record.linux_path = "/s/L";
  const std::string bytes = shared::EncodeSeatNote(note);
  std::string blanks_hex;
  for (int i = 0; i < 75; ++i) blanks_hex += "20";
  EXPECT_EQ(bytes,
            "TALVEN-SEAT 1\nstay Setup\nprocess 77\nsession 70\nlog 12 345\n"
            "path 2f732f4c\nrecord 3\nbytes " +
                blanks_hex + "01\n");
  shared::SeatNote back;
  ASSERT_TRUE(shared::DecodeSeatNote(bytes, &back));
  EXPECT_EQ(shared::EncodeSeatNote(back), bytes);
  // In the short note the last hex pair, 01, is cut off and the line end put back, leaving 75
  // bytes instead of 76. Record 1 is refused because that place belongs to the header.
  const std::string damaged[] = {
      "",
      bytes.substr(0, bytes.size() - 3) + "\n",  // short record
      "TALVEN-SEAT 2" + bytes.substr(13),        // other version
      std::string(bytes).replace(bytes.find("Setup"), 5, "Other"),
      std::string(bytes).replace(bytes.find("record 3"), 8, "record 1"),
      bytes + "more\n",
  };
  for (const std::string& d : damaged) {
    EXPECT_FALSE(shared::DecodeSeatNote(d, &back)) << d;
  }
}

}  // namespace
