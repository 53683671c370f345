// The scrambler, the settings file layout and the tones made from settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/script.h"
#include "shared/hand_over.h"
#include "shared/settings.h"
#include "tests/support/test_support.h"

namespace {

using shared::KeyStream;

// Scrambles the plain 229 characters of a settings file as the file format
// has it: character k (from 1) with key letter ((k - 1) mod 14) + 1.
std::string ScrambleByFormula(const std::string& plain) {
  // The key has 15 letters but the index runs modulo 14, so the last one is not used. Using the
  // key's own length here would put each byte from the fifteenth on out of step.
  const std::string key = "QUADRIVENTOLSKA";
  std::string out = plain;
  for (size_t k = 0; k < out.size(); ++k) {
    const auto letter = static_cast<uint8_t>(key[k % 14]);
    // Subtracting from 255 inverts the XOR, and doing the same again with the same letter gives
    // the first byte back. "A" (0x41) with "Q" (0x51) gives 0x10, stored as 255 - 16 = 0xEF. The
    // casts to uint8_t keep bytes above 127 from becoming negative.
    out[k] = static_cast<char>(255 - (letter ^ static_cast<uint8_t>(out[k])));
  }
  return out;
}

// Pads with blanks on the right, but resize also cuts text longer than width, so an oversized
// argument would be shortened without a failure.
std::string Pad(const std::string& text, size_t width) {
  std::string out = text;
  out.resize(width, ' ');
  return out;
}

// The plain characters of a whole settings file, field by field.
std::string PlainSettings(const std::string& title, const std::string& drive,
                          const std::string& dir,
                          const std::string& attempts = "3   ",
                          const std::string& click_freq = "0440",
                          const std::string& delay = "01:30") {
  // The order and widths here are the file format. Counted from 0, the drive is at 50, the
  // directory at 51, the switches at 191, the colours at 194, the delay at 201 and the click
  // frequency at 213. The tests below use some of these offsets as plain numbers, so a changed
  // width means changing them as well.
  std::string p;
  p += Pad(title, 50);
  p += drive;
  p += Pad(dir, 50);
  p += Pad("SETUPPW", 20);
  p += Pad("DOSPW", 20);
  p += Pad("exit", 50);
  p += "1";  // sign-on security
  p += "1";  // logging
  p += "0";  // mouse
  // Colours are stored as raw bytes, not digits, in the order title, text, frame, bar background,
  // bar foreground, background, border. The list of values keeps the final zero byte, which a C
  // string would lose. All seven differ, so two swapped fields would show.
  p += std::string{14, 7, 11, 3, 15, 1, 0};
  p += delay;
  p += attempts;
  p += "1";  // auto-run
  p += "0";  // letter select
  p += "1";  // key click
  p += click_freq;
  p += "1";  // error tone
  p += " 220";
  p += "RESERVD";
  return p;
}

TEST(SettingsTest, KeyLettersOneToFourteenThenOneAgain) {
  // Fifteen zero bytes decode to 255 minus each key letter; the fifteenth
  // byte takes letter 1 ("Q", 255 - 0x51 = 0xAE), never letter 15 ("A").
  KeyStream ks;
  const std::string out = shared::Descramble(ks, std::string(15, '\0'));
  const uint8_t expected[15] = {0xAE, 0xAA, 0xBE, 0xBB, 0xAD, 0xB6, 0xA9, 0xBA,
                                0xB1, 0xAB, 0xB0, 0xB3, 0xAC, 0xB4, 0xAE};
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(static_cast<uint8_t>(out[i]), expected[i]) << "byte " << i + 1;
  }
  EXPECT_EQ(ks.position, 2);
}

TEST(SettingsTest, DescrambleKnownBytesAndInverse) {
  struct Case {
    int position;
    uint8_t stored;
    uint8_t plain;
  } cases[] = {
      {1, 0xEF, 'A'},   // 255 - (0x51 ^ 0xEF)
      {9, 0xF2, 'C'},   // key letter N: 255 - (0x4E ^ 0xF2)
      {14, 0xC0, 't'},  // key letter K: 255 - (0x4B ^ 0xC0)
      {3, 0x00, 0xBE},  // key letter A
  };
  for (const Case& c : cases) {
    KeyStream ks{c.position};
    const std::string plain =
        shared::Descramble(ks, std::string(1, static_cast<char>(c.stored)));
    EXPECT_EQ(static_cast<uint8_t>(plain[0]), c.plain) << "p " << c.position;
    // The first call has moved its stream on, so the way back needs a new stream at the same
    // position. Descramble then serves as its own inverse and must return the stored byte.
    KeyStream again{c.position};
    EXPECT_EQ(static_cast<uint8_t>(shared::Descramble(again, plain)[0]),
              c.stored);
  }
}

