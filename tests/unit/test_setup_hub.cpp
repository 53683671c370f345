// The setup hub on the scripted platform: its screen, the chains to the
// menu shell and the report program with the block it received, the rebuild
// from TALVEN.TOML, and the setup password when it is started at the prompt.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "platform/platform.h"
#include "platform/script.h"
#include "platform/script_exec.h"
#include "setup/commands.h"
#include "setup/hub.h"
#include "shared/hand_over.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using platform::script::RowText;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// How one run of the hub ended.
struct HubEnd {
  int status = -1;  // RunHub's result, or the status of the end
  std::string how;  // "chain PATH", "waiting" or "returned"
  std::string err;
};

struct SetupHubTest : ::testing::Test {
  TempDir tmp;
  std::string sys, bin;

  void SetUp() override {
    platform::script::Reset();
    platform::script::ResetPathChain();
    std::ostringstream out, err;
    ASSERT_EQ(setup::SetupMain({"init", tmp.File("sys")}, out, err), 0)
        << err.str();
    sys = fs::canonical(tmp.File("sys")).string();
    bin = tmp.File("bin");
    fs::create_directory(bin);
    for (const char* program : {"talven", "ruvak"}) {
      WriteFile(bin + "/" + program, "#!/bin/sh\n");
      fs::permissions(bin + "/" + program, fs::perms::owner_all);
    }
    ASSERT_TRUE(platform::ChangeDir(sys));
  }

  shared::HandOver Block() const {
    shared::HandOver b;
    b.launch_drive = "C";
    b.launch_directory = "somewhere";
    b.launch_command = "ls";
    b.system_drive = "C";
    b.system_directory = sys.substr(1);
    b.user.user_name = "ALICE";
    b.user.password = "ALICE";
    b.user.access_number = 2;
    b.user.pending_access_number = 0;
    return b;
  }

  HubEnd Run(const shared::HandOver& block, setup::HubStart start,
             const std::string& keys) {
    for (char c : keys) {
      if (c == '^') {
        platform::script::PushChar(27);
      } else if (c == '\n') {
        platform::script::PushChar(13);
      } else if (c == 'v') {
        platform::script::PushExtended(platform::scan::kDown);
      } else {
        platform::script::PushChar(c);
      }
    }
    HubEnd end;
    std::ostringstream err;
    try {
      end.status = setup::RunHub(block, start, bin, err);
      end.how = "returned";
    } catch (const platform::script::ProgramEnd& e) {
      end.status = e.status;
      end.how = e.message;
    } catch (const platform::script::ScriptEnd&) {
      end.how = "waiting";
    }
    end.err = err.str();
    return end;
  }

  bool Shows(const std::string& words) const {
    return platform::script::ScreenText().find(words) != std::string::npos;
  }
};

TEST_F(SetupHubTest, ScreenInTheReportProgramsStyle) {
  const HubEnd end = Run(Block(), setup::HubStart::kHandedOver, "");
  EXPECT_EQ(end.how, "waiting");
  EXPECT_EQ(RowText(1).substr(0, 3), "╔");
  EXPECT_NE(RowText(3).find("S E T U P"), std::string::npos);
  EXPECT_NE(RowText(7).find("System directory " + sys), std::string::npos);
  // Column 27: the frame has no sides on these rows.
  EXPECT_EQ(RowText(10).find("A) Return to the Menu Shell"), 26u);
  EXPECT_EQ(RowText(12).find("B) Usage Report"), 26u);
  EXPECT_EQ(RowText(14).find("C) Rebuild from TALVEN.TOML"), 26u);
  EXPECT_NE(RowText(24).find("[ESC] - RETURN TO THE MENU SHELL"),
            std::string::npos);
  // The bar, in the bar colours of the settings (15 on 3), on item A.
  const platform::Grid& g = platform::script::Shown();
  EXPECT_EQ(g.cells[9][28].attr, 0x3F);
  EXPECT_EQ(g.cells[9][27].attr, 0x17);
  EXPECT_EQ(g.cells[11][28].attr, 0x17);
  // The terminal's cursor rests on the selected item's first letter, and
  // follows the bar.
  EXPECT_EQ(g.focus_row, 10);
  EXPECT_EQ(g.focus_col, 30);
  Run(Block(), setup::HubStart::kHandedOver, "v");
  EXPECT_EQ(platform::script::Shown().focus_row, 12);
  EXPECT_EQ(platform::script::Shown().focus_col, 30);
}

