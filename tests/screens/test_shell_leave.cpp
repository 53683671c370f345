// Scripted runs of the ways out: [F2] to the prompt and back signed on,
// the DOS password and exit command, [F3] to SETUP.EXE with the block
// (also with the launch fields a sub-menu left) and back from it.
#include <gtest/gtest.h>

#include <filesystem>

#include "shared/trim.h"
#include "tests/screens/shell_fixture.h"

namespace shell_test {
namespace {

class ShellLeave : public ShellTest {};

TEST_F(ShellLeave, DosAndBackSignedOn) {
  script::SetNow({2026, 12, 5, 8, 0, 0});
  shell_test::Run run = SignedOn([] { Code(talven::kCodeF2); });
  EXPECT_TRUE(run.returned);
  const shared::Screen& s = run.st->screen;
  EXPECT_EQ(Text(s, 1, 1, 80), std::string(80, ' '));
  EXPECT_EQ(Attr(s, 1, 1), 0x07);
  EXPECT_TRUE(s.grid.cursor_visible);
  std::vector<shared::LogRecord> log = shell_test::LogRecords(dir);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[2].application, shared::PadRight("DOS", 32));
  EXPECT_EQ(log[2].stop_time, std::string(8, ' '));
  EXPECT_EQ(log[0].user_name, shared::PadRight("ALICE", 20));

