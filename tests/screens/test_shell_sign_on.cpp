// Scripted runs of the sign-on screen and the login: the frame, title, logo
// blocks and clock, names and passwords, the password attempts, open mode
// and the own-rights check.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/screens/shell_fixture.h"

namespace shell_test {
namespace {

// The character is passed as its code and narrowed to one byte, so codes above 127 such as 205 or
// 219 can be written as plain numbers. A count below zero would turn into a huge size_t and make
// the string constructor throw.
std::string Repeat(int n, int ch) {
  return std::string(static_cast<size_t>(n), static_cast<char>(ch));
}

// The tests share one pattern: change inst, write it to dir, queue the keys, then run the shell
// and look at the screen and state it stopped with. The keys must be queued before RunShell, since
// the run reads them from the script.
class ShellSignOn : public ShellTest {};

TEST_F(ShellSignOn, FrameTitleLogoAndClock) {
  inst.settings.system_title = std::string(50, 'T');
  shell_test::Write(dir, inst);
  // 13:05:09 is expected as " 1:05:09 pm": 13 - 12 = 1, with a blank in place of the missing tens
  // digit.
  script::SetNow({2026, 3, 7, 13, 5, 9});
  shell_test::Run run = shell_test::RunShell();
  const talven::ShellState& st = *run.st;
  // Every expected frame row adds up to the full 80 columns, here 1 + 78 + 1.
  EXPECT_EQ(RowText(st, 1), Repeat(1, 201) + Repeat(78, 205) + Repeat(1, 187));
  EXPECT_EQ(RowText(st, 2), Repeat(1, 186) + Repeat(78, ' ') + Repeat(1, 186));
  // The junction falls in column 36 (1 + 34 + 1), and row 7 has to repeat it there for the upright
  // between the prompt pane and the message pane to meet both lines.
  EXPECT_EQ(RowText(st, 5), Repeat(1, 204) + Repeat(34, 205) + Repeat(1, 203) +
                                Repeat(43, 205) + Repeat(1, 185));
  EXPECT_EQ(RowText(st, 7), Repeat(1, 200) + Repeat(34, 205) + Repeat(1, 202) +
                                Repeat(43, 205) + Repeat(1, 188));
  // The junctions fall in columns 27 (1 + 25 + 1) and 47 (27 + 19 + 1), the same columns in which
  // row 24 carries its uprights.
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
  // On the clock line the labels take the title colour and the values the text colour. The date
  // starts at column 9 and the time at column 35.
  EXPECT_EQ(Attr(st.screen, 24, 3), shell_test::kTitleAttr);
  EXPECT_EQ(Attr(st.screen, 24, 9), shell_test::kTextAttr);
  EXPECT_EQ(Attr(st.screen, 24, 35), shell_test::kTextAttr);
  // The logo from row 8, column 4; the name prompt waits.
  EXPECT_EQ(Text(st.screen, 8, 1, 20), "   LOGO LINE ONE    ");
  EXPECT_EQ(Text(st.screen, 9, 4, 13), "LOGO LINE TWO");
  EXPECT_EQ(Attr(st.screen, 8, 4), shell_test::kTitleAttr);
  // The prompt's 11 characters fill columns 3 to 13, so the block that marks the input place, code
  // 219, stands in column 14 while the name is empty.
  EXPECT_EQ(Text(st.screen, 6, 3, 13), "USER NAME: " + Repeat(1, 219) + " ");
  EXPECT_EQ(Attr(st.screen, 6, 14), shell_test::kTextAttr);
}

TEST_F(ShellSignOn, ShortTitleIsCentredByHalfItsLength) {
  struct Case {
    std::string title;
    int column;
  };
  // The column is 40 minus half the length, rounded down: 9 / 2 = 4 gives 36, 2 / 2 = 1 gives 39,
  // and an empty title gives 40.
  const Case cases[] = {{"ABCDEFGHI", 36}, {"AB", 39}, {"", 40}};
  for (const Case& c : cases) {
    script::Reset();
    inst.settings.system_title = c.title;
    shell_test::Write(dir, inst);
    shell_test::Run run = shell_test::RunShell();
    // The cell to the left must be blank, which catches a title that starts too early. For the
    // empty title this is the check that counts, as the next one compares no cells.
    EXPECT_EQ(Text(run.st->screen, 3, c.column - 1, 1), " ") << c.title;
    EXPECT_EQ(
        Text(run.st->screen, 3, c.column, static_cast<int>(c.title.size())),
        c.title);
  }
}

TEST_F(ShellSignOn, TypingAfterAWrongPasswordClearsItsMessage) {
  shell_test::Write(dir, inst);
  TypeLine("alice");  // typed letters become capitals
  TypeLine("WRONG");
  // Type ends no line, so the second try is still being entered when the script runs out.
  shell_test::Type("SEC");
  shell_test::Run run = shell_test::RunShell();
  const talven::ShellState& st = *run.st;
  // The password shows one star for each character: 10 cells of prompt, 3 stars and the input mark
  // make 14.
  EXPECT_EQ(Text(st.screen, 6, 3, 14), "PASSWORD: ***" + Repeat(1, 219));
  // The first character typed blanked the message of the wrong try.
  EXPECT_EQ(Text(st.screen, 6, 38, 41), std::string(41, ' '));
  // The one error tone belongs to the wrong password; typing over its message adds none.
  EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kError), 1);
}