TEST_F(SetupHubTest, ChainsWithTheBlockItReceived) {
  const struct {
    const char* keys;
    const char* program;
  } cases[] = {{"A", "talven"}, {"a", "talven"},  {"^", "talven"},
               {"B", "ruvak"},  {"v\n", "ruvak"}, {"vvv\n", "talven"}};
  for (const auto& c : cases) {
    platform::script::Reset();
    // Started elsewhere, the hub finds the settings by the block.
    ASSERT_TRUE(platform::ChangeDir("/"));
    const shared::HandOver block = Block();
    const HubEnd end = Run(block, setup::HubStart::kHandedOver, c.keys);
    EXPECT_EQ(end.how, std::string("chain ") + bin + "/" + c.program) << c.keys;
    EXPECT_EQ(platform::script::PathChainedBlock(),
              shared::EncodeHandOver(block))
        << c.keys;
    EXPECT_EQ(platform::CurrentDir(), sys);
  }
}

TEST_F(SetupHubTest, StartedWithoutArgumentsTakesTheBlock) {
  platform::script::SetHandOverBytes(shared::EncodeHandOver(Block()));
  std::ostringstream out, err;
  EXPECT_THROW(setup::SetupMain({}, out, err), platform::script::ScriptEnd);
  EXPECT_TRUE(Shows("S E T U P"));
}

// At the prompt in a system directory without a setup password: the hub.
TEST_F(SetupHubTest, StartedWithoutArgumentsInTheSystemDirectoryShowsTheHub) {
  std::ostringstream out, err;
  EXPECT_THROW(setup::SetupMain({}, out, err), platform::script::ScriptEnd);
  EXPECT_TRUE(Shows("S E T U P"));
}

// Elsewhere: the usage.
TEST_F(SetupHubTest, StartedWithoutArgumentsElsewhereGivesTheUsage) {
  std::ostringstream out, err;
  ASSERT_TRUE(platform::ChangeDir(tmp.path()));
  EXPECT_EQ(setup::SetupMain({}, out, err), 2);
  EXPECT_NE(err.str().find("no TALVEN.SET here"), std::string::npos);
}

TEST_F(SetupHubTest, MissingProgramIsShownAndTheHubStays) {
  fs::remove(bin + "/ruvak");
  const HubEnd end = Run(Block(), setup::HubStart::kHandedOver, "BX");
  EXPECT_EQ(end.how, "waiting");
  EXPECT_NE(RowText(17).find("Cannot start ruvak: " + bin + "/ruvak"),
            std::string::npos)
      << RowText(17);
  // The error tone of the settings (220 Hz) for the missing program and X.
  int tones = 0;
  for (const std::string& r : platform::script::Record())
    tones += r == "tone 220 55";
  EXPECT_EQ(tones, 2);
}

