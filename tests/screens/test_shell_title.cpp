// The process title of the scripted shell: what it does at each step, the
// user only once signed on, and never what was typed at a prompt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/shell_title.h"
#include "tests/screens/shell_fixture.h"

namespace shell_test {
namespace {

class ShellTitle : public ShellTest {};

shared::ShellActivity Parsed(const std::string& title) {
  shared::ShellActivity a;
  EXPECT_TRUE(shared::ParseShellTitle(title, &a)) << title;
  return a;
}

TEST_F(ShellTitle, SaysWhatTheShellDoes) {
  Write(dir, inst);
  // At the password prompt the title still says sign-on, without a name.
  TypeLine("ALICE");
  Type("SEC");
  shell_test::Run run = shell_test::RunShell();
  shared::ShellActivity a = Parsed(script::ProcessTitle());
  EXPECT_EQ(a.doing, "sign-on");
  EXPECT_EQ(a.user, "");
  EXPECT_EQ(a.system_directory, dir.path());
  EXPECT_EQ(script::ProcessTitle().find("SEC"), std::string::npos);

  script::Reset();
  UseSeat(dir);
  std::vector<std::string> while_running;
  script::SetCommandHook([&](const std::string&, const std::string&) {
    while_running.push_back(script::ProcessTitle());
  });
  SignOnAlice();
  TypeLine("");  // Office
  TypeLine("");  // Editor
  run = shell_test::RunShell();
  ASSERT_EQ(while_running.size(), 1u);
  a = Parsed(while_running[0]);
  EXPECT_EQ(a.doing, "run");
  EXPECT_EQ(a.user, "ALICE");
  EXPECT_EQ(a.application, "Editor");
  EXPECT_EQ(a.since, "2026-12-05T10:00:00");
  EXPECT_EQ(script::ProcessTitle().find("SECRET"), std::string::npos);
  a = Parsed(script::ProcessTitle());
  EXPECT_EQ(a.doing, "menu");
  EXPECT_EQ(a.user, "ALICE");
  EXPECT_EQ(a.application, "");
}

TEST(ShellTitleText, RoundTripWithQuotedValues) {
  const shared::ShellActivity cases[] = {
      {"run", "ALICE", "Word Proc", "2027-01-05T09:12:00", "/srv/talven"},
      {"sign-on", "", "", "2027-01-05T09:12:00", "/srv/my talven"},
      {"setup", "J\xC3\x9CRGEN", "", "2027-01-05T09:12:00", "/srv/t"},
      {"run", "BOB", "say \"hi\" = x", "2027-01-05T09:12:00", "/srv/t"},
  };
  for (const auto& c : cases) {
    const std::string title = shared::ShellTitle(c);
    EXPECT_EQ(title.rfind("talven: doing=", 0), 0u) << title;
    EXPECT_EQ(title.find('\0'), std::string::npos);
    EXPECT_EQ(Parsed(title), c) << title;
  }
  EXPECT_EQ(shared::ShellTitle(cases[0]),
            "talven: doing=run user=ALICE app=\"Word Proc\" "
            "since=2027-01-05T09:12:00 sysdir=/srv/talven");
  shared::ShellActivity a;
  for (const char* other :
       {"talven", "-talven", "talven: doing=run user=ALICE app=\"Word",
        "talven: doing=menu user=ALICE", "bash: doing=menu since=x sysdir=/"}) {
    EXPECT_FALSE(shared::ParseShellTitle(other, &a)) << other;
  }
}

}  // namespace
}  // namespace shell_test
