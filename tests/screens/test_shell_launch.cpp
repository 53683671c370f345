// Scripted runs of the program launch: the run and the new start of the
// shell, the not-available message and the clock and blanker under it, the
// diskette and parameter prompts, the batch files of "Startup-Sequence"
// entries and many launches in a row.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdio>

#include "shared/trim.h"
#include "tests/screens/shell_fixture.h"

namespace shell_test {
namespace {

// Launches menu entries through the scripted shell and checks what was run, what was logged and
// which screen follows. InOffice and NotAvailable queue the sign-on and the way into Office, add
// the keys of the test and run the shell. No real program starts: the script services record each
// command, and Commands picks those records out. After a launch the shell starts anew at the main
// menu, while a refused or abandoned one leads back to the menu it came from. Tests must edit
// `inst` before calling a helper, because the helper writes it to disk.
class ShellLaunch : public ShellTest {
 protected:
  // Signs ALICE on and opens Office (sub-menu 0), then the given keys.
  shell_test::Run InOffice(const std::function<void()>& keys) {
    // Removing the log lets a test call this helper repeatedly and still find two records before
    // any launch.
    std::remove(dir.File("TALVEN.LOG").c_str());
    shell_test::Write(dir, inst);
    shell_test::SignOnAlice();
    TypeLine("A");
    keys();
    return shell_test::RunShell();
  }
  // Signs ALICE on, opens Office and chooses Editor, whose command is blank,
  // then the given keys.
  shell_test::Run NotAvailable(const std::function<void()>& keys) {
    inst.subs[0][0].command = "";
    shell_test::Write(dir, inst);
    shell_test::SignOnAlice();
    TypeLine("A");
    // The bar starts on the first entry, so [RETURN] alone chooses Editor.
    Code(13);
    keys();
    return shell_test::RunShell();
  }
  // Gives the launches in the order they ran, without suspend, resume, clicks and beeps. A
  // "command" record holds the directory and the command line, a "script" record the directory and
  // the batch file.
  std::vector<std::string> Commands() const {
    std::vector<std::string> out;
    for (const std::string& r : script::Record()) {
      if (r.rfind("command ", 0) == 0 || r.rfind("script ", 0) == 0)
        out.push_back(r);
    }
    return out;
  }
  // Two records exist once ALICE is signed on, so 2 means no launch was logged and 3 means one
  // was.
  size_t LogSize() const { return shell_test::LogRecords(dir).size(); }
};

TEST_F(ShellLaunch, RunsTheCommandAndStartsAgainWithTheUser) {
  // A directory of its own makes the recorded one differ from the root used for blank fields.
  inst.subs[0][1].directory = dir.SystemDirectory();
  script::SetNow({2026, 12, 5, 9, 30, 0});
  shell_test::Run run = InOffice([] {
    script::PushExtended(platform::scan::kDown);
    Code(13);
  });
  const talven::ShellState& st = *run.st;
  const std::vector<std::string>& rec = script::Record();
  const std::vector<std::string> commands = Commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0], "command " + dir.path() + ": echo sheets");
  // The terminal is handed back around the command only.
  const auto at = std::find(rec.begin(), rec.end(), commands[0]);
  // The line below reads the record before the command, so the command must not be the first.
  ASSERT_NE(at, rec.begin());
  EXPECT_EQ(*(at - 1), "suspend");
  EXPECT_EQ(*(at + 1), "resume");
  // The new start: the same user at the main menu, the bar on Office.
  EXPECT_EQ(st.user.user_name, "ALICE");
  EXPECT_EQ(st.user.access_number, 3);
  EXPECT_EQ(st.menu.level, 1);
  EXPECT_EQ(st.menu.selection, 0);
  EXPECT_EQ(Text(st.screen, 6, 3, 9), "Main Menu");
  EXPECT_EQ(Text(st.screen, 24, 59, 5), "ALICE");
  EXPECT_EQ(Text(st.screen, 8, 4, 13), std::string(13, ' '));  // no logo
  EXPECT_EQ(platform::CurrentDir(), dir.path());
  // The block keeps the launch, the user members are cleared again.
  EXPECT_EQ(st.hand_over.launch_drive, "C");
  EXPECT_EQ(st.hand_over.launch_directory, dir.SystemDirectory());
  EXPECT_EQ(st.hand_over.launch_command, "echo sheets");
  EXPECT_EQ(st.hand_over.user.user_name, "");
  EXPECT_EQ(st.hand_over.user.access_number, 0);
  // The usage record has its start and stop time.
  const std::vector<shared::LogRecord> log = shell_test::LogRecords(dir);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].user_name, std::string(20, ' '));
  // In record 0 this field holds the number of records, itself included: 3 after one launch.
  EXPECT_EQ(log[0].start_time, " 3      ");
  EXPECT_EQ(log[2].user_name, shared::PadRight("ALICE", 20));
  EXPECT_EQ(log[2].application, shared::PadRight("Sheets", 32));
  EXPECT_EQ(log[2].date, "12-05-26");
  EXPECT_EQ(log[2].start_time, "09:30:00");
  // No wait is queued, so the scripted clock stands still and both times are equal.
  EXPECT_EQ(log[2].stop_time, "09:30:00");
}

