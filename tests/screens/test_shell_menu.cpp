// Scripted runs of the main menu: the layout in one and two columns, the
// moves and letters, the key click, the access filter and the running key
// position, entry passwords, the status pane and damaged menu files, the
// bar after a run from a sub-menu and [F10] outside the main menu.
#include <gtest/gtest.h>

#include "shared/trim.h"
#include "tests/screens/shell_fixture.h"

namespace shell_test {
namespace {

// Drives the shell with a scripted queue of keys and then checks the final screen cells, the menu
// state and the recorded tones. A test shapes inst in memory, the installation is written to dir,
// the sign-on and the test's own keys are queued, and only then does RunShell consume them. The
// key queue and the record belong to platform::script and are shared by successive runs, so a test
// that starts a second run resets them first, or old tones would be counted again. Titles are
// built with two digits, E00 to E99, so their width, and with it the width of the bar, stays the
// same.
std::string Title(int i) {
  return "E" + std::string(1, static_cast<char>('0' + i / 10)) +
         static_cast<char>('0' + i % 10);
}

class ShellMenu : public ShellTest {
 protected:
  // A main menu of n entries that ALICE sees, titles E00, E01, ...
  void Entries(int n) {
    inst.main.clear();
    for (int i = 0; i < n; ++i) {
      inst.main.push_back(shell_test::Main(Title(i), 0, shell_test::Mask({3})));
    }
  }
};

TEST_F(ShellMenu, ThirteenEntriesInOneColumn) {
  Entries(13);
  shell_test::Run run = SignedOn();
  const shared::Screen& s = run.st->screen;
  EXPECT_EQ(Text(s, 8, 1, 80), std::string(80, ' '));
  EXPECT_EQ(Text(s, 9, 21, 10), "  A) E00  ");
  EXPECT_EQ(Text(s, 21, 23, 8), "M) E12  ");
  EXPECT_EQ(Text(s, 22, 1, 80), std::string(80, ' '));
  EXPECT_EQ(Attr(s, 10, 23), shell_test::kTextAttr);
  // The bar on entry A: one blank, the title, one blank.
  EXPECT_EQ(Attr(s, 9, 24), shell_test::kTextAttr);
  for (int col = 25; col <= 29; ++col)
    EXPECT_EQ(Attr(s, 9, col), shell_test::kBarAttr);
}

// One entry more than a single column takes gives two columns of seven, on rows 12 to 18.
TEST_F(ShellMenu, FourteenEntriesInTwoColumns) {
  Entries(14);
  shell_test::Run run = SignedOn();
  const shared::Screen& s = run.st->screen;
  EXPECT_EQ(Text(s, 11, 1, 80), std::string(80, ' '));
  EXPECT_EQ(Text(s, 12, 1, 12), "   A) E00   ");
  EXPECT_EQ(Text(s, 18, 4, 7), "G) E06 ");
  EXPECT_EQ(Text(s, 12, 40, 9), "  H) E07 ");
  EXPECT_EQ(Text(s, 18, 42, 7), "N) E13 ");
  EXPECT_EQ(Text(s, 19, 1, 80), std::string(80, ' '));
  // The stored column is where the bar starts, not the letter: H is in 42, its bracket in 43, the
  // bar from 44. Index 7 is the first entry of the second column.
  EXPECT_EQ(run.st->entries[7].column, 44);
}

TEST_F(ShellMenu, MovesAndLettersByKey) {
  struct Case {
    int entries;
    std::vector<platform::Key> keys;
    int selection;
    int error_tones;
  };
  const platform::Key up{0, platform::scan::kUp},
      down{0, platform::scan::kDown}, left{0, platform::scan::kLeft},
      right{0, platform::scan::kRight}, home{0, platform::scan::kHome},
      end{0, platform::scan::kEnd}, pgdn{0, platform::scan::kPageDown};
  const std::vector<Case> cases = {
      {15, {end, right}, 7, 0},
      {15, {end, right, right}, 0, 0},
      {15, {left}, 7, 0},
      {14, {end, right}, 0, 0},
      {14, {left}, 13, 0},
      {14, {home, down, down, down, down, down, down, down}, 7, 0},
      {5, {up}, 4, 0},
      {5, {end, down}, 0, 0},
      {5, {right, right, left}, 1, 0},
      {5, {{'c', 0}}, 2, 0},
      {5, {{'C', 0}}, 2, 0},
      {5, {{'E', 0}}, 4, 0},
      {5, {{'F', 0}}, 0, 1},
      {5, {{'f', 0}, pgdn, {27, 0}}, 0, 3},
      {26, {{'Z', 0}, right}, 0, 0},
      {26, {{'z', 0}, up}, 24, 0},
      // A typed character without a PC code.
      {5, {{0, platform::scan::kNoPcCode}}, 0, 1},
  };
  for (const Case& c : cases) {
    script::Reset();
    Entries(c.entries);
    shell_test::Run run = SignedOn([&] {
      for (const platform::Key& k : c.keys) script::PushKey(k);
    });
    const talven::ShellState& st = *run.st;
    EXPECT_EQ(st.menu.selection, c.selection)
        << c.entries << " entries, case with " << c.keys.size() << " keys";
    EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kError),
              c.error_tones)
        << c.entries << " entries";
    const talven::MenuEntry& e = st.entries[static_cast<size_t>(c.selection)];
    EXPECT_EQ(Attr(st.screen, e.row, e.column), shell_test::kBarAttr);
    // The terminal's cursor rests on the selected entry's first letter.
    EXPECT_EQ(st.screen.grid.focus_row, e.row);
    EXPECT_EQ(st.screen.grid.focus_col, e.column + 1);
  }
}

