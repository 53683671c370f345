// talven-setup's configuration file: build, dump and build again give the
// same bytes; every limit of the formats is refused with its line and
// field; a failed build changes nothing; the usage log as CSV; warnings
// about who may read or change the installation.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "platform/script.h"
#include "setup/commands.h"
#include "setup/config_toml.h"
#include "setup/demo.h"
#include "setup/install.h"
#include "setup/usage_csv.h"
#include "shared/usage_log.h"
#include "tests/support/test_support.h"
#include "tests/unit/setup_run.h"

namespace {

namespace fs = std::filesystem;
using setup_test::RunSetup;
using setup_test::SetupRun;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// The files of dir by name (links and the configuration file left out).
std::map<std::string, std::string> FilesOf(const std::string& dir) {
  // The contents are read into memory, so a map taken before a build remains a true picture of the
  // files after it. Subdirectories are not entered.
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    // The link test is needed on its own, because is_regular_file follows a link and would accept
    // one that points to a file.
    if (e.is_symlink() || !e.is_regular_file() || name == "TALVEN.TOML") {
      continue;
    }
    files[name] = ReadFile(e.path().string());
  }
  return files;
}

// Builds config_text into a, dumps a with the passwords, builds the dump
// into b, and expects the same files byte for byte and the same dump.
void ExpectRoundTrip(const std::string& config_text, const TempDir& tmp) {
  WriteFile(tmp.File("first.toml"), config_text);
  const SetupRun first =
      RunSetup({"build", tmp.File("first.toml"), tmp.File("a")});
  ASSERT_EQ(first.status, 0) << first.err;
  const SetupRun dump = RunSetup({"dump", tmp.File("a"), "--show-passwords"});
  ASSERT_EQ(dump.status, 0) << dump.err;
  WriteFile(tmp.File("dump.toml"), dump.out);
  const SetupRun second =
      RunSetup({"build", tmp.File("dump.toml"), tmp.File("b")});
  ASSERT_EQ(second.status, 0) << second.err << dump.out;

  const auto a = FilesOf(tmp.File("a"));
  const auto b = FilesOf(tmp.File("b"));
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a.size(), b.size());
  for (const auto& [name, bytes] : a) {
    ASSERT_TRUE(b.count(name)) << name;
    EXPECT_TRUE(b.at(name) == bytes) << name << " differs after the round trip";
  }
  // The dump of the rebuilt installation is the same but for its heading.
  const SetupRun again = RunSetup({"dump", tmp.File("b"), "--show-passwords"});
  auto body = [](const std::string& text) {
    return text.substr(text.find("[settings]"));
  };
  EXPECT_EQ(body(again.out), body(dump.out));
}

TEST(SetupConfigTest, ShippedExampleIsTheBuiltInOne) {
  const std::string shipped =
      ReadFile(std::string(TALVEN_SOURCE_DIR) + "/setup/example.toml");
  // The example exists twice, as a file in the source tree and as a constant in the program.
  // Whoever edits one must edit the other in the same way. TALVEN_SOURCE_DIR has to be defined by
  // the build.
  EXPECT_EQ(shipped, std::string(setup::kExampleConfig));
}

TEST(SetupConfigTest, DemonstrationRoundTripsByteForByte) {
  platform::script::Reset();
  TempDir tmp;
  // The configuration names directory "a" as its system directory, which is where the first build
  // goes. The second build, into "b", no longer matches that name; this earns a warning but still
  // status 0.
  ExpectRoundTrip(setup::ExampleConfigFor(tmp.SystemDirectory() + "/a"), tmp);
}

// Everything at its limits and the raw fields at odd values: glyphs of the
// PC character set, a zero byte and a 255 in the reserved field, colour codes
// beyond 15, a full block of 26 entries, sub-menu 255, an empty last block,
// a blank system directory, users at both ends of the access numbers.
TEST(SetupConfigTest, HandMadeInstallationRoundTripsByteForByte) {
  platform::script::Reset();
  TempDir tmp;
  std::string text = R"([settings]
system_title = "Caf\u00e9 \u263a \u2593 Thirty-Two Wide Title Of Fifty."
system_drive = "D"
system_directory = ""
setup_password = "S3CRET!"
dos_password = "DOS PASS"
dos_exit_command = "echo bye; logger 'talven exit'"
sign_on_security = 0
logging = 0
mouse = 0
screen_blank_delay = "99:59"
password_attempts = -99
auto_run = 1
letter_select = 9
key_click = 1
key_click_frequency = 9999
error_tone = 0
error_tone_frequency = 0
reserved = "\u0000\u263a\u00a0 \u2591Z\u00ff"

[settings.colors]
title = 255
text = 0
frame = 143
bar_background = 16
bar_foreground = 200
background = 7
border = 99

[[main_menu]]
title = "\u2554\u2550\u2557 Thirty-two characters long!!"
sub_menu = 255
password = "P@SS WORD 20 CHARS.."
access = "all"

[[main_menu]]
title = "Second"
sub_menu = 3
access = [0, 7, 8, 63, 119]

[[main_menu]]
title = "Nobody"
sub_menu = 9
access = []

[[sub_menu]]
number = 255

[[sub_menu.entry]]
title = "Last Block"
password = " LEADING BLANK"
access = [119]
drive = "A"
directory = "a/directory/of/thirty/chars.x"
command = "Startup-Sequence007,B&"

[[sub_menu]]
number = 9
)";
  // TOML adds an entry to the sub-menu opened last, here number 9, so this loop must stay directly
  // after it. Twenty-six entries are the most a sub-menu may have. Each entry gets its own access
  // number, title and command, so a shifted or swapped entry would change the dump.
  for (int i = 0; i < 26; ++i) {
    text += "\n[[sub_menu.entry]]\ntitle = \"Entry " + std::to_string(i) +
            "\"\naccess = [" + std::to_string(i) + "]\ndirectory = \"\"\n" +
            "command = \"echo " + std::to_string(i) + " &\"\n";
  }
  text += R"(