TEST_F(ShellSignOn, WrongPasswordIsReported) {
  shell_test::Write(dir, inst);
  TypeLine("ALICE");
  TypeLine("WRONG");
  shell_test::Run run = shell_test::RunShell();
  // The comparison covers 41 cells, columns 38 to 78, so remains of a longer text behind the
  // message would show up too.
  EXPECT_EQ(Text(run.st->screen, 6, 38, 41),
            "INVALID PASSWORD" + std::string(25, ' '));
  EXPECT_EQ(Attr(run.st->screen, 6, 38), shell_test::kTitleAttr);
}

TEST_F(ShellSignOn, WrongThenRightPassword) {
  shell_test::Write(dir, inst);
  TypeLine("ALICE");
  TypeLine("WRONG");
  TypeLine("SECRET");
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(run.st->user.user_name, "ALICE");
  EXPECT_EQ(run.st->user.access_number, 3);
  EXPECT_EQ(Text(run.st->screen, 6, 3, 9), "Main Menu");
  // The name goes into the third box of the clock line, with the label at column 49, the name at
  // column 59 and the frame at column 80.
  EXPECT_EQ(Text(run.st->screen, 24, 49, 32),
            "USERNAME: ALICE                " + Repeat(1, 186));
  EXPECT_EQ(Attr(run.st->screen, 24, 49), shell_test::kTitleAttr);
  EXPECT_EQ(Attr(run.st->screen, 24, 59), shell_test::kTextAttr);
  // Entering the menu replaces the message of the wrong try with the status line.
  EXPECT_EQ(Text(run.st->screen, 6, 38, 41), talven::kStatusLine);
}

TEST_F(ShellSignOn, PasswordAttemptsBringTheNamePromptBack) {
  struct Case {
    int attempts;
    int wrong;
    bool name_prompt_again;
  };
  // The name prompt returns on the wrong try that reaches the limit, not on the one after it: with
  // 3 attempts, 2 wrong stay at the password and the third goes back. A setting of 0 means no
  // limit, shown here with 12 wrong tries.
  const Case cases[] = {
      {3, 2, false}, {3, 3, true}, {1, 1, true}, {0, 12, false}};
  for (const Case& c : cases) {
    script::Reset();
    inst.settings.password_attempts = static_cast<int16_t>(c.attempts);
    shell_test::Write(dir, inst);
    TypeLine("ALICE");
    for (int i = 0; i < c.wrong; ++i) TypeLine("NOPE");
    shell_test::Run run = shell_test::RunShell();
    // Both outcomes fill 11 cells: "USER NAME: " is 11 long, while "PASSWORD: " is 10 and its
    // input mark takes the last cell.
    const std::string pane = Text(run.st->screen, 6, 3, 11);
    EXPECT_EQ(pane, c.name_prompt_again ? "USER NAME: "
                                        : "PASSWORD: " + Repeat(1, 219))
        << c.attempts << " attempts, " << c.wrong << " wrong";
    // The name is already in the user state while the password is still being asked, and is
    // emptied when the attempts run out. A name being set therefore does not show that the sign-on
    // is complete.
    EXPECT_EQ(run.st->user.user_name.empty(), c.name_prompt_again);
    // Each wrong password sounds one tone, and the one that uses up the attempts adds no second.
    EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kError), c.wrong);
  }
}

