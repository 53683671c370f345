// Scripted runs of the sign-on screen and the login: the frame, title, logo
// and clock, names and passwords, the password attempts, open mode and the
// own-rights check.
#include <gtest/gtest.h>

#include "tests/screens/shell_fixture.h"

namespace {

namespace script = platform::script;
using shell_test::Code;
using shell_test::RowText;
using shell_test::TypeLine;
using testing_support::Attr;
using testing_support::TempDir;
using testing_support::Text;

std::string Repeat(int n, int ch) {
  return std::string(static_cast<size_t>(n), static_cast<char>(ch));
}

class ShellSignOn : public ::testing::Test {
 protected:
  void SetUp() override {
    script::Reset();
    inst = shell_test::Standard(dir);
  }
  TempDir dir;
  shell_test::Installation inst;
};

TEST_F(ShellSignOn, FrameTitleLogoAndClock) {
  inst.settings.system_title = std::string(50, 'T');
  shell_test::Write(dir, inst);
  script::SetNow({2026, 3, 7, 13, 5, 9});
  shell_test::Run run = shell_test::RunShell();
  const talven::ShellState& st = *run.st;
  EXPECT_EQ(RowText(st, 1), Repeat(1, 201) + Repeat(78, 205) + Repeat(1, 187));
  EXPECT_EQ(RowText(st, 2), Repeat(1, 186) + Repeat(78, ' ') + Repeat(1, 186));
  EXPECT_EQ(RowText(st, 5), Repeat(1, 204) + Repeat(34, 205) + Repeat(1, 203) +
                                Repeat(43, 205) + Repeat(1, 185));
  EXPECT_EQ(RowText(st, 7), Repeat(1, 200) + Repeat(34, 205) + Repeat(1, 202) +
                                Repeat(43, 205) + Repeat(1, 188));
  EXPECT_EQ(RowText(st, 23), Repeat(1, 201) + Repeat(25, 205) + Repeat(1, 203) +
                                 Repeat(19, 205) + Repeat(1, 203) +
                                 Repeat(32, 205) + Repeat(1, 187));
  EXPECT_EQ(RowText(st, 25), Repeat(1, 200) + Repeat(25, 205) + Repeat(1, 202) +
                                 Repeat(19, 205) + Repeat(1, 202) +
                                 Repeat(32, 205) + Repeat(1, 188));
  // A 50-character title starts at column 15.
  EXPECT_EQ(Text(st.screen, 3, 14, 52), " " + std::string(50, 'T') + " ");
  EXPECT_EQ(Attr(st.screen, 3, 15), shell_test::kTitleAttr);
  EXPECT_EQ(Attr(st.screen, 1, 1), shell_test::kFrameAttr);
  EXPECT_EQ(Text(st.screen, 24, 1, 47),
            Repeat(1, 186) + " DATE: March 7, 2026     " + Repeat(1, 186) +
                " TIME:  1:05:09 pm " + Repeat(1, 186));
  EXPECT_EQ(Attr(st.screen, 24, 3), shell_test::kTitleAttr);
  EXPECT_EQ(Attr(st.screen, 24, 9), shell_test::kTextAttr);
  EXPECT_EQ(Attr(st.screen, 24, 35), shell_test::kTextAttr);
  // The logo from row 8, column 4; the name prompt waits.
  EXPECT_EQ(Text(st.screen, 8, 1, 20), "   LOGO LINE ONE    ");
  EXPECT_EQ(Text(st.screen, 9, 4, 13), "LOGO LINE TWO");
  EXPECT_EQ(Attr(st.screen, 8, 4), shell_test::kTitleAttr);
  EXPECT_EQ(Text(st.screen, 6, 3, 13), "USER NAME: " + Repeat(1, 219) + " ");
  EXPECT_EQ(Attr(st.screen, 6, 14), shell_test::kTextAttr);
}

TEST_F(ShellSignOn, ShortTitleIsCentredByHalfItsLength) {
  struct Case {
    std::string title;
    int column;
  };
  const Case cases[] = {{"ABCDEFGHI", 36}, {"AB", 39}, {"", 40}};
  for (const Case& c : cases) {
    script::Reset();
    inst.settings.system_title = c.title;
    shell_test::Write(dir, inst);
    shell_test::Run run = shell_test::RunShell();
    EXPECT_EQ(Text(run.st->screen, 3, c.column - 1, 1), " ") << c.title;
    EXPECT_EQ(Text(run.st->screen, 3, c.column, static_cast<int>(c.title.size())),
              c.title);
  }
}

TEST_F(ShellSignOn, WrongThenRightPassword) {
  shell_test::Write(dir, inst);
  TypeLine("alice");  // typed letters become capitals
  TypeLine("WRONG");
  shell_test::Type("SEC");
  shell_test::Run run = shell_test::RunShell();
  const talven::ShellState& st = *run.st;
  EXPECT_EQ(Text(st.screen, 6, 3, 14), "PASSWORD: ***" + Repeat(1, 219));
  // The first character typed blanked the message of the wrong try.
  EXPECT_EQ(Text(st.screen, 6, 38, 41), std::string(41, ' '));
  EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kError), 1);

  script::Reset();
  TypeLine("ALICE");
  TypeLine("WRONG");
  run = shell_test::RunShell();
  EXPECT_EQ(Text(run.st->screen, 6, 38, 41), "INVALID PASSWORD" + std::string(25, ' '));
  EXPECT_EQ(Attr(run.st->screen, 6, 38), shell_test::kTitleAttr);

  script::Reset();
  TypeLine("ALICE");
  TypeLine("WRONG");
  TypeLine("SECRET");
  run = shell_test::RunShell();
  EXPECT_EQ(run.st->user.user_name, "ALICE");
  EXPECT_EQ(run.st->user.access_number, 3);
  EXPECT_EQ(Text(run.st->screen, 6, 3, 9), "Main Menu");
  EXPECT_EQ(Text(run.st->screen, 24, 49, 32),
            "USERNAME: ALICE                " + Repeat(1, 186));
  EXPECT_EQ(Attr(run.st->screen, 24, 49), shell_test::kTitleAttr);
  EXPECT_EQ(Attr(run.st->screen, 24, 59), shell_test::kTextAttr);
  EXPECT_EQ(Text(run.st->screen, 6, 38, 41), talven::kStatusLine);
}