// The remembered titles survive: Office opens with the bar on Sheets.
TEST_F(ShellLaunch, NewStartKeepsTheBarOnTheEntryRun) {
  inst.subs[0][1].directory = dir.SystemDirectory();
  shell_test::Run run = InOffice([] {
    script::PushExtended(platform::scan::kDown);
    Code(13);
    // The second [RETURN] is read by the new start, where the bar is on Office, and opens it
    // again.
    Code(13);
  });
  EXPECT_EQ(run.st->menu.level, 2);
  EXPECT_EQ(run.st->menu.selection, 1);
  EXPECT_EQ(Attr(run.st->screen, 15, 25), shell_test::kBarAttr);
}

TEST_F(ShellLaunch, BlankDriveAndDirectoryRunInTheRootOfTheSystemDrive) {
  shell_test::Run run = InOffice([] { Code(13); });
  const std::vector<std::string> commands = Commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0], "command /: echo edit");
  // The block shows the values filled in for the blank fields, "." and C, rather than blanks.
  EXPECT_EQ(run.st->hand_over.launch_directory, ".");
  EXPECT_EQ(run.st->hand_over.launch_drive, "C");
  EXPECT_EQ(platform::CurrentDir(), dir.path());
}

TEST_F(ShellLaunch, NotAvailableForABlankCommand) {
  inst.subs[0][1].command = "";
  shell_test::Run run = InOffice([] {
    script::PushExtended(platform::scan::kDown);
    Code(13);
  });
  const shared::Screen& s = run.st->screen;
  EXPECT_EQ(Text(s, 13, 1, 80), "\xC9" + std::string(78, '\xCD') + "\xBB");
  // The text is 76 characters with its leading space, so two spaces fill the 78 between the frame
  // sides.
  EXPECT_EQ(Text(s, 14, 1, 80),
            "\xBA The requested file is not currently available.  Press "
            "[RETURN] to continue." +
                std::string(2, ' ') + "\xBA");
  EXPECT_EQ(Attr(s, 14, 3), shell_test::kTextAttr);
  // Column 57 is the bracket that opens [RETURN] and column 66 the "t" of "to": only the key name
  // has the title colour.
  EXPECT_EQ(Attr(s, 14, 57), shell_test::kTitleAttr);
  EXPECT_EQ(Attr(s, 14, 66), shell_test::kTextAttr);
  EXPECT_EQ(Attr(s, 13, 1), shell_test::kFrameAttr);
  EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kError), 1);
}

// Any key puts the sub-menu back, the bar on the entry, nothing logged.
TEST_F(ShellLaunch, KeyAfterNotAvailablePutsTheSubMenuBack) {
  inst.subs[0][1].command = "";
  shell_test::Run run = InOffice([] {
    script::PushExtended(platform::scan::kDown);
    Code(13);
    Code('x');
  });
  EXPECT_EQ(run.st->menu.level, 2);
  EXPECT_EQ(Text(run.st->screen, 14, 23, 10), "A) Editor ");
  EXPECT_EQ(Text(run.st->screen, 13, 1, 80), std::string(80, ' '));
  // The bar is on row 15, the second entry, where it was before the message.
  EXPECT_EQ(Attr(run.st->screen, 15, 25), shell_test::kBarAttr);
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(LogSize(), 2u);
}

