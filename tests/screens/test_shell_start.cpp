// Scripted runs of the shell's start: from the prompt with an empty block
// and no log, with a block naming a user (also into a system directory that
// is gone), and after a stay at the DOS prompt.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/script_services.h"
#include "shared/seat_note.h"
#include "shared/trim.h"
#include "tests/screens/shell_fixture.h"
#include "tests/unit/setup_run.h"

namespace shell_test {
namespace {

class ShellStart : public ShellTest {};

// Started from DOS with an empty block and no log: the directory stays, the
// log is made (its header naming record 2, written as zero bytes), and the
// logo and the name prompt come up.
TEST_F(ShellStart, FirstStartFromDosMakesTheLog) {
  shell_test::Write(dir, inst);
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(platform::CurrentDir(), dir.path());
  const std::string log = testing_support::ReadFile(dir.File("TALVEN.LOG"));
  ASSERT_EQ(log.size(), 2 * shared::kLogRecordSize);
  EXPECT_EQ(log.substr(shared::kLogRecordSize),
            std::string(shared::kLogRecordSize, '\0'));
  EXPECT_EQ(Text(run.st->screen, 8, 4, 13), "LOGO LINE ONE");
  EXPECT_EQ(Text(run.st->screen, 6, 3, 12), "USER NAME: \xDB");
  EXPECT_EQ(run.st->user.user_name, "");
}

// A block naming a user: frame and clock, no logo, the main menu with the
// block's rights; the block's user members are cleared once taken. A
// system directory that does not exist is left as it is: the settings come
// from the directory that was current.
TEST_F(ShellStart, HandedOverUserGoesStraightToTheMainMenu) {
  struct Case {
    std::string system_directory;
  };
  const Case cases[] = {{dir.SystemDirectory()}, {"NO/SUCH/DIRECTORY"}};
  for (const Case& c : cases) {
    script::Reset();
    shell_test::Write(dir, inst);
    shared::HandOver block;
    block.system_drive = "C";
    block.system_directory = c.system_directory;
    block.user.user_name = "BOB";
    block.user.access_number = 9;
    script::SetHandOverBytes(shared::EncodeHandOver(block));
    shell_test::Run run = shell_test::RunShell();
    const shared::Screen& s = run.st->screen;
    EXPECT_EQ(platform::CurrentDir(), dir.path()) << c.system_directory;
    EXPECT_EQ(run.st->user.user_name, "BOB") << c.system_directory;
    EXPECT_EQ(run.st->user.access_number, 9) << c.system_directory;
    EXPECT_EQ(run.st->hand_over.user.user_name, "") << c.system_directory;
    EXPECT_EQ(run.st->hand_over.user.access_number, 0) << c.system_directory;
    EXPECT_EQ(Text(s, 6, 3, 9), "Main Menu") << c.system_directory;
    EXPECT_EQ(Text(s, 24, 3, 5), "DATE:") << c.system_directory;
    EXPECT_EQ(Text(s, 24, 29, 5), "TIME:") << c.system_directory;
    EXPECT_EQ(Text(s, 3, 35, 11), "TEST SYSTEM") << c.system_directory;
    for (int r = 8; r <= 22; ++r) {
      EXPECT_EQ(Text(s, r, 4, 4).find("LOGO"), std::string::npos) << r;
    }
  }
}

// The user of a stay at the DOS prompt is signed on again from the user
// file, whatever the block held; an unknown one keeps the name only with
// sign-on security off.
TEST_F(ShellStart, StayAtTheDosPromptResumesItsUser) {
  struct Case {
    const char* name;
    int security;
    const char* user;
    int access, pending;
    const char* password;
    bool name_prompt;
  };
  const Case cases[] = {
      {"ALICE", 1, "ALICE", 3, 0, "SECRET", false},
      {"ALICE", 0, "ALICE", 0, 3, "SECRET", false},
      {"ZED", 0, "ZED", 0, 0, "", false},
      {"ZED", 1, "", 0, 0, "", true},
  };
  for (const Case& c : cases) {
    script::Reset();
    inst.settings.sign_on_security = static_cast<int16_t>(c.security);
    shell_test::Write(dir, inst);
    std::remove(dir.File("TALVEN.LOG").c_str());
    UseSeat(dir);
    const auto stay = shared::WriteStartRecord(inst.settings, c.name, "DOS");
    ASSERT_TRUE(stay.has_value());
    ASSERT_TRUE(shared::LeaveSeatNote(shared::StayKind::kDos, *stay));
    shared::HandOver block;
    block.user.user_name = "BOB";
    block.user.access_number = 9;
    script::SetHandOverBytes(shared::EncodeHandOver(block));
    shell_test::Run run = shell_test::RunShell();
    const std::string what =
        std::string(c.name) + " security " + std::to_string(c.security);
    EXPECT_EQ(run.st->user.user_name, c.user) << what;
    if (!c.name_prompt) {
      EXPECT_EQ(run.st->user.access_number, c.access) << what;
      EXPECT_EQ(run.st->user.pending_access_number, c.pending) << what;
      EXPECT_EQ(run.st->user.password, c.password) << what;
      EXPECT_EQ(Text(run.st->screen, 6, 3, 9), "Main Menu") << what;
    } else {
      EXPECT_EQ(Text(run.st->screen, 6, 3, 12), "USER NAME: \xDB") << what;
      EXPECT_EQ(Text(run.st->screen, 8, 4, 13), "LOGO LINE ONE") << what;
    }
    const std::vector<shared::LogRecord> log = shell_test::LogRecords(dir);
    ASSERT_EQ(log.size(), 3u) << what;
    EXPECT_EQ(log[2].stop_time, "10:00:00") << what;
  }
}

// A damaged log header never ends the shell: the menu says once on the
// status line that the log is not kept, the next key brings the function
// keys back, programs still run, and the log is left as it was.
TEST_F(ShellStart, DamagedLogHeaderIsShownOnceAndTheShellGoesOn) {
  const char* const numbers[] = {"0", "-5", "abc"};
  for (const char* number : numbers) {
    script::Reset();
    UseSeat(dir);
    shared::LogRecord header{"", "TALVEN", "01-01-26", number, ""};
    const std::string log = shared::EncodeLogRecord(header);
    shell_test::Write(dir, inst);
    testing_support::WriteFile(dir.File("TALVEN.LOG"), log);
    shell_test::SignOnAlice();
    shell_test::Run first = shell_test::RunShell();
    EXPECT_FALSE(first.ended) << number << ": " << first.message;
    const std::string named =
        std::string("LOG NOT KEPT: HEADER NAMES RECORD ") +
        (number[0] == '-' ? "-5" : "0");
    EXPECT_EQ(shared::TrimRight(Text(first.st->screen, 6, 38, 41)), named)
        << number;

    // The next key: the function keys again; then a run and back.
    script::Reset();
    UseSeat(dir);
    testing_support::WriteFile(dir.File("TALVEN.LOG"), log);
    shell_test::SignOnAlice();
    script::PushExtended(platform::scan::kDown);
    TypeLine("A");
    Code(13);
    shell_test::Run second = shell_test::RunShell();
    EXPECT_FALSE(second.ended) << number << ": " << second.message;
    EXPECT_EQ(Text(second.st->screen, 6, 38, 41),
              std::string(talven::kStatusLine) + std::string(0, ' '))
        << number;
    EXPECT_EQ(testing_support::ReadFile(dir.File("TALVEN.LOG")), log) << number;
    size_t commands = 0;
    for (const std::string& r : script::Record()) {
      if (r.rfind("command ", 0) == 0) ++commands;
    }
    EXPECT_EQ(commands, 1u) << number;
    // The run's start and stop reached the system log, as record 0.
    const auto& sent = script::SentLogLines();
    ASSERT_EQ(sent.size(), 2u) << number;
    EXPECT_NE(sent[1].line.find(" stop="), std::string::npos);
    EXPECT_NE(sent[1].line.find(" record=0 "), std::string::npos);
  }
}

// talven-setup finish-stay, as talven-login runs it when a login ends: the
// stay at the prompt of the terminal named is finished and its note goes;
// another terminal's name finds nothing, and a name that is no terminal's
// is refused.
TEST_F(ShellStart, FinishStayEndsTheStayOfTheTerminalNamed) {
  // The command enters the installation; the test goes back afterwards.
  const std::string was_in = platform::CurrentDir();
  shell_test::Write(dir, inst);
  std::remove(dir.File("TALVEN.LOG").c_str());
  UseSeat(dir, "pts-7");
  const auto stay = shared::WriteStartRecord(inst.settings, "ALICE", "DOS");
  ASSERT_TRUE(stay.has_value());
  ASSERT_TRUE(shared::LeaveSeatNote(shared::StayKind::kDos, *stay));
  // A hang-up took the terminal away: standard input names none.
  UseSeat(dir, "");
  script::SetNow({2026, 3, 7, 10, 0, 0});
  EXPECT_EQ(setup_test::RunSetup({"finish-stay", dir.path(), "pts-9"}).status,
            0);
  EXPECT_EQ(shell_test::LogRecords(dir)[2].stop_time, "        ");
  for (const char* bad : {"../seat-pts-7", ".", ""}) {
    EXPECT_EQ(setup_test::RunSetup({"finish-stay", dir.path(), bad}).status, 2)
        << bad;
  }
  EXPECT_EQ(setup_test::RunSetup({"finish-stay", dir.path(), "pts-7"}).status,
            0);
  EXPECT_EQ(shell_test::LogRecords(dir)[2].stop_time, "10:00:00");
  EXPECT_FALSE(std::filesystem::exists(dir.File("seat/seat-pts-7")));
  EXPECT_EQ(setup_test::RunSetup({"finish-stay", dir.File("nowhere"), "pts-7"})
                .status,
            1);
  EXPECT_TRUE(platform::ChangeDir(was_in));
}

}  // namespace
}  // namespace shell_test
