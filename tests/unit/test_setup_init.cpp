// talven-setup init: the demonstration installation read back through the
// shell's own readers, refusals of the command, and the checks that keep a
// description from producing files the programs cannot use.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "platform/script.h"
#include "setup/demo.h"
#include "setup/install.h"
#include "shared/hand_over.h"
#include "shared/settings.h"
#include "shared/setup_files.h"
#include "shared/trim.h"
#include "shared/usage_log.h"
#include "tests/support/test_support.h"
#include "tests/unit/setup_run.h"

namespace {

namespace fs = std::filesystem;
using setup_test::RunSetup;
using setup_test::SetupRun;
using testing_support::ReadFile;
using testing_support::TempDir;

// One init writes the files and the shared readers decode them again, so a record size, a key
// position or a text format on which writer and reader differ fails here. The key stream runs on
// from one file to the next, which makes the order of the reads below part of the test.
TEST(SetupInitTest, DemonstrationReadsBackThroughTheShellsReaders) {
  platform::script::Reset();
  TempDir dir;
  const SetupRun run = RunSetup({"init", dir.File("demo")});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string sys = dir.File("demo");

  // The settings, read as the shell reads them from the system directory.
  ASSERT_TRUE(platform::ChangeDir(sys));
  // This one stream serves the settings, the users and the main menu in turn. FindUser is called
  // three times with no reset between the calls, so it must find a user wherever the call before
  // left the position.
  shared::KeyStream ks;
  // The block stays as constructed and sys is not passed to ReadSettings, so the change of
  // directory above has to come first.
  shared::HandOver block;
  shared::Settings s;
  std::string error;
  ASSERT_TRUE(shared::ReadSettings(ks, block, &s, &error)) << error;
  EXPECT_EQ(s.system_title, "Talven Demonstration System");
  EXPECT_EQ(s.system_drive, "C");
  // The settings keep the directory without its leading slash: /tmp/demo is held as tmp/demo.
  // SystemFile and LinuxPath together give the full path again, which is checked below.
  EXPECT_EQ(s.system_directory, sys.substr(1));
  EXPECT_EQ(s.sign_on_security, 1);
  EXPECT_EQ(s.logging, 1);
  EXPECT_EQ(s.password_attempts, 3);
  EXPECT_EQ(shared::BlankDelaySeconds(s.screen_blank_delay), 300);
  EXPECT_EQ(platform::LinuxPath(shared::SystemFile(s, "TALVEN.USR")),
            sys + "/TALVEN.USR");

  // The users, with the running key through the file.
  const std::string users = ReadFile(sys + "/TALVEN.USR");
  const struct {
    const char* name;
    int access;
    const char* password;
  } want_users[] = {
      {"GUEST", 1, ""}, {"ALICE", 2, "ALICE"}, {"ADMIN", 3, "ADMIN"}};
  for (const auto& w : want_users) {
    const auto u = shared::FindUser(ks, users, w.name);
    ASSERT_TRUE(u) << w.name;
    EXPECT_EQ(u->access_number, w.access);
    EXPECT_EQ(u->password, w.password);
  }

  // The main menu: what each access number sees.
  const std::string man = ReadFile(sys + "/TALVEN.MAN");
  // Three records of 68 bytes make 204. The assertion stops the test before substr could start
  // past the end of a shorter file.
  ASSERT_EQ(man.size(), 3u * 68u);
  // The records are decoded with the running key, so the stream must return to its start here and
  // the loop must take the records in file order.
  shared::ResetKeyPosition(ks);
  std::vector<shared::MainMenuRecord> main;
  for (size_t i = 0; i < 3; ++i) {
    main.push_back(shared::DecodeMainMenuRecord(ks, man.substr(i * 68, 68)));
  }
  // Joins the titles open to an access number in file order, so that one comparison covers which
  // entries are seen and their order.
  auto visible = [&](int access) {
    std::string titles;
    for (const auto& r : main) {
      if (shared::AccessAllowed(r.access, access)) titles += r.title + ";";
    }
    return titles;
  };
  EXPECT_EQ(visible(1), "Everyday Tools;");
  EXPECT_EQ(visible(2), "Everyday Tools;Files;");
  EXPECT_EQ(visible(3), "Everyday Tools;Files;Administration;");

  // Each main entry's block, and the batch files its entries name.
  const std::string sub = ReadFile(sys + "/TALVEN.SUB");
  for (const auto& r : main) {
    // A block is 26 records of 128 bytes and sub_menu counts blocks from 0. Block 1 therefore
    // starts at record 26, byte 3328. The loop reads just the first record of each block.
    const size_t first = static_cast<size_t>(r.sub_menu) * 26;
    const shared::SubMenuRecord e =
        shared::DecodeSubMenuRecord(sub.substr(first * 128, 128));
    EXPECT_FALSE(e.title.empty()) << r.title;
    EXPECT_EQ(shared::TrimRight(e.directory), sys.substr(1)) << r.title;
    const std::string command = shared::TrimRight(e.command);
    // The last three characters of such a command select the batch file: one ending in 001 leads
    // to START001.BAT. The padding must be trimmed first, or substr would pick up blanks instead
    // of the number.
    if (command.rfind("Startup-Sequence", 0) == 0) {
      const std::string batch = ReadFile(
          sys + "/START" + command.substr(command.size() - 3) + ".BAT");
      EXPECT_NE(batch.find("read x"), std::string::npos) << command;
    }
  }
  // Record 27 is the second entry of block 1 (26 + 1). Sub-menu records are decoded without the
  // key stream, so they can be read in any order.
  EXPECT_EQ(shared::TrimRight(
                shared::DecodeSubMenuRecord(sub.substr(27 * 128, 128)).command),
            "sh START007.BAT &");

  // Rows of the logo take 74 bytes each in the file; a row cut short or too long leaves a
  // remainder.
  EXPECT_EQ(ReadFile(sys + "/LOGO.TXT").size() % 74, 0u);
  // The link leads to the program that ran init, which is the test binary itself in this process.
  EXPECT_TRUE(fs::is_symlink(sys + "/SETUP.EXE"));
  EXPECT_EQ(fs::read_symlink(sys + "/SETUP.EXE"),
            fs::canonical("/proc/self/exe"));
}

// Operands such as demo and -x are relative but are looked for through dir.File afterwards, so the
// test holds only while the current directory is that of dir.
TEST(SetupInitTest, RefusalsAndUsage) {
  platform::script::Reset();
  TempDir dir;
  // Status 2 stands for a command line that is wrong in itself, status 1 for a well-formed command
  // refused because of the path it was given.
  const struct {
    std::vector<std::string> args;
    int status;
    const char* words;
  } cases[] = {
      {{}, 2, "no command given, and no TALVEN.SET here for the setup hub"},
      {{"frobnicate"}, 2, "unknown command \"frobnicate\""},
      {{"--frobnicate"}, 2, "unknown option \"--frobnicate\""},
      {{"init"}, 2, "init: missing DIR"},
      {{"init", ""}, 2, "init: DIR is empty"},
      {{"init", "a", "b"}, 2, "init: unexpected argument \"b\""},
      {{"init", "--verbose", "a"}, 2, "init: unknown option \"--verbose\""},
      {{"build", "x.toml"}, 2, "build: missing DIR"},
      {{"dump", "a", "--show-password"},
       2,
       "dump: unknown option \"--show-password\""},
      {{"log", "a"},
       2,
       "log: name the format of the output (--csv or --totals)"},
      {{"log", "--csv"}, 2, "log: missing DIR"},
      {{"log", "--csv", "--journal", "a"}, 1, "a is not a directory"},
      {{"init", "/" + std::string(51, 'x')}, 1, "too long"},
      {{"init", dir.File("back\\slash")}, 1, "backslash"},
  };
  for (const auto& c : cases) {
    const SetupRun run = RunSetup(c.args);
    EXPECT_EQ(run.status, c.status) << c.words;
    // Searching for the words is enough for status 1, whose message may say more; for status 2 the
    // whole line is compared below.
    EXPECT_NE(run.err.find(c.words), std::string::npos) << run.err;
    // Wrong use is one line that names the fault and points to the help.
    if (c.status == 2) {
      EXPECT_EQ(run.err, "talven-setup: " + std::string(c.words) +
                             "; see talven-setup --help\n");
    }
  }
  // The help and the version go to standard output with status 0, also
  // after a command; after "--" an operand may look like an option.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{
           {"--help"}, {"help"}, {"-h"}, {"log", "--help"}}) {
    const SetupRun run = RunSetup(args);
    EXPECT_EQ(run.status, 0) << args[0];
    EXPECT_EQ(
        run.out.rfind(
            "usage: talven-setup build CONFIG DIR [--allow-unusable]\n", 0),
        0u);
    EXPECT_EQ(run.err, "");
  }
  const SetupRun version = RunSetup({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("talven-setup ") + TALVEN_VERSION + "\n");
  const SetupRun dashed = RunSetup({"init", "--", "-x"});
  EXPECT_EQ(dashed.status, 0) << dashed.err;
  EXPECT_TRUE(fs::exists(dir.File("-x/TALVEN.SET")));
  // The refused init with the overlong name must not have left a directory at the root.
  EXPECT_FALSE(fs::exists("/" + std::string(51, 'x')));

  // A second init is refused and changes nothing; --force replaces.
  ASSERT_EQ(RunSetup({"init", "demo"}).status, 0);
  // The four bytes "kept" mark the file: they survive a refused init, while a forced one brings
  // back the 204 bytes of three records.
  testing_support::WriteFile(dir.File("demo/TALVEN.MAN"), "kept");
  const SetupRun again = RunSetup({"init", "demo"});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("--force"), std::string::npos) << again.err;
  EXPECT_EQ(ReadFile(dir.File("demo/TALVEN.MAN")), "kept");
  // "./demo/" spells the same directory differently and must still replace the installation in
  // place.
  EXPECT_EQ(RunSetup({"init", "--force", "./demo/"}).status, 0);
  EXPECT_EQ(ReadFile(dir.File("demo/TALVEN.MAN")).size(), 3u * 68u);
}