TEST_F(ShellSignOn, EmptyNameIsRefused) {
  shell_test::Write(dir, inst);
  // An empty line is just the line end, and it is refused with the same message as an unknown
  // name.
  TypeLine("");
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(Text(run.st->screen, 6, 38, 17), "INVALID USER NAME");
  EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kError), 1);
}

TEST_F(ShellSignOn, UnknownNameIsRefused) {
  shell_test::Write(dir, inst);
  TypeLine("MALLORY");
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(Text(run.st->screen, 6, 38, 17), "INVALID USER NAME");
  // The refused name is wiped from the pane, so the next one starts from an empty input.
  EXPECT_EQ(Text(run.st->screen, 6, 3, 12), "USER NAME: " + Repeat(1, 219));
}

// Keys the input refuses: [ESC], braces, a function key, a character
// without a PC code, a 21st character.
TEST_F(ShellSignOn, NameInputRefusesKeys) {
  shell_test::Write(dir, inst);
  Code(27);
  Code('{');
  Code(talven::kCodeF1);
  script::PushExtended(platform::scan::kNoPcCode);
  shell_test::Type(std::string(21, 'X'));
  shell_test::Run run = shell_test::RunShell();
  // Twenty characters fill columns 14 to 33 and the input mark takes column 34, still to the left
  // of the upright in column 36.
  EXPECT_EQ(Text(run.st->screen, 6, 14, 21),
            std::string(20, 'X') + Repeat(1, 219));
  // The five tones are [ESC], the brace, [F1], the key without a PC code and the 21st X. The 20
  // accepted characters give a click each instead.
  EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kError), 5);
  EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kClick), 20);
}

TEST_F(ShellSignOn, BackspaceAndLeftArrowRemoveCharacters) {
  shell_test::Write(dir, inst);
  shell_test::Type("ALX");
  // Backspace turns ALX into AL and the left arrow turns that into A, so typing LICE completes
  // ALICE. The blank expected after the input mark shows that nothing of an earlier mark is left
  // behind.
  Code(8);
  script::PushExtended(platform::scan::kLeft);
  shell_test::Type("LICE");
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(Text(run.st->screen, 6, 14, 7), "ALICE" + Repeat(1, 219) + " ");
}

TEST_F(ShellSignOn, BackspaceOnAnEmptyNameSoundsTheErrorTone) {
  shell_test::Write(dir, inst);
  Code(8);
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kError), 1);
}

TEST_F(ShellSignOn, UserWithoutPasswordEntersAtOnce) {
  shell_test::Write(dir, inst);
  TypeLine("BOB");
  shell_test::Run run = shell_test::RunShell();
  // No key follows the name, so these rights and the main menu are reached without a password
  // prompt.
  EXPECT_EQ(run.st->user.access_number, 9);
  EXPECT_EQ(Text(run.st->screen, 6, 3, 9), "Main Menu");
}

TEST_F(ShellSignOn, OpenModeAsksForAnyKey) {
  inst.settings.sign_on_security = 0;
  // Both settings must be off for the any-key prompt. With sign-on security off but logging still
  // on, the shell goes on asking for a name, as the later tests rely on.
  inst.settings.logging = 0;
  shell_test::Write(dir, inst);
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(Text(run.st->screen, 6, 3, 27), "PRESS ANY KEY FOR MAIN MENU");
  EXPECT_EQ(Attr(run.st->screen, 6, 3), shell_test::kTitleAttr);
}