  // Started again from the prompt: no login, same rights, record closed.
  script::Reset();
  UseSeat(dir, "pts-7", 999);
  script::SetNow({2026, 12, 5, 8, 45, 0});
  run = shell_test::RunShell();
  EXPECT_EQ(run.st->user.user_name, "ALICE");
  EXPECT_EQ(run.st->user.access_number, 3);
  EXPECT_EQ(Text(run.st->screen, 6, 3, 9), "Main Menu");
  log = shell_test::LogRecords(dir);
  EXPECT_EQ(log[2].stop_time, "08:45:00");
  EXPECT_EQ(log[0].user_name, std::string(20, ' '));
}

TEST_F(ShellLeave, DosWithoutLoggingAsksForTheNameNextTime) {
  inst.settings.logging = 0;
  inst.settings.sign_on_security = 1;
  shell_test::Run run =
      SignedOn([] { script::PushExtended(platform::scan::kF2); });
  EXPECT_TRUE(run.returned);
  EXPECT_FALSE(platform::IsReadableFile(dir.File("TALVEN.LOG")));
  script::Reset();
  run = shell_test::RunShell();
  EXPECT_EQ(run.st->user.user_name, "");
  EXPECT_EQ(Text(run.st->screen, 6, 3, 11), "USER NAME: ");
  EXPECT_EQ(Text(run.st->screen, 8, 4, 13), "LOGO LINE ONE");
}

// Two wrong passwords: back in the menu, caption restored.
TEST_F(ShellLeave, DosPasswordRefusedKeepsTheMenu) {
  inst.settings.dos_password = "OUT";
  inst.settings.password_attempts = 2;
  inst.settings.dos_exit_command = "echo bye";
  shell_test::Run run = SignedOn([] {
    Code(talven::kCodeF2);
    TypeLine("NO");
    TypeLine("NEVER");
  });
  EXPECT_FALSE(run.returned);
  EXPECT_EQ(Text(run.st->screen, 6, 3, 32), "Main Menu" + std::string(23, ' '));
  EXPECT_EQ(Text(run.st->screen, 6, 38, 16), "INVALID PASSWORD");
  EXPECT_EQ(shell_test::LogRecords(dir).size(), 2u);
}

// One wrong, one right: the exit command runs, then the record.
TEST_F(ShellLeave, DosPasswordAndExitCommand) {
  inst.settings.dos_password = "OUT";
  inst.settings.password_attempts = 2;
  inst.settings.dos_exit_command = "echo bye";
  shell_test::Run run = SignedOn([] {
    Code(talven::kCodeF2);
    TypeLine("NO");
    TypeLine("OUT");
  });
  EXPECT_TRUE(run.returned);
  const std::vector<std::string>& rec = script::Record();
  EXPECT_EQ(shell_test::Count(rec, "command " + dir.path() + ": echo bye"), 1);
  EXPECT_EQ(shell_test::Count(rec, "suspend"), 1);
  EXPECT_EQ(shell_test::LogRecords(dir).size(), 3u);
}

// Without an exit command the prompt, too, comes on the terminal's normal
// screen cleared, not on what the last command left there.
TEST_F(ShellLeave, DosWithoutExitCommandHandsBackAClearedTerminal) {
  shell_test::Run run = SignedOn([] { Code(talven::kCodeF2); });
  EXPECT_TRUE(run.returned);
  EXPECT_EQ(shell_test::Count(script::Record(), "suspend"), 1);
  EXPECT_EQ(Text(run.st->screen, 1, 1, 80), std::string(80, ' '));
}

TEST_F(ShellLeave, DosPromptShowsInTheStatusPane) {
  inst.settings.dos_password = "OUT";
  shell_test::Run run = SignedOn([] { Code(talven::kCodeF2); });
  EXPECT_EQ(Text(run.st->screen, 6, 38, 12), "EXIT TO DOS ");
  EXPECT_EQ(Text(run.st->screen, 6, 3, 11), "PASSWORD: \xDB");
}

// [F3] without a setup program to start says why on the status line and
// stays in the menu; the next key brings the function keys back.
TEST_F(ShellLeave, SetupMissingSaysWhyAndStaysInTheMenu) {
  const struct {
    const char* link;  // what SETUP.EXE links to; "" for no SETUP.EXE
    const char* status;
  } cases[] = {
      {"", "SETUP.EXE IS MISSING"},
      {"/nonexistent/bin/talven-setup", "SETUP.EXE LINKS TO A MISSING FILE"},
  };
  for (const auto& c : cases) {
    script::Reset();
    UseSeat(dir);
    std::remove(dir.File("SETUP.EXE").c_str());
    if (c.link[0] != 0) ::symlink(c.link, dir.File("SETUP.EXE").c_str());
    shell_test::Run run = SignedOn([] { Code(talven::kCodeF3); });
    EXPECT_FALSE(run.ended) << c.status;
    EXPECT_EQ(run.st->menu.level, 1);
    EXPECT_EQ(shared::TrimRight(Text(run.st->screen, 6, 38, 41)), c.status);
    EXPECT_EQ(shell_test::Count(script::Record(), shell_test::kError), 1);
    EXPECT_EQ(shell_test::LogRecords(dir).size(), 2u);
    EXPECT_EQ(shell_test::Count(script::Record(), "chain SETUP.EXE"), 0);

    script::Reset();
    UseSeat(dir);
    shell_test::Run after = SignedOn([] {
      Code(talven::kCodeF3);
      script::PushExtended(platform::scan::kDown);
    });
    EXPECT_EQ(Text(after.st->screen, 6, 38, 41), talven::kStatusLine);
  }
  std::remove(dir.File("SETUP.EXE").c_str());
}

TEST_F(ShellLeave, SetupGetsTheBlockAndHandsBack) {
  testing_support::WriteFile(dir.File("SETUP.EXE"), "#!/bin/sh\n");
  inst.settings.sign_on_security = 0;
  shell_test::Write(dir, inst);
  // ALICE gains her own rights, opens Tools, leaves it, and hands over
  // from a sub-menu entry.
  TypeLine("ALICE");
  Code(talven::kCodeF10);
  TypeLine("SECRET");
  TypeLine("C");
  Code(talven::kCodeF3);
  shell_test::Run run = shell_test::RunShell();
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.message, "chain SETUP.EXE");
  const std::optional<shared::HandOver> block =
      shared::DecodeHandOver(script::ChainedBlock());
  ASSERT_TRUE(block.has_value());
  EXPECT_EQ(block->user.user_name, "ALICE");
  EXPECT_EQ(block->user.password, "SECRET");
  EXPECT_EQ(block->user.access_number, 3);
  EXPECT_EQ(block->user.pending_access_number, 0);
  EXPECT_EQ(block->system_drive, "C");
  EXPECT_EQ(block->system_directory, dir.SystemDirectory());
  EXPECT_EQ(block->launch_drive, " ");
  EXPECT_EQ(block->launch_command, shared::PadRight("echo backup", 30));
  std::vector<shared::LogRecord> log = shell_test::LogRecords(dir);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[2].application, shared::PadRight("Setup", 32));
  EXPECT_EQ(log[2].stop_time, std::string(8, ' '));

  // SETUP.EXE starts the shell again with the block from another
  // directory: the same user with the same rights, the record closed.
  script::Reset();
  UseSeat(dir);
  TempDir elsewhere;
  script::SetHandOverBytes(shared::EncodeHandOver(*block));
  run = shell_test::RunShell();
  EXPECT_EQ(platform::CurrentDir(), dir.path());
  EXPECT_EQ(run.st->user.user_name, "ALICE");
  EXPECT_EQ(run.st->user.access_number, 3);
  EXPECT_EQ(run.st->hand_over.user.user_name, "");
  EXPECT_EQ(Text(run.st->screen, 15, 23, 9), "B) Games ");
  log = shell_test::LogRecords(dir);
  EXPECT_NE(log[2].stop_time, std::string(8, ' '));
}