TEST_F(ShellLaunch, NotAvailableUnderAutoRunGoesBackToTheMainMenu) {
  inst.settings.auto_run = 1;
  // A command of spaces only counts as blank, like an empty one.
  inst.subs[1][0].command = "   ";
  shell_test::Write(dir, inst);
  shell_test::SignOnAlice();
  TypeLine("B");
  // Auto-run has already tried the entry by now, so this [RETURN] only ends the message.
  Code(13);
  shell_test::Run run = shell_test::RunShell();
  EXPECT_EQ(run.st->menu.level, 1);
  // The bar stays on Games, the entry that was chosen.
  EXPECT_EQ(run.st->menu.selection, 1);
  EXPECT_EQ(Text(run.st->screen, 6, 3, 9), "Main Menu");
}

TEST_F(ShellLaunch, ClockRunsUnderTheNotAvailableMessage) {
  shell_test::Run run = NotAvailable([] { script::PushWait(3000); });
  const shared::Screen& s = run.st->screen;
  EXPECT_EQ(Text(s, 14, 3, 46),
            "The requested file is not currently available.");
  // The clock keeps ticking while the message waits for a key.
  EXPECT_EQ(Text(s, 24, 35, 12), "10:00:03 am ");
}

// The screen blanks in the wait; the key that ends the blanking shows the
// message again.
TEST_F(ShellLaunch, KeyAfterABlankScreenShowsTheMessageAgain) {
  inst.settings.screen_blank_delay = "00:02";
  shell_test::Run run = NotAvailable([] {
    script::PushWait(3000);
    // This key is spent on ending the blanking, so the message is still waiting afterwards.
    Code('x');
  });
  EXPECT_EQ(Text(run.st->screen, 14, 3, 46),
            "The requested file is not currently available.");
}

// The next key ends the message: the sub-menu it covered comes back.
TEST_F(ShellLaunch, BlankScreenDuringTheMessageKeepsTheMenu) {
  inst.settings.screen_blank_delay = "00:02";
  shell_test::Run run = NotAvailable([] {
    script::PushWait(3000);
    Code('x');
    Code('y');
  });
  const shared::Screen& s = run.st->screen;
  EXPECT_EQ(run.st->menu.level, 2);
  EXPECT_EQ(Text(s, 13, 1, 80), std::string(80, ' '));
  // Whole rows are compared so that a leftover of the message beside the entry would show: 22 + 10
  // + 48 = 80 columns.
  EXPECT_EQ(Text(s, 14, 1, 80),
            std::string(22, ' ') + "A) Editor " + std::string(48, ' '));
  EXPECT_EQ(Text(s, 15, 1, 80),
            std::string(22, ' ') + "B) Sheets " + std::string(48, ' '));
  EXPECT_EQ(Attr(s, 14, 25), shell_test::kBarAttr);
  EXPECT_EQ(Text(s, 6, 3, 6), "Office");
  // One beep in all: showing the message again after the blanking adds none.
  EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kError), 1);
}

TEST_F(ShellLaunch, LowerCaseDiskDriveRunsNothing) {
  // A letter after the comma names the diskette drive, and a small one is refused with a beep. The
  // sub-menu is back without a further key.
  inst.subs[0][0].command = "WP,a";
  shell_test::Run run = InOffice([] { Code(13); });
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kError), 1);
  EXPECT_EQ(run.st->menu.level, 2);
  EXPECT_EQ(Attr(run.st->screen, 14, 25), shell_test::kBarAttr);
  EXPECT_EQ(LogSize(), 2u);
}