TEST_F(ShellSignOn, AnyKeyInOpenModeEntersTheMainMenu) {
  inst.settings.sign_on_security = 0;
  inst.settings.logging = 0;
  shell_test::Write(dir, inst);
  Code('Q');
  shell_test::Run run = shell_test::RunShell();
  // With no name asked, the user is entered as "*" with access 0.
  EXPECT_EQ(run.st->user.user_name, "*");
  EXPECT_EQ(run.st->user.access_number, 0);
  // The blanks up to 32 cells matter: the any-key prompt was 27 characters long, and its tail must
  // not stay behind the shorter caption.
  EXPECT_EQ(Text(run.st->screen, 6, 3, 32), "Main Menu" + std::string(23, ' '));
  // No user line in open mode, and no log file.
  EXPECT_EQ(Text(run.st->screen, 24, 49, 10), std::string(10, ' '));
  EXPECT_FALSE(platform::IsReadableFile(dir.File("TALVEN.LOG")));
  // The key that led in is not taken by the menu: no error tone.
  EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kError), 0);
}

// Without sign-on security any name enters; a known one waits with its
// rights pending.
TEST_F(ShellSignOn, KnownNameInOpenModeWaitsWithItsRightsPending) {
  inst.settings.sign_on_security = 0;
  shell_test::Write(dir, inst);
  TypeLine("ALICE");
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(run.st->user.access_number, 0);
  EXPECT_EQ(run.st->user.pending_access_number, 3);
  // Letters and rows go to the entries the user may see. While Games is hidden, Tools moves up to
  // B in row 15; once the rights are taken, Games stands there.
  EXPECT_EQ(Text(run.st->screen, 15, 23, 9), "B) Tools ");  // no Games yet
}

TEST_F(ShellSignOn, OwnRightsWithF10AndThePassword) {
  inst.settings.sign_on_security = 0;
  shell_test::Write(dir, inst);
  TypeLine("ALICE");
  // [F10] asks for the password of the name already entered. The right one moves the pending 3
  // into the access number, sets pending back to 0 and redraws the menu with the entries it opens.
  script::PushExtended(platform::scan::kF10);
  TypeLine("SECRET");
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(run.st->user.access_number, 3);
  EXPECT_EQ(run.st->user.pending_access_number, 0);
  EXPECT_EQ(Text(run.st->screen, 15, 23, 9), "B) Games ");
}

// Refused: the caption comes back, the rights stay pending, the message
// stays until the next key.
TEST_F(ShellSignOn, OwnRightsRefusedKeepTheMessageUntilTheNextKey) {
  inst.settings.sign_on_security = 0;
  // With one attempt allowed, the single wrong password ends the check and returns to the menu
  // instead of asking again.
  inst.settings.password_attempts = 1;
  shell_test::Write(dir, inst);
  TypeLine("ALICE");
  Code(talven::kCodeF10);
  TypeLine("NO");
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(run.st->user.pending_access_number, 3);
  EXPECT_EQ(Text(run.st->screen, 6, 3, 32), "Main Menu" + std::string(23, ' '));
  EXPECT_EQ(Text(run.st->screen, 6, 38, 16), "INVALID PASSWORD");
  EXPECT_EQ(Attr(run.st->screen, 14, 25), shell_test::kBarAttr);
}

TEST_F(ShellSignOn, KeyAfterRefusedOwnRightsBringsTheStatusLineBack) {
  inst.settings.sign_on_security = 0;
  inst.settings.password_attempts = 1;
  shell_test::Write(dir, inst);
  TypeLine("ALICE");
  Code(talven::kCodeF10);
  TypeLine("NO");
  // The key is not used up by clearing the message: it also moves the bar from row 14 to row 15.
  script::PushExtended(platform::scan::kDown);
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(Text(run.st->screen, 6, 38, 41), talven::kStatusLine);
  EXPECT_EQ(Attr(run.st->screen, 15, 25), shell_test::kBarAttr);
  EXPECT_EQ(Attr(run.st->screen, 14, 25), shell_test::kTextAttr);
}