// A stay left open belongs to its seat: another terminal, another process
// after setup, or a note about a record that has changed gets the sign-on
// screen and leaves the log as it was.
TEST_F(ShellLeave, OtherSeatsDoNotResumeTheStay) {
  testing_support::WriteFile(dir.File("SETUP.EXE"), "#!/bin/sh\n");
  struct Case {
    const char* what;
    uint8_t key;           // F2 or F3
    const char* terminal;  // of the next start
    long process;
    long session;
    bool empty_log_between;  // Delete Log File meanwhile
    bool resumed;
  };
  const Case cases[] = {
      {"DOS, same seat", talven::kCodeF2, "pts-7", 5, 4000, false, true},
      {"DOS, other terminal", talven::kCodeF2, "pts-8", 5, 4000, false, false},
      {"DOS, a later login there", talven::kCodeF2, "pts-7", 5, 4001, false,
       false},
      {"DOS, log emptied", talven::kCodeF2, "pts-7", 5, 4000, true, false},
      {"setup, same process", talven::kCodeF3, "pts-7", 4242, 4000, false,
       true},
      {"setup, other process", talven::kCodeF3, "pts-7", 5, 4000, false, false},
  };

  for (const Case& c : cases) {
    script::Reset();
    shell_test::UseSeat(dir);
    std::remove(dir.File("TALVEN.LOG").c_str());
    const uint8_t key = c.key;
    shell_test::Run run = SignedOn([key] { Code(key); });
    std::string error;
    if (c.empty_log_between) {
      ASSERT_TRUE(shared::CreateLog(inst.settings, &error)) << error;
      script::SetNow({2026, 12, 5, 10, 0, 7});
      shared::WriteStartRecord(inst.settings, "ALICE", "DOS");
    }
    const std::string before =
        testing_support::ReadFile(dir.File("TALVEN.LOG"));
    script::Reset();
    shell_test::UseSeat(dir, c.terminal, c.process, c.session);
    run = shell_test::RunShell();
    EXPECT_EQ(run.st->user.user_name,
              c.resumed && c.key == talven::kCodeF2 ? "ALICE" : "")
        << c.what;
    const std::vector<shared::LogRecord> log = shell_test::LogRecords(dir);
    const std::string last_stop = log.back().stop_time;
    EXPECT_EQ(last_stop != std::string(8, ' '), c.resumed) << c.what;
    if (!c.resumed) {
      EXPECT_EQ(testing_support::ReadFile(dir.File("TALVEN.LOG")).substr(76),
                before.substr(76))
          << c.what;
    }
    // The same seat took its note, whatever it said; another terminal's
    // note is still there.
    EXPECT_EQ(std::filesystem::exists(dir.File("seat/seat-pts-7")),
              std::string(c.terminal) != "pts-7")
        << c.what;
    std::filesystem::remove(dir.File("seat/seat-pts-7"));
  }
}

TEST_F(ShellLeave, SetupPasswordRefused) {
  testing_support::WriteFile(dir.File("SETUP.EXE"), "#!/bin/sh\n");
  inst.settings.setup_password = "ADMIN";
  inst.settings.password_attempts = 1;
  shell_test::Run run = SignedOn([] {
    TypeLine("C");
    Code(talven::kCodeF3);
    TypeLine("GUESS");
  });
  EXPECT_FALSE(run.ended);
  EXPECT_EQ(Text(run.st->screen, 6, 3, 32), "Tools" + std::string(27, ' '));
  EXPECT_EQ(shell_test::LogRecords(dir).size(), 2u);
}

TEST_F(ShellLeave, SetupFromTheMainMenuHandsOverWhatTheSubMenuLeft) {
  testing_support::WriteFile(dir.File("SETUP.EXE"), "#!/bin/sh\n");
  inst.subs[0][0].directory = "APPS";
  inst.subs[0][0].drive = "D";
  shell_test::Write(dir, inst);
  shell_test::SignOnAlice();
  TypeLine("A");
  Code(27);
  Code(talven::kCodeF3);
  shell_test::Run run = shell_test::RunShell();
  ASSERT_TRUE(run.ended);
  const std::optional<shared::HandOver> block =
      shared::DecodeHandOver(script::ChainedBlock());
  ASSERT_TRUE(block.has_value());
  // Slot 0 holds Office now, with Editor's fields as the file stores them.
  EXPECT_EQ(block->launch_drive, "D");
  EXPECT_EQ(block->launch_directory, shared::PadRight("APPS", 30));
  EXPECT_EQ(block->launch_command, shared::PadRight("echo edit", 30));
  EXPECT_EQ(block->user.user_name, "ALICE");
}

}  // namespace
}  // namespace shell_test