TEST_F(ShellLaunch, DiskettePrompt) {
  inst.subs[0][0].command = "WP ,A";
  shell_test::Run run = InOffice([] { Code(13); });
  const shared::Screen& s = run.st->screen;
  // Title "Editor": w = 47, c = 14; the interior is columns 15 to 61.
  EXPECT_EQ(Text(s, 11, 14, 49), "\xC9" + std::string(47, '\xCD') + "\xBB");
  EXPECT_EQ(Text(s, 17, 14, 49), "\xC8" + std::string(47, '\xCD') + "\xBC");
  EXPECT_EQ(Text(s, 13, 14, 49),
            "\xBA  Please insert Editor diskette into drive A:  \xBA");
  EXPECT_EQ(Text(s, 15, 25, 32), "then press [RETURN] to continue.");
  EXPECT_EQ(Attr(s, 13, 17), shell_test::kTextAttr);
  // The text starts at column 17, so the title takes columns 31 to 36 and the drive "A:" starts at
  // 58. These parts have the title colour, the words around them the text colour.
  EXPECT_EQ(Attr(s, 13, 31), shell_test::kTitleAttr);
  EXPECT_EQ(Attr(s, 13, 37), shell_test::kTextAttr);
  EXPECT_EQ(Attr(s, 13, 57), shell_test::kTextAttr);
  EXPECT_EQ(Attr(s, 13, 58), shell_test::kTitleAttr);
  EXPECT_EQ(Attr(s, 11, 14), shell_test::kFrameAttr);
}

TEST_F(ShellLaunch, DiskettePromptTakesOnlyReturn) {
  inst.subs[0][0].command = "WP ,A";
  shell_test::Run run = InOffice([] {
    Code(13);
    // A key other than [RETURN] or [ESC] beeps and leaves the prompt open.
    Code('y');
    Code(13);
  });
  ASSERT_EQ(Commands().size(), 1u);
  // The part from the comma on is cut off, but the space before it stays in the command.
  EXPECT_EQ(Commands()[0], "command /: WP ");
  EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kError), 1);
}

// [ESC] gives up: the sub-menu again, nothing logged.
TEST_F(ShellLaunch, EscapeAtTheDiskettePromptGivesUp) {
  inst.subs[0][0].command = "WP ,A";
  shell_test::Run run = InOffice([] {
    Code(13);
    Code(27);
  });
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(LogSize(), 2u);
  EXPECT_EQ(run.st->menu.level, 2);
  EXPECT_EQ(Text(run.st->screen, 11, 14, 49), std::string(49, ' '));
  EXPECT_EQ(Text(run.st->screen, 14, 23, 10), "A) Editor ");
}

TEST_F(ShellLaunch, ParameterPrompt) {
  // An ampersand in the command asks for parameters before the run.
  inst.subs[0][0].command = "WP &";
  shell_test::Run run = InOffice([] {
    Code(13);
    shell_test::Type("ab;C");
  });
  const shared::Screen& s = run.st->screen;
  EXPECT_EQ(Text(s, 11, 4, 74), "\xC9" + std::string(72, '\xCD') + "\xBB");
  EXPECT_EQ(Text(s, 13, 17, 45),
            "Please enter additional parameters for Editor");
  EXPECT_EQ(Attr(s, 13, 17), shell_test::kTextAttr);
  EXPECT_EQ(Attr(s, 13, 56), shell_test::kTitleAttr);
  // Letters turn to upper case as they are typed, and the block after them is the cursor.
  EXPECT_EQ(Text(s, 15, 6, 71), " AB;C\xDB" + std::string(65, ' '));
  EXPECT_EQ(Attr(s, 15, 7), shell_test::kBarAttr);
  // The field holds 68 characters in columns 7 to 74. Column 75 is outside the bar until the
  // cursor of a full field gets there.
  EXPECT_EQ(Attr(s, 15, 74), shell_test::kBarAttr);
  EXPECT_EQ(Attr(s, 15, 75), shell_test::kFrameAttr);
  // Four characters from column 7 put the cursor at column 11.
  EXPECT_EQ(s.grid.cursor_col, 11);
  // Four clicks are for "ab;C" and one for the [RETURN] that opened the prompt, which leaves 11
  // for the sign-on and for opening Office.
  EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kClick),
            11 + 1 + 4);
}