// An unknown name is taken with access 0 and [F10] does nothing.
TEST_F(ShellSignOn, UnknownNameInOpenModeHasNoOwnRights) {
  inst.settings.sign_on_security = 0;
  shell_test::Write(dir, inst);
  TypeLine("ZED");
  Code(talven::kCodeF10);
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(run.st->user.user_name, "ZED");
  // The name itself was accepted silently, so the one tone comes from [F10], which finds no rights
  // pending.
  EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kError), 1);
}

TEST_F(ShellSignOn, MissingUserFileEndsTheProgramWithItsName) {
  inst.write_users = false;
  shell_test::Write(dir, inst);
  TypeLine("ALICE");
  shell_test::Run run = shell_test::RunShell();
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.status, 1);
  // Only the file's name is looked for, so the wording around it may change without breaking the
  // test.
  EXPECT_NE(run.message.find("TALVEN.USR"), std::string::npos) << run.message;
}

TEST_F(ShellSignOn, ShortSettingsFileEndsTheProgramWithItsName) {
  shell_test::Write(dir, inst);
  // This must come after Write, which would otherwise put a full settings file over the short one.
  testing_support::WriteFile(dir.File("TALVEN.SET"), "short");
  shell_test::Run run = shell_test::RunShell();
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.message.find("TALVEN.SET"), std::string::npos) << run.message;
}

TEST_F(ShellSignOn, MissingSettingsFileEndsTheProgramWithItsName) {
  shell_test::Write(dir, inst);
  std::remove(dir.File("TALVEN.SET").c_str());
  shell_test::Run run = shell_test::RunShell();
  EXPECT_TRUE(run.ended);
  EXPECT_NE(run.message.find("TALVEN.SET"), std::string::npos) << run.message;
}

// Typed letters become capitals, so a user-file name in lower case is
// never matched.
TEST_F(ShellSignOn, LowerCaseNameInTheUserFileNeverMatches) {
  // The entry has access 5 and no password, so a match would lead straight into the main menu, as
  // it does for BOB.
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
TEST_F(ShellSignOn, LogoBlocksFillTheMenuArea) {
  std::string lines;
  for (int i = 0; i < 16; ++i) {
    // 72 characters plus the two bytes of the line end make exactly one 74-byte block, so line i
    // lands in row 8+i. The sixteenth line lies beyond the 15 blocks and must not appear.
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
    // The carriage return and line feed at the end of each block are expected as two blanks.
    full.push_back(std::string(72, static_cast<char>('A' + i)) + "  ");
  }
  std::vector<std::string> empty(15, std::string(74, ' '));
  std::vector<std::string> short_file = empty;
  short_file[0] = std::string(74, 'X');
  // The file of 74 + 5 = 79 bytes ends inside its second block, so row 9 shows the five characters
  // and blanks for the other 69 cells.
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
    // Removing the file after Write and before the case's own bytes are written keeps an earlier
    // case's logo out, and leaves the last case with no file at all.
    std::remove(dir.File("LOGO.TXT").c_str());
    if (c.write) testing_support::WriteFile(dir.File("LOGO.TXT"), c.bytes);
    shell_test::Run run = shell_test::RunShell();
    const shared::Screen& s = run.st->screen;
    for (int r = 8; r <= 22; ++r) {
      EXPECT_EQ(Text(s, r, 1, 3), "   ") << c.what << " row " << r;
      EXPECT_EQ(Text(s, r, 4, 74), c.rows[static_cast<size_t>(r - 8)])
          << c.what << " row " << r;
    }
    // The colour is checked only where the logo has bytes to draw in row 8.
    if (c.write && !c.bytes.empty()) {
      EXPECT_EQ(Attr(s, 8, 4), shell_test::kTitleAttr) << c.what;
    }
    // A short, empty or absent logo does not hold up the sign-on: the name prompt comes up in all
    // four cases.
    EXPECT_EQ(Text(s, 6, 3, 12), "USER NAME: \xDB") << c.what;
  }
}

}  // namespace
}  // namespace shell_test