TEST_F(ShellMenu, SignOnClicksForEachCharacter) {
  Entries(5);
  shell_test::Run run = SignedOn();
  const int after_sign_on =
      shell_test::Count(script::Record(), shell_test::kClick);
  EXPECT_EQ(after_sign_on, 11);  // the characters of name and password
}

TEST_F(ShellMenu, ClickSoundsWhenTheBarMovesByKey) {
  Entries(5);
  const int after_sign_on = 11;  // the characters of name and password
  shell_test::Run run = SignedOn([] {
    script::PushExtended(platform::scan::kDown);
    script::PushExtended(platform::scan::kDown);
    script::PushExtended(platform::scan::kF12);
  });
  EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kClick),
            after_sign_on + 2);
  EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kError), 1);
}

TEST_F(ShellMenu, LetterOpensAtOnceWithoutLetterSelect) {
  inst.settings.letter_select = 0;
  shell_test::Run run = SignedOn([] { shell_test::Type("b"); });
  EXPECT_EQ(run.st->menu.level, 2);
  EXPECT_EQ(Text(run.st->screen, 6, 3, 32), "Games" + std::string(27, ' '));
  EXPECT_EQ(Text(run.st->screen, 15, 23, 9), "A) Chess ");
}

TEST_F(ShellMenu, LetterMovesTheBarWithLetterSelect) {
  inst.settings.letter_select = 1;
  shell_test::Run run = SignedOn([] { shell_test::Type("b"); });
  EXPECT_EQ(run.st->menu.level, 1);
  EXPECT_EQ(run.st->menu.selection, 1);
}

TEST_F(ShellMenu, LetterAndReturnOpenWithLetterSelect) {
  inst.settings.letter_select = 1;
  shell_test::Run run = SignedOn([] { TypeLine("b"); });
  EXPECT_EQ(run.st->menu.level, 2);
}