TEST(SettingsTest, KeyPositionSkipsAndEmptyText) {
  KeyStream ks{5};
  shared::Descramble(ks, "");
  EXPECT_EQ(ks.position, 5);
  struct Case {
    int from, n, to;
  } cases[] = {{1, 0, 1},   {1, 13, 14}, {1, 14, 1}, {14, 1, 1},
               {1, 27, 14}, {7, 28, 7},  {3, -4, 3}};
  for (const Case& c : cases) {
    KeyStream skip{c.from};
    shared::SkipKeyPositions(skip, c.n);
    EXPECT_EQ(skip.position, c.to) << c.from << " + " << c.n;
    if (c.n >= 0) {
      KeyStream walk{c.from};
      shared::Descramble(walk, std::string(static_cast<size_t>(c.n), 'x'));
      EXPECT_EQ(walk.position, skip.position);
    }
  }
  shared::ResetKeyPosition(ks);
  EXPECT_EQ(ks.position, 1);
}

TEST(SettingsTest, NumberValueTable) {
  struct Case {
    const char* text;
    int16_t value;
  } cases[] = {{"", 0},          {"    ", 0},      {"0440", 440},
               {" 220", 220},    {"3   ", 3},      {"1 2", 12},
               {"-5", -5},       {"+7", 7},        {"- 4", -4},
               {"3x4", 3},       {"x3", 0},        {"-", 0},
               {"32767", 32767}, {"99999", 32767}, {"-99999", -32768}};
  for (const Case& c : cases) {
    EXPECT_EQ(shared::NumberValue(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(SettingsTest, BlankDelaySeconds) {
  struct Case {
    const char* raw;
    int seconds;
  } cases[] = {{"01:30", 90},
               {"00:00", 0},
               {"05:00", 300},
               {"10x05", 605},
               {"     ", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(shared::BlankDelaySeconds(c.raw), c.seconds) << c.raw;
  }
}

TEST(SettingsTest, DecodesEveryFieldAtItsOffset) {
  const std::string plain =
      PlainSettings("Talven Demonstration System", "C", "srv/talven");
  ASSERT_EQ(plain.size(), 229u);
  KeyStream ks;
  const shared::Settings s =
      shared::DecodeSettings(ks, ScrambleByFormula(plain));
  EXPECT_EQ(s.system_title, "Talven Demonstration System");
  EXPECT_EQ(s.system_drive, "C");
  EXPECT_EQ(s.system_directory, "srv/talven");
  EXPECT_EQ(s.setup_password, "SETUPPW");
  EXPECT_EQ(s.dos_password, "DOSPW");
  EXPECT_EQ(s.dos_exit_command, "exit");
  EXPECT_EQ(s.sign_on_security, 1);
  EXPECT_EQ(s.logging, 1);
  EXPECT_EQ(s.mouse, 0);
  EXPECT_EQ(s.colors.title, 14);
  EXPECT_EQ(s.colors.text, 7);
  EXPECT_EQ(s.colors.frame, 11);
  EXPECT_EQ(s.colors.bar_bg, 3);
  EXPECT_EQ(s.colors.bar_fg, 15);
  EXPECT_EQ(s.colors.background, 1);
  EXPECT_EQ(s.colors.border, 0);
  EXPECT_EQ(s.screen_blank_delay, "01:30");
  EXPECT_EQ(s.password_attempts, 3);
  EXPECT_EQ(s.auto_run, 1);
  EXPECT_EQ(s.letter_select, 0);
  EXPECT_EQ(s.key_click, 1);
  EXPECT_EQ(s.key_click_frequency, 440);
  EXPECT_EQ(s.error_tone, 1);
  EXPECT_EQ(s.error_tone_frequency, 220);
  EXPECT_EQ(s.reserved, "RESERVD");
  // The key ran through all 229 characters: (229 mod 14) + 1.
  EXPECT_EQ(ks.position, 229 % 14 + 1);
}

TEST(SettingsTest, DecodeEdgeValues) {
  // A blank directory becomes "."; a blank drive stays one blank; blank
  // numbers give 0; a colour code keeps all eight bits.
  std::string plain = PlainSettings("", " ", "", "    ", "    ", "00:00");
  plain[194] = static_cast<char>(0xFF);
  KeyStream ks;
  const shared::Settings s =
      shared::DecodeSettings(ks, ScrambleByFormula(plain));
  EXPECT_EQ(s.system_title, "");
  EXPECT_EQ(s.system_drive, " ");
  EXPECT_EQ(s.system_directory, ".");
  EXPECT_EQ(s.password_attempts, 0);
  EXPECT_EQ(s.key_click_frequency, 0);
  EXPECT_EQ(s.colors.title, 255);
  EXPECT_EQ(shared::BlankDelaySeconds(s.screen_blank_delay), 0);
  EXPECT_EQ(shared::SystemFile(s, "TALVEN.LOG"), " :\\.\\TALVEN.LOG");
}

// The table is the layout: each field starts where the one before ends, the
// last ends at the file's size, no key is given twice, and each row names
// the member its kind uses.
TEST(SettingsTest, FieldTableCoversTheFileOnce) {
  int next = 0;
  std::vector<std::string> keys;
  for (const shared::SettingField& f : shared::kSettingTable) {
    SCOPED_TRACE(f.key);
    EXPECT_EQ(f.offset, next);
    EXPECT_GT(f.width, 0);
    next = f.offset + f.width;
    EXPECT_EQ(std::count(keys.begin(), keys.end(), f.key), 0);
    keys.emplace_back(f.key);
    switch (f.kind) {
      case shared::SettingKind::kText:
      case shared::SettingKind::kRaw:
        EXPECT_NE(f.text_member, nullptr);
        break;
      case shared::SettingKind::kNumber:
        EXPECT_NE(f.number_member, nullptr);
        break;
      case shared::SettingKind::kCode:
        EXPECT_NE(f.code_member, nullptr);
        EXPECT_EQ(f.width, 1);
        break;
    }
  }
  EXPECT_EQ(next, shared::kSettingsSize);
  EXPECT_STREQ(shared::kSettingTable[shared::kSystemDriveField].key,
               "system_drive");
  EXPECT_STREQ(shared::kSettingTable[shared::kSystemDirectoryField].key,
               "system_directory");
  EXPECT_EQ(shared::kSettingTable[shared::kSystemDirectoryField].offset,
            shared::kSystemDirectoryOffset);
}

TEST(SettingsTest, EncodeKnownBytesAndRoundTrip) {
  const std::string plain =
      PlainSettings("Talven Demonstration System", "C", "srv/talven");
  KeyStream ks;
  const shared::Settings s =
      shared::DecodeSettings(ks, ScrambleByFormula(plain));
  const std::string bytes = shared::EncodeSettings(s);
  ASSERT_EQ(bytes.size(), 229u);
  // Worked by hand: "T" with Q, "t" (14th) with K, "r" (15th) with Q again,
  // the drive "C" at offset 50 with key letter 9, N.
  EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xFA);
  EXPECT_EQ(static_cast<uint8_t>(bytes[13]), 0xC0);
  EXPECT_EQ(static_cast<uint8_t>(bytes[14]), 0xDC);
  EXPECT_EQ(static_cast<uint8_t>(bytes[50]), 0xF2);
  // Numbers are written left-justified: "3   " where the file had "3   ",
  // "440 " where it had "0440"; both read back the same.
  std::string expected = plain;
  expected.replace(213, 4, "440 ");
  expected.replace(218, 4, "220 ");
  EXPECT_EQ(bytes, ScrambleByFormula(expected));
  KeyStream again;
  const shared::Settings back = shared::DecodeSettings(again, bytes);
  EXPECT_EQ(shared::EncodeSettings(back), bytes);
}

TEST(SettingsTest, SettingsProblemsNamesWhatDoesNotFit) {
  shared::Settings s;
  s.system_drive = "C";
  s.system_directory = "srv/talven";
  EXPECT_TRUE(shared::SettingsProblems(s).empty());
  struct Case {
    void (*change)(shared::Settings&);
    const char* words;
  } cases[] = {
      {[](shared::Settings& x) { x.system_directory = std::string(51, 'd'); },
       "system directory"},
      {[](shared::Settings& x) { x.system_drive = "CD"; }, "system drive"},
      {[](shared::Settings& x) { x.password_attempts = 10000; },
       "password attempts"},
      {[](shared::Settings& x) { x.logging = 10; }, "logging switch"},
      {[](shared::Settings& x) { x.colors.frame = 256; }, "frame colour"},
  };
  for (const Case& c : cases) {
    shared::Settings bad = s;
    c.change(bad);
    const std::vector<shared::SettingProblem> problems =
        shared::SettingsProblems(bad);
    ASSERT_EQ(problems.size(), 1u) << c.words;
    EXPECT_EQ(problems[0].name, c.words);
  }
}

TEST(SettingsTest, SettingsProblemsListsEveryFaultInFileOrder) {
  shared::Settings s;
  s.system_drive = "C";
  s.reserved = "12345678";
  s.system_title = std::string(51, 'T');
  s.error_tone = 12;
  const std::vector<shared::SettingProblem> problems =
      shared::SettingsProblems(s);
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[0].field, 0);
  EXPECT_EQ(problems[0].text,
            "is 51 characters long; the file has room for 50");
  EXPECT_EQ(problems[1].name, "error-tone switch");
  EXPECT_EQ(problems[1].text, "12 does not fit in 1 digit");
  EXPECT_EQ(problems[2].field, shared::kSettingFields - 1);
}

TEST(SettingsTest, ReadSettingsFromCurrentDirectory) {
  testing_support::TempDir dir;
  shared::Settings s;
  shared::HandOver block;
  // The stream starts at 9 on purpose. If ReadSettings did not go back to 1 before decoding, the
  // title read below would be garbled.
  KeyStream ks{9};
  std::string error;

  // No path is passed, so the test depends on the temporary directory being the current one while
  // dir lives.
  EXPECT_FALSE(shared::ReadSettings(ks, block, &s, &error));
  EXPECT_NE(error.find("TALVEN.SET"), std::string::npos) << error;

  const std::string bytes =
      ScrambleByFormula(PlainSettings("Title", "D", "opt/menu"));
  // 228 bytes are one short of a full file and must be refused, not decoded as far as they go.
  testing_support::WriteFile(dir.File("TALVEN.SET"), bytes.substr(0, 228));
  // Without clearing, the file name left by the first failure would satisfy the next check.
  error.clear();
  EXPECT_FALSE(shared::ReadSettings(ks, block, &s, &error));
  EXPECT_NE(error.find("TALVEN.SET"), std::string::npos) << error;
  // The short file has to go, or it would still be there under the exact name when the other
  // spelling is looked for.
  std::remove(dir.File("TALVEN.SET").c_str());

  // Found in another spelling, extra bytes ignored, key reset to 1 first.
  testing_support::WriteFile(dir.File("talven.Set"), bytes + "trailing");
  ASSERT_TRUE(shared::ReadSettings(ks, block, &s, &error)) << error;
  EXPECT_EQ(s.system_title, "Title");
  // The hand-over block receives the drive and directory along with the settings.
  EXPECT_EQ(block.system_drive, "D");
  EXPECT_EQ(block.system_directory, "opt/menu");
  EXPECT_EQ(shared::SystemFile(s, "TALVEN.USR"), "D:\\opt/menu\\TALVEN.USR");
}

TEST(SettingsTest, KeyClickAndErrorToneFollowTheirSwitches) {
  struct Case {
    int16_t click, error;
    std::vector<std::string> record;
  } cases[] = {
      {1, 1, {"tone 440 5", "tone 220 55"}},
      {0, 1, {"tone 220 55"}},
      {1, 0, {"tone 440 5"}},
      {2, 2, {}},
  };
  // Only the value 1 switches a tone on; 2 is as silent as 0. The record is emptied for each case,
  // so it holds just the tones of that case, the click before the error tone.
  for (const Case& c : cases) {
    platform::script::Reset();
    shared::Settings s;
    s.key_click = c.click;
    s.key_click_frequency = 440;
    s.error_tone = c.error;
    s.error_tone_frequency = 220;
    shared::KeyClick(s);
    shared::ErrorTone(s);
    EXPECT_EQ(platform::script::Record(), c.record)
        << "click " << c.click << " error " << c.error;
  }
}

}  // namespace