// A valid block waits here as it would for the hub, which takes it when started without arguments.
// With a command given, the command must run and the block must not turn the start into a hub
// session.
TEST(SetupInitTest, CommandsRunWhateverDescriptor3Holds) {
  platform::script::Reset();
  TempDir dir;
  shared::HandOver block;
  block.user.user_name = "ALICE";
  platform::script::SetHandOverBytes(shared::EncodeHandOver(block));
  const SetupRun run = RunSetup({"init", dir.File("demo")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(dir.File("demo/TALVEN.SET")));
}

// Each case spoils one thing in a fresh copy of a description that passes, so the words found in
// the message belong to that fault alone.
TEST(SetupInitTest, CheckConfigRefusesWhatCannotBeUsed) {
  const setup::Config good = setup::DemoConfig("srv/talven");
  EXPECT_EQ(setup::CheckConfig(good), "");
  // Limits are tried one step outside: 21 characters for 20, access 120 for 119, sub-menu 256 for
  // 255, 16 logo lines for 15, 73 columns for 72. The cases that cannot be typed hold small
  // letters or brackets. "talven.set" in small letters shows that the programs' own file names are
  // matched without regard to case.
  const struct {
    void (*change)(setup::Config&);
    const char* words;
  } cases[] = {
      {[](setup::Config& c) { c.users[1].password = "alice"; },
       "cannot be typed"},
      {[](setup::Config& c) { c.users[0].name = "Guest"; }, "cannot be typed"},
      {[](setup::Config& c) { c.users[0].name = std::string(21, 'G'); },
       "longer than the 20"},
      {[](setup::Config& c) { c.main_menu[0].password = "tools"; },
       "cannot be typed"},
      {[](setup::Config& c) { c.sub_menus[0][0].password = "[X]"; },
       "cannot be typed"},
      {[](setup::Config& c) { c.main_menu[0].access.push_back(120); },
       "outside 0 to 119"},
      {[](setup::Config& c) { c.sub_menus[1][0].access = {-1}; },
       "outside 0 to 119"},
      {[](setup::Config& c) { c.main_menu[0].sub_menu = 256; }, "0 to 255"},
      {[](setup::Config& c) { c.logo.resize(16); }, "more than 15 lines"},
      {[](setup::Config& c) { c.logo[0] = std::string(73, '*'); }, "72"},
      {[](setup::Config& c) { c.batch_files[0].name = "../X.BAT"; },
       "plain file name"},
      {[](setup::Config& c) { c.batch_files[0].name = "talven.set"; },
       "own files"},
      {[](setup::Config& c) {
         c.settings.system_directory = std::string(51, 'd');
       },
       "system directory"},
  };
  for (const auto& c : cases) {
    setup::Config bad = good;
    c.change(bad);
    const std::string problem = setup::CheckConfig(bad);
    EXPECT_NE(problem.find(c.words), std::string::npos)
        << c.words << ": " << problem;
    TempDir dir;
    std::string error;
    // BuildInstallation must refuse the description by itself, and do so before it writes
    // anything: the directory is still empty afterwards.
    EXPECT_FALSE(setup::BuildInstallation(bad, dir.path(), &error));
    EXPECT_TRUE(fs::is_empty(dir.path())) << c.words;
  }
}

}  // namespace