TEST_F(ShellSignOn, PasswordAttemptsBringTheNamePromptBack) {
  struct Case {
    int attempts;
    int wrong;
    bool name_prompt_again;
  };
  const Case cases[] = {{3, 2, false}, {3, 3, true}, {1, 1, true},
                        {0, 12, false}};
  for (const Case& c : cases) {
    script::Reset();
    inst.settings.password_attempts = static_cast<int16_t>(c.attempts);
    shell_test::Write(dir, inst);
    TypeLine("ALICE");
    for (int i = 0; i < c.wrong; ++i) TypeLine("NOPE");
    shell_test::Run run = shell_test::RunShell();
    const std::string pane = Text(run.st->screen, 6, 3, 11);
    EXPECT_EQ(pane, c.name_prompt_again ? "USER NAME: " : "PASSWORD: " +
                                                              Repeat(1, 219))
        << c.attempts << " attempts, " << c.wrong << " wrong";
    EXPECT_EQ(run.st->user.user_name.empty(), c.name_prompt_again);
    EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kError), c.wrong);
  }
}

TEST_F(ShellSignOn, NamesThatAreRefused) {
  shell_test::Write(dir, inst);
  TypeLine("");
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(Text(run.st->screen, 6, 38, 17), "INVALID USER NAME");
  EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kError), 1);

  script::Reset();
  TypeLine("MALLORY");
  run = shell_test::RunShell();
  EXPECT_EQ(Text(run.st->screen, 6, 38, 17), "INVALID USER NAME");
  EXPECT_EQ(Text(run.st->screen, 6, 3, 12), "USER NAME: " + Repeat(1, 219));

  // Keys the input refuses: [ESC], braces, a function key, a character
  // without a PC code, a 21st character.
  script::Reset();
  Code(27);
  Code('{');
  Code(talven::kCodeF1);
  script::PushExtended(platform::scan::kNoPcCode);
  shell_test::Type(std::string(21, 'X'));
  run = shell_test::RunShell();
  EXPECT_EQ(Text(run.st->screen, 6, 14, 21), std::string(20, 'X') + Repeat(1, 219));
  EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kError), 5);
  EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kClick), 20);
}

TEST_F(ShellSignOn, BackspaceAndLeftArrowRemoveCharacters) {
  shell_test::Write(dir, inst);
  shell_test::Type("ALX");
  Code(8);
  script::PushExtended(platform::scan::kLeft);
  shell_test::Type("LICE");
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(Text(run.st->screen, 6, 14, 7), "ALICE" + Repeat(1, 219) + " ");
  script::Reset();
  Code(8);
  run = shell_test::RunShell();
  EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kError), 1);
}