TEST_F(ShellMenu, BarMoveChangesOnlyTheTwoEntries) {
  Entries(5);
  shell_test::Run before = SignedOn();
  script::Reset();
  shell_test::Run after =
      SignedOn([] { script::PushExtended(platform::scan::kDown); });
  std::vector<std::pair<int, int>> changed;
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      if (!(before.st->screen.grid.cells[r - 1][c - 1] ==
            after.st->screen.grid.cells[r - 1][c - 1])) {
        changed.emplace_back(r, c);
      }
    }
  }
  // Entry A (row 13) loses the bar, entry B (row 14) gets it: 5 cells each.
  ASSERT_EQ(changed.size(), 10u);
  for (const auto& [r, c] : changed) {
    EXPECT_TRUE((r == 13 || r == 14) && c >= 25 && c <= 29) << r << "," << c;
  }
}

TEST_F(ShellMenu, IdleMenuSleepsInTheTerminalRead) {
  shell_test::Run run = SignedOn([] { script::PushWait(60000); });
  const int presents = script::PresentCount();
  // One present per second of the clock, plus the keys of the sign-on.
  EXPECT_LE(presents, 60 + 20);
  EXPECT_GE(presents, 60);
  EXPECT_EQ(Text(run.st->screen, 24, 35, 12), "10:01:00 am ");
}

// Hidden entries with passwords of several lengths before visible ones.
const std::vector<shared::MainMenuRecord>& HiddenBeforeShown() {
  static const std::vector<shared::MainMenuRecord> main = {
      shell_test::Main("Hidden1", 7, shell_test::Mask({1}),
                       "ABCDEFGHIJKLMNOPQRST"),
      shell_test::Main("Shown1", 1, shell_test::Mask({3}), "PW"),
      shell_test::Main("Hidden2", 9, shell_test::Mask({4}), "XYZ"),
      shell_test::Main("Shown2", 2, shell_test::Mask({3}), "LONGERPASSWORD"),
      shell_test::Main("Shown3", 200, shell_test::Mask({3})),
  };
  return main;
}

TEST_F(ShellMenu, HiddenEntriesStillRunTheKeyPosition) {
  inst.main = HiddenBeforeShown();
  shell_test::Run run = SignedOn();
  const talven::ShellState& st = *run.st;
  ASSERT_EQ(st.menu.last_index, 2);
  EXPECT_EQ(st.entries[0].title, "Shown1");
  EXPECT_EQ(st.entries[0].password, "PW");
  EXPECT_EQ(st.entries[0].sub_menu, 1);
  EXPECT_EQ(st.entries[1].password, "LONGERPASSWORD");
  EXPECT_EQ(st.entries[1].sub_menu, 2);
  EXPECT_EQ(st.entries[2].password, "");
  EXPECT_EQ(st.entries[2].sub_menu, 200);
}

// Opening an entry asks its password; the right one opens it.
TEST_F(ShellMenu, EntryAfterHiddenOnesOpensWithItsPassword) {
  inst.main = HiddenBeforeShown();
  shell_test::Run run = SignedOn([] {
    TypeLine("");
    TypeLine("PW");
  });
  EXPECT_EQ(run.st->menu.level, 2);
  EXPECT_EQ(Text(run.st->screen, 6, 3, 6), "Shown1");
}

TEST_F(ShellMenu, RefusedEntryPasswordKeepsTheBarAndCaption) {
  inst.settings.password_attempts = 2;
  inst.main[2].password = "TOOLPW";
  shell_test::Run run = SignedOn([] {
    shell_test::Type("C");
    TypeLine("");
    TypeLine("X");
    TypeLine("Y");
  });
  const talven::ShellState& st = *run.st;
  EXPECT_EQ(st.menu.level, 1);
  EXPECT_EQ(st.menu.selection, 2);
  EXPECT_EQ(Text(st.screen, 6, 3, 32), "Main Menu" + std::string(23, ' '));
  EXPECT_EQ(Text(st.screen, 6, 38, 16), "INVALID PASSWORD");
  EXPECT_EQ(st.menu.status_flag, 2);
  EXPECT_EQ(Attr(st.screen, 16, 25), shell_test::kBarAttr);
}