[[sub_menu]]
number = 12

[[user]]
name = "ZERO"
password = ""
access_number = 0

[[user]]
name = "TOP, WITH COMMA"
password = "TWENTY CHARACTERS..."
access_number = 255

[[user]]
name = "ZERO"
password = "SHADOWED"
access_number = 119

[logo]
text = '''
  *** Caf\u00e9 is written as it stands in a literal string ***

 ¢ £ ¥ ░▒▓ ☺☻ ♥♦♣♠

'''

[[batch_file]]
name = "start007.bat"
text = "echo 'caf\u00e9' '''\r\nread x\r\n"
)";
  ExpectRoundTrip(text, tmp);
}

// A base configuration and one change per case: the problem must name the
// line marked "# <-" and the field, and say what is wrong.
TEST(SetupConfigTest, EveryLimitIsRefusedWithLineAndField) {
  const std::string base = R"([settings]
auto_run = 0
SETTINGS
[[main_menu]]
title = "Main"
sub_menu = 0
access = [1]
MAIN
[[sub_menu]]
number = 0
[[sub_menu.entry]]
title = "Sub"
access = [1]
command = "date"
SUB
[[user]]
name = "ANN"
password = "X"
access_number = 1
USER
OTHER
)";
  const std::string logo16 =
      "[logo]\ntext = '''  # <-\n" + std::string(15, '\n') + "'''\n";
  std::string entries27 = "[[sub_menu]]  # <-\nnumber = 7\n";
  for (int i = 0; i < 27; ++i) {
    entries27 += "[[sub_menu.entry]]\ntitle = \"E\"\naccess = [1]\n";
  }
  const struct {
    const char* slot;
    std::string text;
    const char* field;
    const char* words;
  } cases[] = {
      {"SETTINGS", "system_drive = \"CD\"  # <-", "system_drive",
       "not one drive letter"},
      {"SETTINGS", "system_directory = \"" + std::string(51, 'd') + "\"  # <-",
       "system_directory", "is too long"},
      {"SETTINGS", "system_directory = \"/srv/talven\"  # <-",
       "system_directory", "without a leading"},
      {"SETTINGS", "system_directory = \"srv\\\\talven\"  # <-",
       "system_directory", "backslash"},
      {"SETTINGS", "setup_password = \"secret\"  # <-", "setup_password",
       "cannot be typed"},
      {"SETTINGS", "dos_password = \"" + std::string(21, 'D') + "\"  # <-",
       "dos_password", "longer than the 20"},
      {"SETTINGS", "dos_password = \"********\"  # <-", "dos_password",
       "placeholder that dump writes"},
      {"SETTINGS", "dos_exit_command = \"" + std::string(51, 'x') + "\"  # <-",
       "dos_exit_command", "room for 50"},
      {"SETTINGS", "logging = 10  # <-", "logging", "does not fit in 1 digit"},
      {"SETTINGS", "password_attempts = 10000  # <-", "password_attempts",
       "does not fit in 4 digits"},
      {"SETTINGS", "key_click_frequency = -1000  # <-", "key_click_frequency",
       "does not fit in 4 digits"},
      {"SETTINGS", "screen_blank_delay = \"005:00\"  # <-",
       "screen_blank_delay", "room for 5"},
      {"SETTINGS", "screen_blank_delay = \"5:00\"  # <-", "screen_blank_delay",
       "not a delay of the form MM:SS"},
      {"SETTINGS", "screen_blank_delay = \"05:75\"  # <-", "screen_blank_delay",
       "not a delay of the form MM:SS"},
      {"SETTINGS", "screen_blank_delay = \"05.30\"  # <-", "screen_blank_delay",
       "not a delay of the form MM:SS"},
      {"SETTINGS", "reserved = \"12345678\"  # <-", "reserved", "room for 7"},
      {"SETTINGS", "system_title = \"" + std::string(51, 't') + "\"  # <-",
       "system_title", "room for 50"},
      {"SETTINGS", "[settings.colors]\ntitle = 256  # <-", "colors.title",
       "colour code from 0 to 255"},
      {"SETTINGS", "mouse = \"1\"  # <-", "mouse", "must be a whole number"},
      {"SETTINGS", "sign_on = 1  # <-", "sign_on", "not a known key"},
      {"MAIN",
       "[[main_menu]]\ntitle = \"" + std::string(33, 'M') +
           "\"  # <-\nsub_menu = 0\naccess = [1]",
       "title", "room for 32"},
      {"MAIN", "[[main_menu]]  # <-\nsub_menu = 0\naccess = [1]", "title",
       "is blank"},
      {"MAIN", "[[main_menu]]\ntitle = \"   \"  # <-\nsub_menu = 0", "title",
       "is blank"},
      {"MAIN", "[[main_menu]]  # <-\ntitle = \"M\"\naccess = [1]", "sub_menu",
       "is missing"},
      {"MAIN", "[[main_menu]]\ntitle = \"M\"\nsub_menu = 256  # <-", "sub_menu",
       "outside 0 to 255"},
      {"MAIN",
       "[[main_menu]]\ntitle = \"M\"\nsub_menu = 0\naccess = [1, 120]  # <-",
       "access", "outside 0 to 119"},
      {"MAIN",
       "[[main_menu]]\ntitle = \"M\"\nsub_menu = 0\naccess = \"some\"  # <-",
       "access", "list of access numbers"},
      {"MAIN",
       "[[main_menu]]\ntitle = \"M\"\nsub_menu = 0\npassword = \"pw\"  # <-",
       "password", "cannot be typed"},
      {"MAIN", "[[main_menu]]\ntitle = 3  # <-\nsub_menu = 0", "title",
       "must be a string"},
      {"MAIN", "[[main_menu]]\ntitle = \"\u20ac\"  # <-\nsub_menu = 0", "title",
       "PC screen cannot show"},
      {"SUB", "[[sub_menu]]\nnumber = 256  # <-", "number", "0 to 255"},
      {"SUB", "[[sub_menu]]\nnumber = 0  # <-", "number", "given twice"},
      {"SUB", "[[sub_menu]]  # <-\n[[sub_menu.entry]]\ntitle = \"X\"", "number",
       "is missing"},
      {"SUB", entries27, "sub-menu 7", "at most 26"},
      {"SUB",
       "[[sub_menu.entry]]\ntitle = \"E\"\ndirectory = \"" +
           std::string(31, 'd') + "\"  # <-",
       "directory", "room for 30"},
      {"SUB",
       "[[sub_menu.entry]]\ntitle = \"E\"\ncommand = \"" +
           std::string(31, 'c') + "\"  # <-",
       "command", "room for 30"},
      {"SUB", "[[sub_menu.entry]]\ntitle = \"E\"\ndrive = \"AB\"  # <-",
       "drive", "not one drive letter"},
      {"SUB", "[[sub_menu.entry]]\ntitle = \"E\"\naccess = [-1]  # <-",
       "access", "outside 0 to 119"},
      {"SUB", "[[sub_menu.entry]]\ntitle = \"E\"\npassword = \"[X]\"  # <-",
       "password", "cannot be typed"},
      {"SUB", "[[sub_menu.entry]]\ntitle = \"E\"\ncolour = 1  # <-", "colour",
       "not a known key"},
      {"USER",
       "[[user]]\nname = \"" + std::string(21, 'N') +
           "\"  # <-\naccess_number = 1",
       "name", "longer than the 20"},
      {"USER", "[[user]]\nname = \"Guest\"  # <-\naccess_number = 1", "name",
       "cannot be typed"},
      {"USER", "[[user]]\nname = \"A\\\"B\"  # <-\naccess_number = 1", "name",
       "double quote"},
      {"USER", "[[user]]\nname = \"\"  # <-\naccess_number = 1", "name",
       "is empty"},
      {"USER", "[[user]]\nname = \"B\"\naccess_number = 256  # <-",
       "access_number", "outside 0 to 255"},
      {"USER", "[[user]]  # <-\nname = \"B\"", "access_number", "is missing"},
      {"USER",
       "[[user]]\nname = \"B\"\npassword = \"" + std::string(21, 'P') +
           "\"  # <-\naccess_number = 1",
       "password", "longer than the 20"},
      {"USER", "[[user]]\nname = \"B\"\naccess_number = 221  # <-", "user 2",
       "would hold a double quote"},
      {"OTHER", logo16, "logo", "room for 15"},
      {"OTHER", "[logo]\ntext = '''\n" + std::string(73, '*') + "  # <-\n'''",
       "line 1", "room for 72"},
      {"OTHER", "[[batch_file]]\nname = \"../X.BAT\"  # <-\ntext = \"\"",
       "name", "plain file name"},
      {"OTHER", "[[batch_file]]\nname = \"START1.BAT\"  # <-\ntext = \"\"",
       "name", "plain file name"},
      {"OTHER", "[[batch_file]]\nname = \"talven.set\"  # <-\ntext = \"\"",
       "name", "own files"},
      {"OTHER",
       "[[batch_file]]\nname = \"START001.BAT\"\ntext = \"\"\n"
       "[[batch_file]]\nname = \"start001.bat\"  # <-\ntext = \"\"",
       "name", "given twice"},
      {"OTHER", "[[batch_file]]  # <-\nname = \"START001.BAT\"", "text",
       "is missing"},
      {"OTHER", "[printer]  # <-\nport = 1", "printer", "not a known key"},
      {"OTHER", "oops = = 1  # <-", "", ""},
  };
  auto fill = [](std::string text) {
    for (const char* slot : {"SETTINGS", "MAIN", "SUB", "USER", "OTHER"}) {
      if (text.find(slot) != std::string::npos) {
        text.replace(text.find(slot), std::string(slot).size(), "");
      }
    }
    return text;
  };
  setup::Config config;
  std::vector<setup::Problem> problems, warnings;
  ASSERT_TRUE(setup::ParseConfig(fill(base), "base.toml", &config, &problems,
                                 &warnings))
      << (problems.empty() ? "" : setup::ProblemText(problems[0]));
  for (const auto& c : cases) {
    std::string text = base;
    text.replace(text.find(c.slot), std::string(c.slot).size(), c.text);
    text = fill(text);
    int want_line = 0;
    for (size_t at = 0, line = 1; at < text.size(); ++at) {
      if (text.compare(at, 4, "# <-") == 0) {
        want_line = static_cast<int>(line);
        break;
      }
      if (text[at] == '\n') ++line;
    }
    SCOPED_TRACE(c.text);
    EXPECT_FALSE(
        setup::ParseConfig(text, "case.toml", &config, &problems, &warnings));
    ASSERT_FALSE(problems.empty());
    const setup::Problem& p = problems.front();
    EXPECT_EQ(p.line, want_line) << setup::ProblemText(p);
    EXPECT_NE(p.field.find(c.field), std::string::npos)
        << setup::ProblemText(p);
    EXPECT_NE(p.text.find(c.words), std::string::npos) << setup::ProblemText(p);
  }

  // On the command line the message starts with the file and the line.
  TempDir tmp;
  WriteFile(tmp.File("bad.toml"),
            "[settings]\nsystem_drive = \"C\"\n[[user]]\nname = \"x\"\n"
            "access_number = 300\n");
  const SetupRun run =
      RunSetup({"build", tmp.File("bad.toml"), tmp.File("dir")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(tmp.File("bad.toml") + ":4: user 1 (\"x\"), name: "),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find(tmp.File("bad.toml") +
                         ":5: user 1 (\"x\"), access_number: 300"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(tmp.File("dir")));
}

// A build that fails, for a bad value or for a file it cannot put in
// place, leaves every file as it was and no temporary file behind.
TEST(SetupConfigTest, FailedBuildLeavesTheInstallationAsItWas) {
  platform::script::Reset();
  TempDir tmp;
  ASSERT_EQ(RunSetup({"init", tmp.File("sys")}).status, 0);
  const auto before = FilesOf(tmp.File("sys"));
  const std::string good = ReadFile(tmp.File("sys/TALVEN.TOML"));
  auto changed = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };

  // A bad value late in the file: the new title must not reach TALVEN.SET.
  WriteFile(tmp.File("bad.toml"),
            changed("Talven Demonstration System", "Changed") +
                "\n[[user]]\nname = \"LATE\"\naccess_number = 999\n");
  SetupRun run = RunSetup({"build", tmp.File("bad.toml"), tmp.File("sys")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("nothing was written"), std::string::npos) << run.err;

  // A directory where the last batch file goes: found before anything moves.
  fs::create_directory(tmp.File("sys/START009.BAT"));
  WriteFile(
      tmp.File("blocked.toml"),
      changed("Talven Demonstration System", "Changed") +
          "\n[[batch_file]]\nname = \"START009.BAT\"\ntext = \"date\\n\"\n");
  run = RunSetup({"build", tmp.File("blocked.toml"), tmp.File("sys")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("START009.BAT"), std::string::npos) << run.err;

  EXPECT_TRUE(FilesOf(tmp.File("sys")) == before);
  for (const auto& e : fs::directory_iterator(tmp.File("sys"))) {
    EXPECT_EQ(e.path().filename().string().find(".tmp."), std::string::npos)
        << e.path();
  }
  // The same change without the fault goes through.
  WriteFile(tmp.File("ok.toml"),
            changed("Talven Demonstration System", "Changed"));
  run = RunSetup({"build", tmp.File("ok.toml"), tmp.File("sys")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(ReadFile(tmp.File("sys/TALVEN.SET")), before.at("TALVEN.SET"));
}

TEST(SetupConfigTest, DumpHidesPasswordsAndBuildRefusesThePlaceholder) {
  platform::script::Reset();
  TempDir tmp;
  ASSERT_EQ(RunSetup({"init", tmp.File("sys")}).status, 0);
  const SetupRun hidden = RunSetup({"dump", tmp.File("sys")});
  ASSERT_EQ(hidden.status, 0) << hidden.err;
  EXPECT_NE(hidden.out.find("name = \"ALICE\"\npassword = \"********\""),
            std::string::npos)
      << hidden.out;
  EXPECT_NE(hidden.out.find("name = \"GUEST\"\npassword = \"\""),
            std::string::npos);
  WriteFile(tmp.File("hidden.toml"), hidden.out);
  const SetupRun run =
      RunSetup({"build", tmp.File("hidden.toml"), tmp.File("again")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("placeholder"), std::string::npos) << run.err;

  const SetupRun shown =
      RunSetup({"dump", tmp.File("sys"), "--show-passwords"});
  EXPECT_NE(shown.out.find("name = \"ALICE\"\npassword = \"ALICE\""),
            std::string::npos);
  EXPECT_EQ(RunSetup({"dump", tmp.File("nothing-here")}).status, 1);
  EXPECT_EQ(RunSetup({"dump"}).status, 2);
}

TEST(SetupConfigTest, SystemDirectoryComesFromTheBuildDirectoryWhenLeftOut) {
  platform::script::Reset();
  TempDir tmp;
  WriteFile(tmp.File("c.toml"), "[settings]\nsystem_title = \"X\"\n");
  const SetupRun run =
      RunSetup({"build", tmp.File("c.toml"), "./sys/", "--allow-unusable"});
  ASSERT_EQ(run.status, 0) << run.err;
  setup::Config config;
  std::vector<std::string> notes;
  std::string error;
  ASSERT_TRUE(
      setup::ReadInstallation(tmp.File("sys"), &config, &notes, &error));
  EXPECT_EQ(config.settings.system_directory,
            fs::canonical(tmp.File("sys")).string().substr(1));
  // A directory named in the settings that is not the one built gets a
  // warning.
  WriteFile(tmp.File("d.toml"),
            "[settings]\nsystem_directory = \"elsewhere\"\n");
  const SetupRun other = RunSetup(
      {"build", "--allow-unusable", tmp.File("d.toml"), tmp.File("sys")});
  EXPECT_EQ(other.status, 0);
  EXPECT_NE(other.err.find("the programs will look for them in /elsewhere"),
            std::string::npos)
      << other.err;
}

TEST(SetupConfigTest, WarnsWhenOthersMayReadPasswordsOrChangeTheFiles) {
  platform::script::Reset();
  const mode_t old_mask = ::umask(022);
  TempDir tmp;
  ASSERT_EQ(RunSetup({"init", tmp.File("sys")}).status, 0);
  const std::string config = tmp.File("sys/TALVEN.TOML");
  SetupRun run = RunSetup({"build", config, tmp.File("sys")});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // New files with passwords are not made readable by others.
  EXPECT_EQ(fs::status(tmp.File("sys/TALVEN.USR")).permissions(),
            static_cast<fs::perms>(0640));
  EXPECT_EQ(fs::status(tmp.File("sys/LOGO.TXT")).permissions(),
            static_cast<fs::perms>(0644));

  fs::permissions(config, fs::perms::others_read, fs::perm_options::add);
  fs::permissions(tmp.File("sys/TALVEN.USR"), fs::perms::others_read,
                  fs::perm_options::add);
  fs::permissions(tmp.File("sys/TALVEN.USR"), fs::perms::others_write,
                  fs::perm_options::add);
  fs::permissions(tmp.File("sys/START001.BAT"), fs::perms::others_write,
                  fs::perm_options::add);
  fs::permissions(tmp.File("sys/TALVEN.SYS"), fs::perms::others_write,
                  fs::perm_options::add);
  fs::permissions(tmp.File("sys"), fs::perms::group_write,
                  fs::perm_options::add);
  run = RunSetup({"build", config, tmp.File("sys")});
  EXPECT_EQ(run.status, 0);
  for (const char* words :
       {"TALVEN.TOML can be read by other users, and it holds passwords",
        "TALVEN.USR can be written by other users",
        "START001.BAT can be written by other users, who could run their "
        "commands",
        "TALVEN.SYS can be written by other users, who could keep the usage "
        "records "
        "out of the system log",
        "TALVEN.USR can be read by other users, and it holds passwords",
        "can be written by other users than its owner"}) {
    EXPECT_NE(run.err.find(words), std::string::npos) << words << "\n"
                                                      << run.err;
  }
  // A replaced file keeps the mode it had.
  EXPECT_NE(fs::status(tmp.File("sys/TALVEN.USR")).permissions() &
                fs::perms::others_write,
            fs::perms::none);
  ::umask(old_mask);
}

TEST(SetupConfigTest, CsvDatesInIsoForm) {
  const struct {
    const char* date;
    const char* iso;
  } dates[] = {{"12-31-99", "1999-12-31"}, {"01-02-00", "2000-01-02"},
               {"07-04-69", "2069-07-04"}, {"07-04-70", "1970-07-04"},
               {"7-4-2026", "7-4-2026"},   {"", ""}};
  for (const auto& d : dates)
    EXPECT_EQ(setup::IsoDate(d.date), d.iso) << d.date;
}

TEST(SetupConfigTest, CsvMinutesOfStartAndStop) {
  const struct {
    const char* start;
    const char* stop;
    const char* minutes;
  } spans[] = {
      {"10:00:00", "10:01:30", "1.50"}, {"23:59:00", "00:01:00", "2.00"},
      {"08:00:00", "08:00:00", "0.00"}, {"08:00:01", "09:00:00", "59.98"},
      {"8:00:00", "09:00:00", ""},      {"08:00:00", "24:00:00", ""}};
  for (const auto& s : spans) {
    EXPECT_EQ(setup::ElapsedMinutes(s.start, s.stop), s.minutes) << s.start;
  }
}

TEST(SetupConfigTest, UsageLogAsCsv) {
  platform::script::Reset();
  TempDir tmp;
  std::string log =
      shared::EncodeLogRecord({"", "TALVEN", "12-01-26", " 6", ""});
  log += std::string(76, '\0');
  log += shared::EncodeLogRecord(
      {"ALICE", "Calendar", "12-05-26", "10:00:00", "10:02:30"});
  log += shared::EncodeLogRecord(
      {"BOB", "Files, \"Old\" Ones", "12-31-99", "23:59:00", "00:01:00"});
  log +=
      shared::EncodeLogRecord({" LEAD", "Caf\x82", "01-01-00", "09:00:00", ""});
  log +=
      shared::EncodeLogRecord({"*", "DOS", "xx-yy-zz", "09:00:00", "09:00:00"});
  log += "a part record";
  WriteFile(tmp.File("TALVEN.LOG"), log);
  const SetupRun run = RunSetup({"log", tmp.path(), "--csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(
      run.out,
      "user,application,date,start,stop,minutes\n"
      "ALICE,Calendar,2026-12-05,10:00:00,10:02:30,2.50\n"
      "BOB,\"Files, \"\"Old\"\" Ones\",1999-12-31,23:59:00,00:01:00,2.00\n"
      "\" LEAD\",Caf\xC3\xA9,2000-01-01,09:00:00,,\n"
      "*,DOS,xx-yy-zz,09:00:00,09:00:00,0.00\n");
  EXPECT_EQ(RunSetup({"log", tmp.path()}).status, 2);
  EXPECT_EQ(RunSetup({"log", tmp.File("none"), "--csv"}).status, 1);
}

}  // namespace

namespace round_trip {

using Setter = void (*)(setup::Config&, const std::string&);

struct TextField {
  const char* name;
  Setter set;
};

// Every text field of every file, set to the value given; names and
// passwords as stored bytes, as they come from an installation's files.
const TextField kTextFields[] = {
    {"system_title", [](setup::Config& c,
                        const std::string& v) { c.settings.system_title = v; }},
    {"system_directory",
     [](setup::Config& c, const std::string& v) {
       c.settings.system_directory = "srv/" + v;
     }},
    {"setup_password",
     [](setup::Config& c, const std::string& v) {
       c.settings.setup_password = v;
       c.settings_lines.as_stored.insert("setup_password");
     }},
    {"dos_password",
     [](setup::Config& c, const std::string& v) {
       c.settings.dos_password = v;
       c.settings_lines.as_stored.insert("dos_password");
     }},
    {"dos_exit_command",
     [](setup::Config& c, const std::string& v) {
       c.settings.dos_exit_command = v;
     }},
    {"reserved",
     [](setup::Config& c, const std::string& v) { c.settings.reserved = v; }},
    {"main title",
     [](setup::Config& c, const std::string& v) { c.main_menu[0].title = v; }},
    {"main password",
     [](setup::Config& c, const std::string& v) {
       c.main_menu[1].password = v;
       c.main_menu[1].lines.as_stored.insert("password");
     }},
    {"sub title",
     [](setup::Config& c, const std::string& v) {
       c.sub_menus.begin()->second[0].title = v;
     }},
    {"sub password",
     [](setup::Config& c, const std::string& v) {
       auto& e = c.sub_menus.begin()->second[1];
       e.password = v;
       e.lines.as_stored.insert("password");
     }},
    {"sub directory",
     [](setup::Config& c, const std::string& v) {
       c.sub_menus.begin()->second[0].directory = v;
     }},
    {"sub command",
     [](setup::Config& c, const std::string& v) {
       c.sub_menus.begin()->second[0].command = v;
     }},
    {"user name",
     [](setup::Config& c, const std::string& v) {
       c.users[0].name = v;
       c.users[0].lines.as_stored.insert("name");
     }},
    {"user password",
     [](setup::Config& c, const std::string& v) {
       c.users[1].password = v;
       c.users[1].lines.as_stored.insert("password");
     }},
    {"logo line",
     [](setup::Config& c, const std::string& v) { c.logo[0] = v; }},
};

// The installation's files of config, or the first problem.
std::string Encode(const setup::Config& config,
                   std::vector<setup::OutputFile>* files) {
  std::vector<setup::Problem> problems;
  if (setup::EncodeInstallation(config, files, &problems)) return "";
  return setup::ProblemText(problems.front());
}

// The first raw control character of a dump (C0 but the line end, DEL, C1).
std::string RawControl(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    const bool c1 = b == 0xC2 && i + 1 < text.size() &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if ((b < 0x20 && b != '\n') || b == 0x7F || c1) {
      return "byte " + std::to_string(b) + " at " + std::to_string(i);
    }
  }
  return "";
}

// The files of config written, read back, dumped, parsed and encoded again:
// empty when every file has the same bytes, else what differs.
std::string RoundTrip(const std::vector<setup::OutputFile>& files) {
  TempDir dir;
  for (const setup::OutputFile& f : files) WriteFile(dir.File(f.name), f.bytes);
  setup::Config back;
  std::vector<std::string> notes;
  std::string error;
  if (!setup::ReadInstallation(dir.path(), &back, &notes, &error)) return error;
  const std::string dump = setup::WriteConfig(back, true, {});
  if (const std::string raw = RawControl(dump); !raw.empty()) {
    return "raw control character in the dump: " + raw;
  }
  setup::Config again;
  std::vector<setup::Problem> problems, warnings;
  if (!setup::ParseConfig(dump, "dump.toml", &again, &problems, &warnings)) {
    return "the dump does not build: " + setup::ProblemText(problems.front());
  }
  std::vector<setup::OutputFile> rebuilt;
  if (const std::string why = Encode(again, &rebuilt); !why.empty()) {
    return "the dump does not encode: " + why;
  }
  std::map<std::string, std::string> by_name;
  for (const setup::OutputFile& f : rebuilt) by_name[f.name] = f.bytes;
  for (const setup::OutputFile& f : files) {
    if (by_name[f.name] != f.bytes) return f.name + " differs";
  }
  return "";
}

}  // namespace round_trip

// Every byte value 0-255 in every text field: what build takes, dump gives
// back so that build writes the very same bytes, and the dump holds no raw
// control character. What build refuses is refused by name.
TEST(SetupConfigTest, EveryByteOfEveryTextFieldRoundTrips) {
  platform::script::Reset();
  const setup::Config base = setup::DemoConfig("srv/talven");
  std::vector<std::string> refused;
  for (int b = 0; b <= 255; ++b) {
    const std::string value = std::string("A") + static_cast<char>(b) + "Z";
    // All fields at once first; where that is refused, one field at a time.
    setup::Config all = base;
    for (const auto& f : round_trip::kTextFields) f.set(all, value);
    std::vector<setup::OutputFile> files;
    if (round_trip::Encode(all, &files).empty()) {
      EXPECT_EQ(round_trip::RoundTrip(files), "") << "byte " << b;
      continue;
    }
    for (const auto& f : round_trip::kTextFields) {
      setup::Config one = base;
      f.set(one, value);
      const std::string why = round_trip::Encode(one, &files);
      if (!why.empty()) {
        refused.push_back(std::string(f.name) + " " + std::to_string(b));
        continue;
      }
      EXPECT_EQ(round_trip::RoundTrip(files), "") << f.name << ", byte " << b;
    }
  }
  std::string all_refused;
  for (const std::string& r : refused) all_refused += r + "; ";
  // A line end or a double quote cannot stand in a user file's name, nor a
  // password whose stored form would hold a quote; a backslash separates the
  // system directory's components.
  EXPECT_EQ(all_refused,
            "user name 10; user name 13; user name 34; system_directory 92; "
            "user password 136; ");
}

// A configuration that nobody could use is refused with the file and line,
// unless the flag says that is meant: an empty file, one cut off before its
// menus or users, sign-on security without users.
// Characters beyond ASCII where TOML wants a blank or a key (an accented
// letter, a Greek one, an ideographic comma) are a syntax error on their
// line, like any other stray character.
TEST(SetupConfigTest, StrayCharactersBeyondAsciiAreSyntaxErrors) {
  const char* const kTexts[] = {
      "\xC3\xA9",                                         // U+00E9 alone
      "\xCF\x8D\x10u",                                    // U+03CD
      "[settings]\nsystem_title = \"x\" \xE3\x80\x81\n",  // U+3001
      "[settings]\n\xEF\xBC\x81 = 1\n",                   // U+FF01
  };
  for (const char* text : kTexts) {
    setup::Config config;
    std::vector<setup::Problem> problems, warnings;
    EXPECT_FALSE(
        setup::ParseConfig(text, "stray.toml", &config, &problems, &warnings))
        << text;
    ASSERT_EQ(problems.size(), 1u) << text;
    EXPECT_GE(problems[0].line, 1) << text;
  }
}

TEST(SetupConfigTest, UnusableConfigurationIsRefusedUnlessMeant) {
  platform::script::Reset();
  TempDir tmp;
  const std::string example =
      setup::ExampleConfigFor(tmp.SystemDirectory() + "/x");
  const std::string users_cut = example.substr(0, example.find("[[user]]"));
  const struct {
    std::string name;
    std::string text;
    std::vector<std::string> words;  // in the messages, in order
  } cases[] = {
      {"empty",
       "",
       {"empty.toml:1: nobody can sign on",
        "empty.toml:1: there is no [[main_menu]]"}},
      {"settings-only",
       "[settings]\nsign_on_security = 1\nlogging = 1\n",
       {"settings-only.toml:2: nobody can sign on",
        "settings-only.toml:3: there is no [[main_menu]]"}},
      {"cut",
       example.substr(0, example.find("[[main_menu]]")),
       {"cut.toml:", ": nobody can sign on", ": there is no [[main_menu]]"}},
      {"no-users", users_cut, {"no-users.toml:", ": nobody can sign on"}},
  };
  for (const auto& c : cases) {
    WriteFile(tmp.File(c.name + ".toml"), c.text);
    const SetupRun run =
        RunSetup({"build", tmp.File(c.name + ".toml"), tmp.File(c.name)});
    EXPECT_EQ(run.status, 1) << c.name;
    size_t at = 0;
    for (const std::string& w : c.words) {
      at = run.err.find(w, at);
      EXPECT_NE(at, std::string::npos) << c.name << ": " << w << "\n"
                                       << run.err;
      if (at == std::string::npos) break;
    }
    EXPECT_FALSE(fs::exists(tmp.File(c.name + "/TALVEN.SET"))) << c.name;
    const SetupRun meant = RunSetup({"build", tmp.File(c.name + ".toml"),
                                     tmp.File(c.name), "--allow-unusable"});
    EXPECT_EQ(meant.status, 0) << c.name << ": " << meant.err;
  }
  // Sign-on security off lets any name in: no users are needed then.
  WriteFile(tmp.File("open.toml"), users_cut + "\n");
  std::string open = ReadFile(tmp.File("open.toml"));
  open.replace(open.find("sign_on_security = 1"), 20, "sign_on_security = 0");
  WriteFile(tmp.File("open.toml"), open);
  const SetupRun run =
      RunSetup({"build", tmp.File("open.toml"), tmp.File("open")});
  EXPECT_EQ(run.status, 0) << run.err;
}

// Texts written as the list of their stored bytes are taken as they are:
// a command in the PC's character set, an untypeable password; a list
// holding anything but byte values is refused.
TEST(SetupConfigTest, TextsAsStoredBytes) {
  platform::script::Reset();
  TempDir tmp;
  std::string text = setup::ExampleConfigFor(tmp.SystemDirectory() + "/x");
  const size_t command = text.find("command = ");
  ASSERT_NE(command, std::string::npos);
  text.replace(command, text.find('\n', command) - command,
               "command = [101, 99, 104, 111, 32, 130, 1]");
  WriteFile(tmp.File("bytes.toml"), text);
  SetupRun run = RunSetup({"build", tmp.File("bytes.toml"), tmp.File("x")});
  ASSERT_EQ(run.status, 0) << run.err;
  const SetupRun dump = RunSetup({"dump", tmp.File("x")});
  EXPECT_NE(
      dump.out.find("command = [101, 99, 104, 111, 32, 130, 1]  # not UTF-8"),
      std::string::npos)
      << dump.out;
  text.replace(text.find("[101, 99"), 4, "[256");
  WriteFile(tmp.File("bad.toml"), text);
  run = RunSetup({"build", tmp.File("bad.toml"), tmp.File("y")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("byte values are whole numbers from 0 to 255"),
            std::string::npos)
      << run.err;
}