TEST_F(SetupHubTest, RebuildShowsItsResult) {
  const std::string config = ReadFile(sys + "/TALVEN.TOML");
  const std::string set = ReadFile(sys + "/TALVEN.SET");

  // A fault: nothing changes and the message names the line.
  std::string bad = config;
  bad.replace(bad.find("access_number = 3"), 17, "access_number = 300");
  WriteFile(sys + "/TALVEN.TOML", bad);
  HubEnd end = Run(Block(), setup::HubStart::kHandedOver, "C");
  EXPECT_EQ(end.how, "waiting");
  EXPECT_NE(RowText(17).find("Not rebuilt; the installation is as it was."),
            std::string::npos)
      << RowText(17);
  EXPECT_TRUE(Shows("TALVEN.TOML:")) << platform::script::ScreenText();
  EXPECT_TRUE(Shows("access_number: 300 is outside 0 to 255"));
  EXPECT_EQ(ReadFile(sys + "/TALVEN.SET"), set);

  // A good change: rebuilt, and the hub drawn in the new colours.
  std::string good = config;
  good.replace(good.find("bar_background = 3"), 18, "bar_background = 4");
  WriteFile(sys + "/TALVEN.TOML", good);
  end = Run(Block(), setup::HubStart::kHandedOver, "C");
  EXPECT_NE(RowText(17).find("Rebuilt from TALVEN.TOML:"), std::string::npos)
      << RowText(17);
  EXPECT_NE(ReadFile(sys + "/TALVEN.SET"), set);
  EXPECT_EQ(platform::script::Shown().cells[13][28].attr, 0x4F);

  // No configuration file at all.
  fs::remove(sys + "/TALVEN.TOML");
  end = Run(Block(), setup::HubStart::kHandedOver, "C");
  EXPECT_NE(RowText(17).find("There is no TALVEN.TOML"), std::string::npos);
}

TEST_F(SetupHubTest, AtThePromptTheSetupPasswordIsAsked) {
  std::string config = ReadFile(sys + "/TALVEN.TOML");
  config.replace(config.find("setup_password = \"\""), 19,
                 "setup_password = \"OPEN SESAME\"");
  WriteFile(sys + "/TALVEN.TOML", config);
  ASSERT_TRUE(setup::BuildFromFile(sys + "/TALVEN.TOML", sys).ok);

  HubEnd end = Run({}, setup::HubStart::kFromPrompt, "wrong\n");
  EXPECT_EQ(end.how, "waiting");
  EXPECT_TRUE(Shows("SETUP PASSWORD: "));
  EXPECT_TRUE(Shows("INVALID PASSWORD"));
  EXPECT_FALSE(Shows("Usage Report"));

  // Typed in small letters, the password is taken in capitals; the report
  // program gets the name SETUP, the shell asks who is there.
  end = Run({}, setup::HubStart::kFromPrompt, "wrong\nopen sesame\nB");
  EXPECT_EQ(end.how, "chain " + bin + "/ruvak");
  auto block = shared::DecodeHandOver(platform::script::PathChainedBlock());
  ASSERT_TRUE(block);
  EXPECT_EQ(block->user.user_name, "SETUP");
  const shared::HandOver to_ruvak = *block;
  EXPECT_EQ(block->system_directory, sys.substr(1));
  end = Run({}, setup::HubStart::kFromPrompt, "OPEN SESAME\nA");
  EXPECT_EQ(end.how, "chain " + bin + "/talven");
  block = shared::DecodeHandOver(platform::script::PathChainedBlock());
  ASSERT_TRUE(block);
  EXPECT_EQ(block->user.user_name, "");

  // Back from the report program with that name, the hub starts the shell
  // for nobody; a real user of that name keeps his password and rights.
  shared::HandOver back = to_ruvak;
  end = Run(back, setup::HubStart::kHandedOver, "A");
  block = shared::DecodeHandOver(platform::script::PathChainedBlock());
  ASSERT_TRUE(block);
  EXPECT_EQ(block->user, shared::SignedOnUser{});
  back.user.password = "PW";
  end = Run(back, setup::HubStart::kHandedOver, "A");
  block = shared::DecodeHandOver(platform::script::PathChainedBlock());
  ASSERT_TRUE(block);
  EXPECT_EQ(block->user, back.user);

  // Three wrong passwords (the attempts of the settings), or [ESC]: no hub.
  for (const char* keys : {"A\nB\nC\n", "OPEN^"}) {
    platform::script::ResetPathChain();
    end = Run({}, setup::HubStart::kFromPrompt, keys);
    EXPECT_EQ(end.how, "returned") << keys;
    EXPECT_EQ(end.status, 1);
    EXPECT_NE(end.err.find("setup password"), std::string::npos);
    EXPECT_EQ(platform::script::LastPathChain(), "");
  }
}

}  // namespace