// The next key brings the status line back before it acts.
TEST_F(ShellMenu, KeyAfterARefusedEntryPasswordBringsTheStatusLineBack) {
  inst.settings.password_attempts = 2;
  inst.main[2].password = "TOOLPW";
  shell_test::Run run = SignedOn([] {
    shell_test::Type("C");
    TypeLine("");
    TypeLine("X");
    TypeLine("Y");
    script::PushExtended(platform::scan::kUp);
  });
  EXPECT_EQ(Text(run.st->screen, 6, 38, 41), talven::kStatusLine);
  EXPECT_EQ(run.st->menu.selection, 1);
}

TEST_F(ShellMenu, RightEntryPasswordOpensTheEntry) {
  inst.settings.password_attempts = 2;
  inst.main[2].password = "TOOLPW";
  shell_test::Run run = SignedOn([] {
    shell_test::Type("C");
    TypeLine("");
    TypeLine("TOOLPW");
  });
  EXPECT_EQ(run.st->menu.level, 2);
  EXPECT_EQ(Text(run.st->screen, 6, 3, 5), "Tools");
}

TEST_F(ShellMenu, EmptyMenuForHighAccessNumbers) {
  inst.users.push_back({"CAROL", 130, "PW"});
  shell_test::Write(dir, inst);
  TypeLine("CAROL");
  TypeLine("PW");
  Code(27);
  Code(13);
  shell_test::Type("A");
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(Text(run.st->screen, 15, 30, 19), "This menu is empty.");
  EXPECT_EQ(Attr(run.st->screen, 15, 30), shell_test::kTitleAttr);
  EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kError), 3);
}

// [F1] still logs off.
TEST_F(ShellMenu, F1LogsOffFromAnEmptyMenu) {
  inst.users.push_back({"CAROL", 130, "PW"});
  shell_test::Write(dir, inst);
  TypeLine("CAROL");
  TypeLine("PW");
  Code(talven::kCodeF1);
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(run.st->user.user_name, "");
  EXPECT_EQ(Text(run.st->screen, 8, 4, 13), "LOGO LINE ONE");
  EXPECT_EQ(Text(run.st->screen, 6, 3, 11), "USER NAME: ");
}

TEST_F(ShellMenu, MissingMenuFileIsCreatedEmpty) {
  // The menu file is left out of the installation; the shell must create it with no content and
  // carry on.
  inst.write_main = false;
  shell_test::Run run = SignedOn();
  EXPECT_EQ(Text(run.st->screen, 15, 30, 19), "This menu is empty.");
  EXPECT_TRUE(platform::IsReadableFile(dir.File("TALVEN.MAN")));
  EXPECT_EQ(testing_support::ReadFile(dir.File("TALVEN.MAN")), "");
}

TEST_F(ShellMenu, MenuInADirectoryThatCannotBeWrittenIsEmpty) {
  // /proc takes no new files, whoever runs the test.
  inst.settings.system_directory = "proc";
  inst.settings.sign_on_security = 0;
  inst.settings.logging = 0;
  shell_test::Write(dir, inst);
  // With sign-on security off, one key is enough to get from the logo to the main menu.
  Code(' ');
  shell_test::Run run = shell_test::RunShell();
  // Failing to create the menu file must not end the shell.
  EXPECT_FALSE(run.ended) << run.message;
  EXPECT_EQ(Text(run.st->screen, 15, 30, 19), "This menu is empty.");
}