// The typed text is appended in upper case, each word quoted.
TEST_F(ShellLaunch, ParametersAreAppendedQuotedWordByWord) {
  inst.subs[0][0].command = "WP &";
  shell_test::Run run = InOffice([] {
    Code(13);
    TypeLine("my file;rm -rf $HOME");
  });
  ASSERT_EQ(Commands().size(), 1u);
  // Text is split at spaces only, so "file;rm" stays one word. Inside single quotes a shell takes
  // ; and $ as plain characters, so the typed text adds arguments and no second command.
  EXPECT_EQ(Commands()[0], "command /: WP 'MY' 'FILE;RM' '-RF' '$HOME'");
  // The log gets the title of the entry, not the command or the typed parameters.
  EXPECT_EQ(shell_test::LogRecords(dir)[2].application,
            shared::PadRight("Editor", 32));
}

// Backspace on an empty text, an extended key, a 69th character.
TEST_F(ShellLaunch, ParameterPromptEdgeKeys) {
  inst.subs[0][0].command = "WP &";
  shell_test::Run run = InOffice([] {
    Code(13);
    Code(8);
    script::PushExtended(platform::scan::kLeft);
    shell_test::Type(std::string(69, 'x'));
  });
  const shared::Screen& s = run.st->screen;
  // One beep for each refused key: the backspace, the arrow and the character beyond the limit of
  // 68.
  EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kError), 3);
  EXPECT_EQ(Text(s, 15, 7, 69), std::string(68, 'X') + "\xDB");
  // With 68 characters the cursor stands in column 75, which then takes the bar colour.
  EXPECT_EQ(Attr(s, 15, 75), shell_test::kBarAttr);
}

// A backspace that leaves 67: columns 74 and 75 on the background.
TEST_F(ShellLaunch, ParameterBackspaceFromAFullLineFreesItsEnd) {
  inst.subs[0][0].command = "WP &";
  shell_test::Run run = InOffice([] {
    Code(13);
    shell_test::Type(std::string(68, 'x'));
    Code(8);
  });
  EXPECT_EQ(Text(run.st->screen, 15, 73, 3), "X\xDB ");
  EXPECT_EQ(Attr(run.st->screen, 15, 73), shell_test::kBarAttr);
  // With 67 characters the last X is in column 73 and the cursor in 74. 0x10 is background 1 with
  // foreground 0.
  EXPECT_EQ(Attr(run.st->screen, 15, 74), 0x10);
  EXPECT_EQ(Attr(run.st->screen, 15, 75), 0x10);
}

// Another backspace is back in the bar colours.
TEST_F(ShellLaunch, ParameterSecondBackspaceIsInTheBarColours) {
  inst.subs[0][0].command = "WP &";
  shell_test::Run run = InOffice([] {
    Code(13);
    shell_test::Type(std::string(68, 'x'));
    Code(8);
    Code(8);
  });
  EXPECT_EQ(Text(run.st->screen, 15, 72, 4), "X\xDB  ");
  EXPECT_EQ(Attr(run.st->screen, 15, 73), shell_test::kBarAttr);
  // With 66 characters the cursor is in column 73, and column 74 has the bar colour again. Column
  // 75 is beyond the field and keeps the background.
  EXPECT_EQ(Attr(run.st->screen, 15, 74), shell_test::kBarAttr);
  EXPECT_EQ(Attr(run.st->screen, 15, 75), 0x10);
}

// [ESC] logs nothing.
TEST_F(ShellLaunch, EscapeAtTheParameterPromptLogsNothing) {
  inst.subs[0][0].command = "WP &";
  shell_test::Run run = InOffice([] {
    Code(13);
    shell_test::Type("abc");
    Code(27);
  });
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(LogSize(), 2u);
  EXPECT_EQ(run.st->menu.level, 2);
}

TEST_F(ShellLaunch, DisketteComesBeforeParametersInEitherOrder) {
  // The first [RETURN] chooses the entry, the second confirms the diskette, and the line is the
  // parameter. If the parameters were asked for first, the second [RETURN] would enter none and
  // 'X' would be absent from the command.
  for (const std::string command : {"WP &,A", "WP ,A&"}) {
    // Commands reads the whole record, so the launch of the round before must be cleared to find
    // exactly one.
    script::Reset();
    inst.subs[0][0].command = command;
    shell_test::Run run = InOffice([] {
      Code(13);
      Code(13);
      TypeLine("x");
    });
    ASSERT_EQ(Commands().size(), 1u) << command;
    EXPECT_EQ(Commands()[0], "command /: WP 'X'") << command;
  }
}

