// Scripted runs of the sub-menus: the blocks of TALVEN.SUB, the access
// filter, the auto-run shortcut, [ESC] back to the main menu, log-off from a
// sub-menu and the empty sub-menu.
#include <gtest/gtest.h>

#include "tests/screens/shell_fixture.h"

namespace shell_test {
namespace {

class ShellSubMenu : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    script::SetCommandHook([this](const std::string& line, const std::string&) {
      commands.push_back(line);
    });
  }
  std::vector<std::string> commands;
};

TEST_F(ShellSubMenu, BlockOfTheSubMenuNumberAndTheAccessFilter) {
  // Tools names sub-menu 2, which starts at record 53; Restore is hidden.
  shell_test::Run run = SignedOn([] { TypeLine("C"); });
  const shared::Screen& s = run.st->screen;
  EXPECT_EQ(run.st->menu.level, 2);
  EXPECT_EQ(run.st->menu.last_index, 0);
  EXPECT_EQ(Text(s, 6, 3, 32), "Tools" + std::string(27, ' '));
  EXPECT_EQ(Attr(s, 6, 3), shell_test::kTitleAttr);
  EXPECT_EQ(Text(s, 6, 38, 41), talven::kStatusLine);
  EXPECT_EQ(Text(s, 15, 23, 10), "A) Backup ");
  EXPECT_EQ(Text(s, 16, 1, 80), std::string(80, ' '));
  // Sub-menus 0 and 1 take 26 records each, 52 in all, and 3 follow for Tools: 55 records of 128
  // bytes are 7040 bytes.
  EXPECT_EQ(testing_support::ReadFile(dir.File("TALVEN.SUB")).size(),
            (52u + 3u) * 128u);
}

// The third record is all blanks, so its title is blank and reading stops there: Four, though
// stored behind it, is not listed and the last index stays 1.
TEST_F(ShellSubMenu, BlankTitleEndsTheBlock) {
  const shared::AccessMask all = shell_test::Mask({3});
  std::string bytes = shared::EncodeSubMenuRecord(Sub("One", "echo 1", all)) +
                      shared::EncodeSubMenuRecord(Sub("Two", "echo 2", all)) +
                      std::string(128, ' ') +
                      shared::EncodeSubMenuRecord(Sub("Four", "echo 4", all));
  inst.write_subs = false;
  shell_test::Write(dir, inst);
  testing_support::WriteFile(dir.File("TALVEN.SUB"), bytes);
  shell_test::SignOnAlice();
  TypeLine("A");
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(run.st->menu.last_index, 1);
  EXPECT_EQ(Text(run.st->screen, 14, 23, 7), "A) One ");
  EXPECT_EQ(Text(run.st->screen, 15, 23, 7), "B) Two ");
  EXPECT_EQ(Text(run.st->screen, 16, 23, 8), std::string(8, ' '));
}

// The limit of 26 counts the entries kept, not the records read. Record 5 needs access 4 and is
// skipped, so S6 moves up to index 5, block 0 gives 25 entries and Next fills index 25, letter Z.
TEST_F(ShellSubMenu, ReadingRunsPastAFullBlockOfHiddenEntries) {
  // Block 0 holds 26 records, one of them hidden from ALICE: the first
  // record of block 1 becomes the 26th entry.
  std::vector<shared::SubMenuRecord> block0;
  for (int i = 0; i < 26; ++i) {
    block0.push_back(Sub("S" + std::to_string(i), "echo",
                         shell_test::Mask({i == 5 ? 4 : 3})));
  }
  inst.subs.clear();
  inst.subs[0] = block0;
  inst.subs[1] = {Sub("Next", "echo", shell_test::Mask({3}))};
  shell_test::Run run = SignedOn([] { TypeLine("A"); });
  EXPECT_EQ(run.st->menu.last_index, 25);
  EXPECT_EQ(run.st->entries[25].title, "Next");
  EXPECT_EQ(run.st->entries[5].title, "S6");
  EXPECT_EQ(Text(run.st->screen, 21, 42, 9), "Z) Next  ");
}

// Auto-run starts an entry at once when it is the only one ALICE may see. Games has one such entry
// and runs; Office has two and opens as usual, and with the setting at 0 Games opens too.
TEST_F(ShellSubMenu, AutoRunTakesTheOnlyVisibleEntry) {
  struct Case {
    int auto_run;
    std::string main_letter;
    bool runs;
  };
  const Case cases[] = {{1, "B", true}, {1, "A", false}, {0, "B", false}};
  for (const Case& c : cases) {
    script::Reset();
    commands.clear();
    script::SetCommandHook([this](const std::string& line, const std::string&) {
      commands.push_back(line);
    });
    inst.settings.auto_run = static_cast<int16_t>(c.auto_run);
    shell_test::Run run = SignedOn([&] { TypeLine(c.main_letter); });
    EXPECT_EQ(commands.size(), c.runs ? 1u : 0u)
        << "auto-run " << c.auto_run << " entry " << c.main_letter;
    if (c.runs) {
      EXPECT_EQ(commands[0], "echo chess");
      // Back at the main menu after the run, the bar on Games.
      EXPECT_EQ(run.st->menu.level, 1);
      EXPECT_EQ(run.st->menu.selection, 1);
    } else {
      EXPECT_EQ(run.st->menu.level, 2);
    }
  }
}