TEST_F(ShellMenu, ControlCharactersInTitlesShowAsGlyphs) {
  inst.main[0].title = std::string("A\x01\x07\r\n\x1b\x08Z", 8);
  shell_test::Run run =
      SignedOn([] { script::PushExtended(platform::scan::kDown); });
  const shared::Screen& s = run.st->screen;
  EXPECT_EQ(Text(s, 14, 23, 12), std::string("A) A\x01\x07\r\n\x1b\x08Z ", 12));
  EXPECT_EQ(Text(s, 15, 23, 9), "B) Games ");
  EXPECT_EQ(Text(s, 14, 35, 46), std::string(46, ' '));
  EXPECT_EQ(Text(s, 13, 1, 80), std::string(80, ' '));
}

// Ctrl+B is [F1]: the user is logged off and the logo comes back.
TEST_F(ShellMenu, CtrlKeysActAsFunctionKeys) {
  shell_test::Run run = SignedOn([] { Code(2); });
  EXPECT_EQ(run.st->menu.level, 0);
  EXPECT_EQ(run.st->user.user_name, "");
  EXPECT_EQ(Text(run.st->screen, 6, 38, 41), std::string(41, ' '));
  EXPECT_EQ(Text(run.st->screen, 9, 4, 13), "LOGO LINE TWO");
}

// And the real [F1] key does the same.
TEST_F(ShellMenu, F1LogsOff) {
  shell_test::Run run =
      SignedOn([] { script::PushExtended(platform::scan::kF1); });
  EXPECT_EQ(run.st->menu.level, 0);
}

// Signing on again starts at the first entry.
TEST_F(ShellMenu, SigningOnAgainStartsAtTheFirstEntry) {
  shell_test::Run run = SignedOn([] {
    shell_test::Type("C");
    script::PushChar('\r');
    script::PushKey({27, 0});
    Code(2);
    shell_test::SignOnAlice();
  });
  EXPECT_EQ(run.st->menu.selection, 0);
  EXPECT_EQ(run.st->menu.level, 1);
}

TEST_F(ShellMenu, BarOnTheMainEntryAfterRunningAHighSubEntry) {
  const shared::AccessMask all = shell_test::Mask({3});
  inst.subs[2] = {Sub("S0", "echo 0", all), Sub("S1", "echo 1", all),
                  Sub("S2", "echo 2", all), Sub("S3", "echo 3", all),
                  Sub("S4", "echo 4", all), Sub("S5", "echo 5", all)};
  shell_test::Write(dir, inst);
  shell_test::SignOnAlice();
  TypeLine("C");
  TypeLine("F");
  shell_test::Run run = shell_test::RunShell();
  const talven::ShellState& st = *run.st;
  EXPECT_EQ(st.menu.level, 1);
  EXPECT_EQ(st.menu.selection, 2);
  EXPECT_EQ(st.menu.previous_bar, 2);
  EXPECT_EQ(Text(st.screen, 16, 23, 9), "C) Tools ");
  for (int col = 25; col <= 31; ++col)
    EXPECT_EQ(Attr(st.screen, 16, col), shell_test::kBarAttr);
  EXPECT_EQ(Attr(st.screen, 14, 25), shell_test::kTextAttr);
  // Nothing of the sub-menu's places is drawn over the main menu.
  for (int row = 8; row <= 22; ++row) {
    if (row >= 14 && row <= 16) continue;
    EXPECT_EQ(Text(st.screen, row, 1, 80), std::string(80, ' ')) << row;
  }
  EXPECT_EQ(shell_test::LogRecords(dir)[2].application,
            shared::PadRight("S5", 32));
}

TEST_F(ShellMenu, F10ActsInTheMainMenuOnly) {
  // Sign-on security off: ALICE's own access number is pending.
  inst.settings.sign_on_security = 0;
  shell_test::Write(dir, inst);
  TypeLine("ALICE");
  TypeLine("A");
  Code(talven::kCodeF10);
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(run.st->menu.level, 2);
  EXPECT_EQ(run.st->menu.status_flag, 0);
  EXPECT_EQ(Text(run.st->screen, 6, 3, 32), "Office" + std::string(26, ' '));
  EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kError), 1);
}

}  // namespace
}  // namespace shell_test