TEST_F(ShellLaunch, StartupSequenceRunsTheBatchFileOfTheSystemDirectory) {
  inst.subs[0][0].command = "Startup-Sequence001";
  inst.subs[0][1].command = "Startup-Sequence&";
  shell_test::Run run = InOffice([] { Code(13); });
  ASSERT_EQ(Commands().size(), 1u);
  // The three characters after the keyword complete the name START001.BAT. The file comes from the
  // system directory although the run itself is in the root.
  EXPECT_EQ(Commands()[0], "script /: " + dir.path() + "/START001.BAT");
  EXPECT_EQ(run.st->menu.level, 1);
}

TEST_F(ShellLaunch, StartupSequenceTakesTheTypedNameOfTheBatchFile) {
  inst.subs[0][0].command = "Startup-Sequence001";
  inst.subs[0][1].command = "Startup-Sequence&";
  shell_test::Run run = InOffice([] {
    script::PushExtended(platform::scan::kDown);
    Code(13);
    // With & in place of the number the prompt supplies that part of the name, again in upper
    // case: x02 gives STARTX02.BAT.
    TypeLine("x02");
  });
  ASSERT_EQ(Commands().size(), 1u);
  EXPECT_EQ(Commands()[0], "script /: " + dir.path() + "/STARTX02.BAT");
}

// Characters that would leave the system directory: not available.
TEST_F(ShellLaunch, StartupSequenceRefusesNamesThatLeaveTheDirectory) {
  inst.subs[0][0].command = "Startup-Sequence001";
  inst.subs[0][1].command = "Startup-Sequence&";
  // The typed text becomes part of a path, so the cases cover a slash, a backslash and a name of
  // dots alone.
  for (const std::string typed : {"/..", "A\\B", "..."}) {
    script::Reset();
    // Capturing by reference works here because InOffice calls the function before it returns.
    shell_test::Run run = InOffice([&] {
      script::PushExtended(platform::scan::kDown);
      Code(13);
      TypeLine(typed);
    });
    EXPECT_TRUE(Commands().empty()) << typed;
    EXPECT_EQ(Text(run.st->screen, 14, 3, 46),
              "The requested file is not currently available.")
        << typed;
    EXPECT_EQ(LogSize(), 2u) << typed;
  }
}

TEST_F(ShellLaunch, RefusedBatchNameUnderAutoRunLeavesAClearMainMenu) {
  inst.settings.auto_run = 1;
  inst.subs[1][0].title = "Chess Championship";
  inst.subs[1][0].command = "Startup-Sequence&";
  shell_test::Write(dir, inst);
  shell_test::SignOnAlice();
  // Auto-run goes straight from Games to the parameter prompt, so the next line is already the
  // name of the batch file.
  TypeLine("B");
  TypeLine("/..");
  // Ends the not-available message that the refused name brought up.
  Code('x');
  shell_test::Run run = shell_test::RunShell();
  const shared::Screen& s = run.st->screen;
  EXPECT_EQ(run.st->menu.level, 1);
  EXPECT_EQ(Text(s, 6, 3, 9), "Main Menu");
  EXPECT_EQ(Text(s, 15, 1, 80),
            std::string(22, ' ') + "B) Games " + std::string(49, ' '));
  for (int row = 8; row <= 22; ++row) {
    // Rows 14 to 16 hold the main menu entries. The other rows of the area must be blank, with
    // nothing left of the prompt or the message.
    if (row >= 14 && row <= 16) continue;
    EXPECT_EQ(Text(s, row, 1, 80), std::string(80, ' ')) << row;
  }
}

