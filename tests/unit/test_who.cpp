// talven-setup who: the table and the JSON of the running shells, and a
// DIR that is not a directory.
#include <gtest/gtest.h>

#include <sstream>

#include "setup/who.h"
#include "shared/shell_title.h"

namespace {

TEST(WhoTest, TableAndJson) {
  setup::ShellSeat run;
  run.pid = 4242;
  run.account = "alice";
  run.terminal = "pts/3";
  run.user = "J\xC3\x9CRGEN";  // one character wider in bytes than on screen
  run.doing = "run";
  run.application = "Word \"Proc\"";
  run.since = "2027-01-05T09:12:07";
  run.idle_seconds = 3725;
  run.directory = "/srv/talven";
  setup::ShellSeat sign_on;
  sign_on.account = "bob";
  sign_on.doing = "sign-on";
  sign_on.since = "2027-01-05T08:00:00";
  sign_on.directory = "/srv/talven";
  EXPECT_EQ(setup::WhoTable({run, sign_on}, false),
            "ACCOUNT  TERMINAL  SINCE             IDLE     USER    DOING\n"
            "alice    pts/3     2027-01-05 09:12  1:02:05  J\xC3\x9CRGEN  "
            "running Word \"Proc\"\n"
            "bob      ?         2027-01-05 08:00  ?        -       at the "
            "sign-on screen\n");
  EXPECT_NE(setup::WhoTable({run}, true)
                .find("DOING                "
                      "DIRECTORY\n"),
            std::string::npos);
  EXPECT_EQ(setup::WhoJson({}), "[]\n");
  EXPECT_EQ(
      setup::WhoJson({run, sign_on}),
      "[\n"
      "  {\"account\": \"alice\", \"terminal\": \"pts/3\", \"pid\": 4242, "
      "\"user\": \"J\xC3\x9CRGEN\", \"doing\": \"run\", \"application\": "
      "\"Word \\\"Proc\\\"\", \"since\": \"2027-01-05T09:12:07\", "
      "\"idle_seconds\": 3725, \"directory\": \"/srv/talven\"},\n"
      "  {\"account\": \"bob\", \"terminal\": null, \"pid\": null, \"user\": "
      "null, \"doing\": \"sign-on\", \"application\": null, \"since\": "
      "\"2027-01-05T08:00:00\", \"idle_seconds\": null, \"directory\": "
      "\"/srv/talven\"}\n"
      "]\n");
}

// Any process may carry a title that looks like a shell's: what who prints
// of it never reaches the reader's terminal as a control sequence.
TEST(WhoTest, ControlCharactersOfATitleArePrintedAsQuestionMarks) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"ALICE", "ALICE"},
      {"\x1b]2;owned\x07", "?]2;owned?"},
      {"a\x9b"
       "31m",
       "a?31m"},  // a lone C1 byte
      {"a\xc2\x9b"
       "31m",
       "a?31m"},  // C1 in UTF-8
      {"tab\there\x7f", "tab?here?"},
      {"J\xC3\x9CRGEN \xe2\x96\x88", "J\xC3\x9CRGEN \xe2\x96\x88"},
      {"cut \xe2\x96", "cut ??"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(setup::PrintableText(c.text), c.shown) << c.text;
  }
  shared::ShellActivity a;
  ASSERT_TRUE(shared::ParseShellTitle(
      "talven: doing=menu user=\"\\x1B[2J\" since=x sysdir=/srv/t", &a));
  setup::ShellSeat seat;
  seat.user = a.user;
  seat.doing = a.doing;
  EXPECT_NE(setup::WhoTable({seat}, false).find("?[2J  at the menu"),
            std::string::npos);
  EXPECT_NE(setup::WhoJson({seat}).find("\"user\": \"\\u001b[2J\""),
            std::string::npos);
}

TEST(WhoTest, RefusesWhatIsNotADirectory) {
  std::ostringstream out, err;
  setup::CommandLine line;
  line.operands = {"/nonexistent/talven"};
  EXPECT_EQ(setup::RunWho(line, out, err), 1);
  EXPECT_NE(err.str().find("/nonexistent/talven is not a directory"),
            std::string::npos);
  EXPECT_EQ(out.str(), "");
}

}  // namespace
