// Scripted runs of the shell's start-up, sign-on screen and login: the
// blanked screen's colours, the start from DOS with and without a log, a
// hand-over into a directory that is gone, and the user signed on again
// after a stay at the DOS prompt.
#include <gtest/gtest.h>

#include "shared/seat_note.h"
#include "tests/screens/shell_fixture.h"

namespace {

namespace script = platform::script;
using shell_test::TypeLine;
using testing_support::Attr;
using testing_support::TempDir;
using testing_support::Text;

class ShellReviewSignOn : public ::testing::Test {
 protected:
  void SetUp() override {
    script::Reset();
    inst = shell_test::Standard(dir);
  }
  TempDir dir;
  shell_test::Installation inst;
};

// The screen is cleared in the colour the clock left (text on background)
// before the blinking title colour is set for the sun in the corner.
TEST_F(ShellReviewSignOn, BlankedScreenIsClearedBeforeTheBlinkingColour) {
  inst.settings.screen_blank_delay = "00:03";
  shell_test::Write(dir, inst);
  script::PushWait(3500);
  shell_test::Run run = shell_test::RunShell();
  const shared::Screen& s = run.st->screen;
  EXPECT_EQ(Text(s, 1, 1, 1), "\x0F");
  EXPECT_EQ(Attr(s, 1, 1), 0x9E);
  for (int r = 1; r <= 25; ++r) {
    for (int c = r == 1 ? 2 : 1; c <= 80; ++c) {
      ASSERT_EQ(Attr(s, r, c), shell_test::kTextAttr) << r << "," << c;
    }
  }
  EXPECT_FALSE(s.grid.cursor_visible);

  // A title colour of 16 or more blinks as it is.
  script::Reset();
  inst.settings.colors.title = 20;
  shell_test::Write(dir, inst);
  script::PushWait(3500);
  run = shell_test::RunShell();
  EXPECT_EQ(Attr(run.st->screen, 1, 1), 0x94);
  EXPECT_EQ(Attr(run.st->screen, 1, 2), shell_test::kTextAttr);
}

// Started from DOS with an empty block and no log: the directory stays, the
// log is made (its header naming record 2, written as zero bytes), and the
// logo and the name prompt come up.
TEST_F(ShellReviewSignOn, FirstStartFromDosMakesTheLog) {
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
TEST_F(ShellReviewSignOn, HandedOverUserGoesStraightToTheMainMenu) {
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
    block.user_name = "BOB";
    block.access_number = 9;
    script::SetHandOverBytes(shared::EncodeHandOver(block));
    shell_test::Run run = shell_test::RunShell();
    const shared::Screen& s = run.st->screen;
    EXPECT_EQ(platform::CurrentDir(), dir.path()) << c.system_directory;
    EXPECT_EQ(run.st->user.user_name, "BOB") << c.system_directory;
    EXPECT_EQ(run.st->user.access_number, 9) << c.system_directory;
    EXPECT_EQ(run.st->hand_over.user_name, "") << c.system_directory;
    EXPECT_EQ(run.st->hand_over.access_number, 0) << c.system_directory;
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
TEST_F(ShellReviewSignOn, StayAtTheDosPromptResumesItsUser) {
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
    shell_test::UseSeat(dir);
    const auto stay = shared::WriteStartRecord(inst.settings, c.name, "DOS");
    ASSERT_TRUE(stay.has_value());
    ASSERT_TRUE(shared::LeaveSeatNote(shared::StayKind::Dos, *stay));
    shared::HandOver block;
    block.user_name = "BOB";
    block.access_number = 9;
    script::SetHandOverBytes(shared::EncodeHandOver(block));
    shell_test::Run run = shell_test::RunShell();
    const std::string what = std::string(c.name) + " security " +
                             std::to_string(c.security);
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

// Typed letters become capitals, so a user-file name in lower case is
// never matched.
TEST_F(ShellReviewSignOn, LowerCaseNameInTheUserFileNeverMatches) {
  inst.users.push_back({"carol", 5, ""});
  shell_test::Write(dir, inst);
  TypeLine("carol");
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(run.st->user.user_name, "");
  EXPECT_EQ(Text(run.st->screen, 6, 38, 17), "INVALID USER NAME");
  EXPECT_EQ(Text(run.st->screen, 6, 14, 1), "\xDB");
}

// LOGO.TXT is read as up to 15 blocks of 74 bytes, block i at row 8+i from
// column 4 in the title colour; lines of 72 characters and a line end show
// one line per row, and a short file leaves the rows after it empty.
TEST_F(ShellReviewSignOn, LogoBlocksFillTheMenuArea) {
  std::string lines;
  for (int i = 0; i < 16; ++i) {
    lines += std::string(72, static_cast<char>('A' + i)) + "\r\n";
  }
  struct Case {
    const char* what;
    std::string bytes;
    bool write;
    std::vector<std::string> rows;  // rows 8 to 22 from column 4, 74 cells
  };
  std::vector<std::string> full;
  for (int i = 0; i < 15; ++i) {
    full.push_back(std::string(72, static_cast<char>('A' + i)) + "  ");
  }
  std::vector<std::string> empty(15, std::string(74, ' '));
  std::vector<std::string> short_file = empty;
  short_file[0] = std::string(74, 'X');
  short_file[1] = "YYYYY" + std::string(69, ' ');
  const Case cases[] = {
      {"sixteen lines", lines, true, full},
      {"a block and a bit", std::string(74, 'X') + "YYYYY", true, short_file},
      {"empty file", "", true, empty},
      {"no file", "", false, empty},
  };
  for (const Case& c : cases) {
    script::Reset();
    inst.logo.clear();
    shell_test::Write(dir, inst);
    std::remove(dir.File("LOGO.TXT").c_str());
    if (c.write) testing_support::WriteFile(dir.File("LOGO.TXT"), c.bytes);
    shell_test::Run run = shell_test::RunShell();
    const shared::Screen& s = run.st->screen;
    for (int r = 8; r <= 22; ++r) {
      EXPECT_EQ(Text(s, r, 1, 3), "   ") << c.what << " row " << r;
      EXPECT_EQ(Text(s, r, 4, 74), c.rows[static_cast<size_t>(r - 8)])
          << c.what << " row " << r;
    }
    if (c.write && !c.bytes.empty()) {
      EXPECT_EQ(Attr(s, 8, 4), shell_test::kTitleAttr) << c.what;
    }
    EXPECT_EQ(Text(s, 6, 3, 12), "USER NAME: \xDB") << c.what;
  }
}

}  // namespace