TEST_F(ShellLaunch, FailedChangeOfDirectoryLeavesAClosedRecord) {
  // Unlike a blank command, this launch is logged before the change of directory fails. The record
  // is closed with the stop time equal to the start time, and the shell starts anew at the main
  // menu.
  inst.subs[0][0].directory = "NO/SUCH/PLACE";
  shell_test::Run run = InOffice([] { Code(13); });
  EXPECT_TRUE(Commands().empty());
  const std::vector<shared::LogRecord> log = shell_test::LogRecords(dir);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[2].application, shared::PadRight("Editor", 32));
  EXPECT_EQ(log[2].stop_time, log[2].start_time);
  EXPECT_EQ(run.st->menu.level, 1);
  EXPECT_EQ(platform::CurrentDir(), dir.path());
}

// Reads the resident size from the second field of statm, which counts pages; the factor 4 is for
// pages of 4 KB. The result is 0 if the file can't be opened or parsed.
long ResidentKb() {
  long pages = 0;
  long resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return resident * 4;
}

// Shared by the command hook, the thread that runs the shell and the test, which reads it after
// the join.
struct Launches {
  int count = 0;
  int max_depth = 0;
  long kb_early = 0;
  long kb_late = 0;
};

// Checks that starting the shell again after each command nests no calls and piles up no memory.
// The shell runs on a thread because the stack size can be set there.
TEST_F(ShellLaunch, ThousandLaunchesInARow) {
  constexpr int kLaunches = 1000;
  inst.settings.key_click = 0;
  shell_test::Write(dir, inst);
  shell_test::SignOnAlice();
  // Each round: [RETURN] opens Office, [RETURN] runs the entry under the bar.
  for (int i = 0; i < 2 * kLaunches; ++i) Code(13);
  Launches result;
  script::SetCommandHook([&result](const std::string&, const std::string&) {
    ++result.count;
    // Sampling after 100 launches keeps memory taken during the first rounds out of the growth.
    if (result.count == 100) result.kb_early = ResidentKb();
    if (result.count == kLaunches) result.kb_late = ResidentKb();
  });
  pthread_attr_t attr;
  pthread_attr_init(&attr);
#if defined(TALVEN_UNDER_ASAN)
  // Large frames; freed memory stays in quarantine, so no resident size.
  pthread_attr_setstacksize(&attr, 1024 * 1024);
  constexpr bool kMeasureMemory = false;
#else
  // If each new start were called from inside the last one, 1000 of them would have to share 256
  // KB, about 262 bytes each, and the stack would run out.
  pthread_attr_setstacksize(&attr, 256 * 1024);
  constexpr bool kMeasureMemory = true;
#endif
  pthread_t thread;
  // A lambda without captures converts to the plain function pointer that pthread_create takes, so
  // the result travels through the void pointer.
  ASSERT_EQ(pthread_create(
                &thread, &attr,
                [](void* p) -> void* {
                  shell_test::Run run = shell_test::RunShell();
                  static_cast<Launches*>(p)->max_depth = run.st->max_depth;
                  return nullptr;
                },
                &result),
            0);
  pthread_attr_destroy(&attr);
  // The join must come before the checks: until then the thread still writes to `result`, which
  // lives on this stack.
  pthread_join(thread, nullptr);
  EXPECT_EQ(result.count, kLaunches);
  // A depth of 1 after all the launches shows that the starts follow one another in a loop.
  EXPECT_EQ(result.max_depth, 1);
  // Under 1024 KB for the 900 launches between the samples is little more than 1 KB each.
  if (kMeasureMemory) EXPECT_LT(result.kb_late - result.kb_early, 1024);
  const std::vector<shared::LogRecord> log = shell_test::LogRecords(dir);
  ASSERT_EQ(log.size(), 2u + kLaunches);
  int finished = 0;
  for (size_t i = 2; i < log.size(); ++i) {
    // A record still open has eight spaces as its stop time, so this counts the closed ones. It
    // starts at 2 to skip the records from before the first launch.
    finished += log[i].stop_time != std::string(8, ' ') ? 1 : 0;
  }
  EXPECT_EQ(finished, kLaunches);
  // The record count in the first record is 2 + 1000, with a leading space and padded to 8
  // characters.
  EXPECT_EQ(log[0].start_time, shared::PadRight(" 1002", 8));
}

}  // namespace
}  // namespace shell_test