TEST_F(ShellSubMenu, AutoRunAsksThePasswordFirst) {
  inst.settings.auto_run = 1;
  inst.settings.password_attempts = 1;
  inst.subs[1][0].password = "KING";
  shell_test::Run run = SignedOn([] {
    TypeLine("B");
    TypeLine("QUEEN");
  });
  EXPECT_TRUE(commands.empty());
  EXPECT_EQ(run.st->menu.level, 1);
  EXPECT_EQ(Text(run.st->screen, 6, 3, 9), "Main Menu");
  // The main menu writes its status line afresh.
  EXPECT_EQ(Text(run.st->screen, 6, 38, 41), talven::kStatusLine);
}

TEST_F(ShellSubMenu, AutoRunRunsTheEntryAfterItsPassword) {
  inst.settings.auto_run = 1;
  inst.settings.password_attempts = 1;
  inst.subs[1][0].password = "KING";
  shell_test::Run run = SignedOn([] {
    TypeLine("B");
    TypeLine("KING");
  });
  ASSERT_EQ(commands.size(), 1u);
}

TEST_F(ShellSubMenu, BlankEntryPasswordMeansNone) {
  inst.subs[0][0].password = std::string(20, ' ');
  inst.subs[0][1].password = "OPEN";
  shell_test::Run run = SignedOn([] {
    TypeLine("A");
    TypeLine("A");
  });
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0], "echo edit");
}

TEST_F(ShellSubMenu, EntryPasswordIsPlainText) {
  inst.subs[0][0].password = std::string(20, ' ');
  inst.subs[0][1].password = "OPEN";
  shell_test::Run run = SignedOn([] {
    TypeLine("A");
    TypeLine("B");
    TypeLine("OPEN");
  });
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0], "echo sheets");
}

TEST_F(ShellSubMenu, EscapeReturnsWithTheBarOnTheEntryLeft) {
  shell_test::Run run = SignedOn([] {
    TypeLine("C");
    Code(27);
  });
  const talven::ShellState& st = *run.st;
  EXPECT_EQ(st.menu.level, 1);
  EXPECT_EQ(st.menu.selection, 2);
  EXPECT_EQ(Text(st.screen, 6, 3, 32), "Main Menu" + std::string(23, ' '));
  EXPECT_EQ(Text(st.screen, 14, 23, 10), "A) Office ");
  EXPECT_EQ(Attr(st.screen, 16, 25), shell_test::kBarAttr);
  EXPECT_EQ(Attr(st.screen, 14, 25), shell_test::kTextAttr);
}

// Log-off clears the user, the menu level and the remembered main menu, then draws the sign-on
// screen again. The user name in log[0] is 20 blanks and not empty, since the record is read at
// its fixed field width.
TEST_F(ShellSubMenu, LogOffFromASubMenu) {
  shell_test::Run run = SignedOn([] {
    TypeLine("A");
    script::PushExtended(platform::scan::kF1);
  });
  const talven::ShellState& st = *run.st;
  EXPECT_EQ(st.user.user_name, "");
  EXPECT_EQ(st.menu.level, 0);
  EXPECT_TRUE(st.menu.remembered_main.empty());
  EXPECT_EQ(Text(st.screen, 8, 4, 13), "LOGO LINE ONE");
  EXPECT_EQ(Text(st.screen, 6, 3, 12), "USER NAME: \xDB");
  EXPECT_EQ(Text(st.screen, 6, 38, 41), std::string(41, ' '));
  const std::vector<shared::LogRecord> log = shell_test::LogRecords(dir);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0].user_name, std::string(20, ' '));
}

TEST_F(ShellSubMenu, EmptySubMenu) {
  inst.subs.erase(1);
  inst.subs[2] = {Sub("Restore", "echo", shell_test::Mask({9}))};
  shell_test::Run run = SignedOn([] {
    TypeLine("C");
    Code(13);
    shell_test::Type("A");
  });
  EXPECT_EQ(Text(run.st->screen, 15, 30, 19), "This menu is empty.");
  EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kError), 2);
}

TEST_F(ShellSubMenu, EscapeLeavesAnEmptySubMenu) {
  inst.subs.erase(1);
  inst.subs[2] = {Sub("Restore", "echo", shell_test::Mask({9}))};
  shell_test::Run run = SignedOn([] {
    TypeLine("C");
    Code(27);
  });
  EXPECT_EQ(run.st->menu.level, 1);
  EXPECT_EQ(run.st->menu.selection, 2);
  EXPECT_EQ(Text(run.st->screen, 15, 23, 9), "B) Games ");
  EXPECT_EQ(Text(run.st->screen, 15, 30, 19), "s" + std::string(18, ' '));
}

}  // namespace
}  // namespace shell_test