TEST_F(ShellSignOn, UserWithoutPasswordEntersAtOnce) {
  shell_test::Write(dir, inst);
  TypeLine("BOB");
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(run.st->user.access_number, 9);
  EXPECT_EQ(Text(run.st->screen, 6, 3, 9), "Main Menu");
}

TEST_F(ShellSignOn, OpenModeAsksForAnyKey) {
  inst.settings.sign_on_security = 0;
  inst.settings.logging = 0;
  shell_test::Write(dir, inst);
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(Text(run.st->screen, 6, 3, 27), "PRESS ANY KEY FOR MAIN MENU");
  EXPECT_EQ(Attr(run.st->screen, 6, 3), shell_test::kTitleAttr);

  script::Reset();
  Code('Q');
  run = shell_test::RunShell();
  EXPECT_EQ(run.st->user.user_name, "*");
  EXPECT_EQ(run.st->user.access_number, 0);
  EXPECT_EQ(Text(run.st->screen, 6, 3, 32), "Main Menu" + std::string(23, ' '));
  // No user line in open mode, and no log file.
  EXPECT_EQ(Text(run.st->screen, 24, 49, 10), std::string(10, ' '));
  EXPECT_FALSE(platform::IsReadableFile(dir.File("TALVEN.LOG")));
  // The key that led in is not taken by the menu: no error tone.
  EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kError), 0);
}

TEST_F(ShellSignOn, OwnRightsWithF10AndThePassword) {
  inst.settings.sign_on_security = 0;
  shell_test::Write(dir, inst);
  // Any name enters; a known one waits with its rights pending.
  TypeLine("ALICE");
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(run.st->user.access_number, 0);
  EXPECT_EQ(run.st->user.pending_access_number, 3);
  EXPECT_EQ(Text(run.st->screen, 15, 23, 9), "B) Tools ");  // no Games yet

  script::Reset();
  TypeLine("ALICE");
  script::PushExtended(platform::scan::kF10);
  TypeLine("SECRET");
  run = shell_test::RunShell();
  EXPECT_EQ(run.st->user.access_number, 3);
  EXPECT_EQ(run.st->user.pending_access_number, 0);
  EXPECT_EQ(Text(run.st->screen, 15, 23, 9), "B) Games ");

  // Refused: the caption comes back, the rights stay pending, the message
  // stays until the next key.
  script::Reset();
  inst.settings.password_attempts = 1;
  shell_test::Write(dir, inst);
  TypeLine("ALICE");
  Code(talven::kCodeF10);
  TypeLine("NO");
  run = shell_test::RunShell();
  EXPECT_EQ(run.st->user.pending_access_number, 3);
  EXPECT_EQ(Text(run.st->screen, 6, 3, 32), "Main Menu" + std::string(23, ' '));
  EXPECT_EQ(Text(run.st->screen, 6, 38, 16), "INVALID PASSWORD");
  EXPECT_EQ(Attr(run.st->screen, 14, 25), shell_test::kBarAttr);
  script::Reset();
  TypeLine("ALICE");
  Code(talven::kCodeF10);
  TypeLine("NO");
  script::PushExtended(platform::scan::kDown);
  run = shell_test::RunShell();
  EXPECT_EQ(Text(run.st->screen, 6, 38, 41), talven::kStatusLine);
  EXPECT_EQ(Attr(run.st->screen, 15, 25), shell_test::kBarAttr);
  EXPECT_EQ(Attr(run.st->screen, 14, 25), shell_test::kTextAttr);

  // An unknown name is taken with access 0 and [F10] does nothing.
  script::Reset();
  TypeLine("ZED");
  Code(talven::kCodeF10);
  run = shell_test::RunShell();
  EXPECT_EQ(run.st->user.user_name, "ZED");
  EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kError), 1);
}

TEST_F(ShellSignOn, MissingFilesEndTheProgramWithTheirNames) {
  inst.write_users = false;
  shell_test::Write(dir, inst);
  TypeLine("ALICE");
  shell_test::Run run = shell_test::RunShell();
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.message.find("TALVEN.USR"), std::string::npos) << run.message;

  script::Reset();
  testing_support::WriteFile(dir.File("TALVEN.SET"), "short");
  run = shell_test::RunShell();
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.message.find("TALVEN.SET"), std::string::npos) << run.message;

  script::Reset();
  std::remove(dir.File("TALVEN.SET").c_str());
  run = shell_test::RunShell();
  EXPECT_TRUE(run.ended);
  EXPECT_NE(run.message.find("TALVEN.SET"), std::string::npos) << run.message;
}

}  // namespace
