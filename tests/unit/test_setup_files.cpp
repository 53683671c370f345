// Records of the configuration files: access masks, the main menu file with
// its running key, the sub-menu blocks, the user file and the logo, and the
// atomic writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "shared/setup_files.h"
#include "tests/support/test_support.h"

namespace {

using shared::AccessMask;
using shared::KeyStream;

// Fixed-width fields are padded with blanks, so the expected files below are spelled as text plus
// the blanks that fill the field.
std::string Blanks(size_t n) { return std::string(n, ' '); }

// Takes ints because codes above 127 and expressions such as 255 - (0x41 ^ 2) would be narrowing
// errors in a list of char. Appending one char at a time also keeps zero bytes, which a C string
// literal would end at.
std::string Bytes(std::initializer_list<int> codes) {
  std::string out;
  for (int c : codes) out += static_cast<char>(c);
  return out;
}

// The braces zero the mask first, so every number that isn't listed stays denied.
AccessMask Mask(std::initializer_list<int> numbers) {
  AccessMask m{};
  for (int n : numbers) shared::AllowAccess(m, n);
  return m;
}

TEST(SetupFilesTest, AccessMaskBits) {
  // A mask is 15 bytes with eight numbers each, lowest bit first, so 0 to 119 fit. 120 would fall
  // in a sixteenth byte and -1 before the first; both are passed in to show that they are ignored.
  const AccessMask m = Mask({0, 7, 8, 45, 119, 120, -1});
  // Numbers 0 and 7 share byte 0: 0x01 + 0x80 = 0x81. Number 8 is the lowest bit of the next byte.
  EXPECT_EQ(m[0], 0x81);
  EXPECT_EQ(m[1], 0x01);
  EXPECT_EQ(m[5], 0x20);  // 45 = 8 * 5 + 5
  EXPECT_EQ(m[14], 0x80);
  const struct {
    int n;
    bool allowed;
  } cases[] = {{0, true},    {1, false},  {7, true},   {8, true},
               {45, true},   {44, false}, {119, true}, {120, false},
               {255, false}, {-1, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(shared::AccessAllowed(m, c.n), c.allowed) << c.n;
  }
  // With every bit set, a refusal of 120 can only come from the range check, not from a clear bit.
  AccessMask all;
  all.fill(0xFF);
  EXPECT_FALSE(shared::AccessAllowed(all, 120));
}

// Three main entries written from key position 1; the bytes worked by hand:
// sub-menu byte 1 with Q: 255 - (0x51 ^ 0x01) = 0xAF; "A" with U: 0xEB;
// "B" with A: 0xFC; sub-menu 2 with D: 0xB9; sub-menu 3 with R: 0xAE;
// "X" with I: 0xEE.
const std::string kMainFile =
    "Tools" + Blanks(27) + Bytes({0xAF, 0xEB, 0xFC}) + Blanks(18) +
    Bytes({0x0E}) + std::string(14, '\0') + "Files" + Blanks(27) +
    Bytes({0xB9}) + Blanks(20) + Bytes({0x0C}) + std::string(14, '\0') +
    "Admin" + Blanks(27) + Bytes({0xAE, 0xEE}) + Blanks(19) + Bytes({0x08}) +
    std::string(14, '\0');

// The plain form of kMainFile, in the same order. The masks give the first access byte of each
// record: numbers 1, 2 and 3 are 0x02 + 0x04 + 0x08 = 0x0E, then 0x0C and 0x08.
std::vector<shared::MainMenuRecord> MainEntries() {
  return {{"Tools", 1, "AB", Mask({1, 2, 3})},
          {"Files", 2, "", Mask({2, 3})},
          {"Admin", 3, "X", Mask({3})}};
}

TEST(SetupFilesTest, MainMenuKnownBytesWithRunningKey) {
  std::string bytes, error;
  ASSERT_TRUE(shared::EncodeMainMenuFile(MainEntries(), &bytes, &error))
      << error;
  EXPECT_EQ(bytes, kMainFile);

  // One key stream serves all the records, so they must be decoded in file order. "Files" starts
  // at position 4 because "Tools" used three: one for its sub-menu byte and two for "AB".
  KeyStream ks;
  const std::vector<shared::MainMenuRecord> want = MainEntries();
  for (size_t i = 0; i < want.size(); ++i) {
    // A record is 68 bytes: title 32, sub-menu byte 1, password 20, access mask 15. Title and mask
    // are stored unscrambled and take no key positions.
    const shared::MainMenuRecord r =
        shared::DecodeMainMenuRecord(ks, kMainFile.substr(i * 68, 68));
    EXPECT_EQ(r.title, want[i].title);
    EXPECT_EQ(r.sub_menu, want[i].sub_menu);
    EXPECT_EQ(r.password, want[i].password);
    EXPECT_EQ(r.access, want[i].access);
  }
  // Three sub-menu bytes and three password characters move the key from 1 to 7; the padding of
  // the passwords doesn't count.
  EXPECT_EQ(ks.position, 7);

  // A blank title ends the menu and takes no key positions.
  const shared::MainMenuRecord end =
      shared::DecodeMainMenuRecord(ks, Blanks(32) + Bytes({0xAF}) + Blanks(35));
  EXPECT_EQ(end.title, "");
  EXPECT_EQ(ks.position, 7);
}

TEST(SetupFilesTest, MainMenuPasswordEndingInScrambledBlank) {
  // 0x8A scrambled with U (key position 2) gives 0x20: the reader strips it
  // with the padding and gets an empty password back, one key step short.
  KeyStream probe{2};
  // 0x55 ^ 0x8A = 0xDF, and 255 - 0xDF = 0x20, which can't be told from padding once it is in the
  // file.
  EXPECT_TRUE(shared::ScrambledEndsInBlank(probe, "\x8A"));
  // Only the last character matters: "A" at position 3 gives 0xFF, so the 0x20 before it is kept.
  // The literal is split because "\x8AA" would be read as one hex escape.
  EXPECT_FALSE(shared::ScrambledEndsInBlank(probe,
                                            "\x8A"
                                            "A"));
  // The check works on a key position without using it up, so the encoder's running key isn't
  // disturbed by asking.
  EXPECT_EQ(probe.position, 2);

  std::vector<shared::MainMenuRecord> entries = MainEntries();
  entries[0].password = "\x8A";
  std::string bytes, error;
  EXPECT_FALSE(shared::EncodeMainMenuFile(entries, &bytes, &error));
  // The message names the entry by its title, so that the user can tell which password to change.
  EXPECT_NE(error.find("Tools"), std::string::npos) << error;
  EXPECT_NE(error.find("blank"), std::string::npos) << error;

  // What the reader does with such a record: the first record's password
  // "A\x8A" is stored as 0xEB 0x20; the reader takes "A", and the next
  // record's sub-menu byte is read at key position 3 instead of 4.
  const std::string first = "Tools" + Blanks(27) + Bytes({0xAF, 0xEB}) +
                            Blanks(19) + std::string(15, '\0');
  // The sub-menu byte is scrambled by hand with A, position 3: 255 - (0x41 ^ 0x02) = 0xBC. Reading
  // 2 back shows that the first record moved the key by two steps only.
  const std::string second = "Files" + Blanks(27) + Bytes({255 - (0x41 ^ 2)}) +
                             Blanks(20) + std::string(15, '\0');
  KeyStream ks;
  EXPECT_EQ(shared::DecodeMainMenuRecord(ks, first).password, "A");
  EXPECT_EQ(shared::DecodeMainMenuRecord(ks, second).sub_menu, 2);
}

// The lengths are one past the field widths of 32 and 20. Too long a text is refused, not cut, and
// a title of blanks is refused because the reader would take it as the end of the menu.
TEST(SetupFilesTest, MainMenuFileRefusals) {
  const struct {
    shared::MainMenuRecord r;
    const char* words;
  } cases[] = {
      {{"   ", 0, "", {}}, "blank title"},
      {{std::string(33, 'T'), 0, "", {}}, "title longer"},
      {{"Tools", 0, std::string(21, 'P'), {}}, "password longer"},
  };
  for (const auto& c : cases) {
    std::string bytes, error;
    EXPECT_FALSE(shared::EncodeMainMenuFile({c.r}, &bytes, &error)) << c.words;
    EXPECT_NE(error.find(c.words), std::string::npos) << error;
  }
}

TEST(SetupFilesTest, SubMenuRecordsAndBlocks) {
  const shared::SubMenuRecord cal{"Calendar", "PW",  Mask({0, 9}),
                                  " ",        "srv", "Startup-Sequence001"};
  // The record is 128 bytes: title 32, password 20, access mask 15, drive 1, directory 30, command
  // 30. The password stands in plain text here, so sub-menu records need no key stream.
  const std::string cal_bytes = "Calendar" + Blanks(24) + "PW" + Blanks(18) +
                                Bytes({0x01, 0x02}) + std::string(13, '\0') +
                                " " + "srv" + Blanks(27) +
                                "Startup-Sequence001" + Blanks(11);
  ASSERT_EQ(cal_bytes.size(), 128u);
  EXPECT_EQ(shared::EncodeSubMenuRecord(cal), cal_bytes);
  const shared::SubMenuRecord back = shared::DecodeSubMenuRecord(cal_bytes);
  EXPECT_EQ(back.title, "Calendar");
  // Only the title comes back without its padding. Password, directory and command keep their full
  // width, so a caller that compares them must allow for the trailing blanks.
  EXPECT_EQ(back.password, "PW" + Blanks(18));
  EXPECT_EQ(back.access, cal.access);
  EXPECT_EQ(back.drive, " ");
  EXPECT_EQ(back.directory, "srv" + Blanks(27));
  EXPECT_EQ(back.command, "Startup-Sequence001" + Blanks(11));

  const shared::SubMenuRecord date{"Date", "", Mask({1}), "", "", "date"};
  std::string bytes, error;
  // Each block has 26 record places and its number fixes where it starts: block 2 begins after 2 *
  // 26 = 52 records. Block 1 isn't given, so its places must be filled with blanks.
  ASSERT_TRUE(shared::EncodeSubMenuFile({{0, {cal, date}}, {2, {date}}}, &bytes,
                                        &error))
      << error;
  // Block 2 starts at record 53; each block ends with a blank record.
  ASSERT_EQ(bytes.size(), 54u * 128u);
  EXPECT_EQ(bytes.substr(0, 128), cal_bytes);
  // Index 2 is the end record after the two entries of block 0; index 30 lies in the unused block
  // 1.
  EXPECT_EQ(bytes.substr(2 * 128, 128), Blanks(128));
  EXPECT_EQ(bytes.substr(30 * 128, 128), Blanks(128));
  EXPECT_EQ(shared::DecodeSubMenuRecord(bytes.substr(52 * 128, 128)).title,
            "Date");
  EXPECT_EQ(bytes.substr(53 * 128), Blanks(128));

  // A full block of 26 needs no end record.
  std::vector<shared::SubMenuRecord> full(26, date);
  ASSERT_TRUE(shared::EncodeSubMenuFile({{1, full}}, &bytes, &error));
  // The 26 blank places of block 0 plus the 26 entries make 52 records. An end record here would
  // land in the first place of block 2.
  EXPECT_EQ(bytes.size(), 52u * 128u);
}

TEST(SetupFilesTest, SubMenuFileRefusals) {
  // A valid record, used where only the count or the block number may cause the refusal.
  const shared::SubMenuRecord ok{"T", "", {}, "", "", "x"};
  const struct {
    int block;
    shared::SubMenuRecord r;
    size_t count;
    const char* words;
  } cases[] = {
      {0, {"  ", "", {}, "", "", "x"}, 1, "blank title"},
      {0, {"T", "", {}, "", std::string(31, 'd'), "x"}, 1, "directory longer"},
      {0, {"T", "", {}, "", "", std::string(31, 'c')}, 1, "command longer"},
      {0, {"T", "", {}, "CD", "", "x"}, 1, "drive"},
      {0, ok, 27, "more than 26"},
      {256, ok, 1, "0 to 255"},
  };
  for (const auto& c : cases) {
    std::string bytes, error;
    EXPECT_FALSE(shared::EncodeSubMenuFile(
        {{c.block, std::vector<shared::SubMenuRecord>(c.count, c.r)}}, &bytes,
        &error))
        << c.words;
    EXPECT_NE(error.find(c.words), std::string::npos) << error;
  }
}

TEST(SetupFilesTest, UserLineKnownBytes) {
  // Access 2 as 253; "ALICE" with Q U A D R.
  KeyStream ks;
  // The password field opens with 255 minus the access number, 255 - 2 = 0xFD, which takes no key
  // position. Only the five password characters do, so the key ends at 6.
  EXPECT_EQ(
      shared::EncodeUserLine(ks, {"ALICE", 2, "ALICE"}),
      "\"ALICE\",\"" + Bytes({0xFD, 0xEF, 0xE6, 0xF7, 0xF8, 0xE8}) + "\"\r\n");
  EXPECT_EQ(ks.position, 6);
  std::string bytes, error;
  // The key runs on from one user to the next, but the empty password of GUEST uses none of it, so
  // ALICE gets the same bytes as when encoded alone.
  ASSERT_TRUE(shared::EncodeUserFile({{"GUEST", 1, ""}, {"ALICE", 2, "ALICE"}},
                                     &bytes, &error));
  EXPECT_EQ(bytes, "\"GUEST\",\"" + Bytes({0xFE}) + "\"\r\n" + "\"ALICE\",\"" +
                       Bytes({0xFD, 0xEF, 0xE6, 0xF7, 0xF8, 0xE8}) + "\"\r\n");
}

TEST(SetupFilesTest, TenthUserStartsAtKeyPositionFourteen) {
  std::string file;
  // Nine users with three password characters each use 27 steps. The key has 14 positions, so 1 +
  // 27 = 28 wraps round to 14. Only the number of characters matters here, not what they decode
  // to.
  for (int i = 1; i <= 9; ++i) {
    file +=
        "\"U" + std::to_string(i) + "\",\"" + Bytes({0xFE, 1, 2, 3}) + "\"\r\n";
  }
  // "ZZ": Z with K (position 14) = 0xEE, then with Q (position 1) = 0xF4.
  file += "\"TENTH\",\"" + Bytes({0xFE, 0xEE, 0xF4}) + "\"\r\n";
  KeyStream ks;
  const auto u = shared::FindUser(ks, file, "TENTH");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->password, "ZZ");
  EXPECT_EQ(u->access_number, 1);
  // After the K at 14 the second Z took Q at 1, which leaves 2.
  EXPECT_EQ(ks.position, 2);
}

TEST(SetupFilesTest, FindUserAsTheShellDoes) {
  std::string users, error;
  // Names are matched whole and by case, and the first of two equal names wins. Users that are
  // passed over still move the key: 5 + 5 + 6 characters stand before ADMIN, so its password
  // starts at position 3.
  ASSERT_TRUE(shared::EncodeUserFile({{"GUEST", 1, ""},
                                      {"ALICE", 2, "ALICE"},
                                      {"alice", 9, "LOWER"},
                                      {"ALICE", 7, "SECOND"},
                                      {"ADMIN", 3, "ADMIN"}},
                                     &users, &error));
  const struct {
    const char* name;
    bool found;
    int access;
    const char* password;
  } cases[] = {{"GUEST", true, 1, ""},      {"ALICE", true, 2, "ALICE"},
               {"alice", true, 9, "LOWER"}, {"ADMIN", true, 3, "ADMIN"},
               {"ADMI", false, 0, ""},      {"", false, 0, ""}};
  for (const auto& c : cases) {
    // The stream starts at 11 on purpose: the passwords come out right only if the search sets the
    // key back to the start of the file itself.
    KeyStream ks{11};
    const auto u = shared::FindUser(ks, users, c.name);
    ASSERT_EQ(u.has_value(), c.found) << c.name;
    // The cases that expect no user end here, as there is no record to look into.
    if (!u) continue;
    EXPECT_EQ(u->name, c.name);
    EXPECT_EQ(u->access_number, c.access) << c.name;
    EXPECT_EQ(u->password, c.password) << c.name;
  }
}

TEST(SetupFilesTest, ParseUserFileItems) {
  // Unquoted items lose the blanks around them; a quoted item keeps commas;
  // blank lines, a name alone and a DOS end mark are not entries.
  const std::string file =
      "  BOB  ,  \xFE\xEF  \r\n"
      "\r\n"
      "\"A,B\" , \"\xFD\"\n"
      "LONELY\r\n"
      "\"C\",\"\xFC\",\"extra\"\r\n"
      "D,\"\xFB\xEF\"junk\r\n"
      "\x1A";
  const std::vector<shared::UserLine> lines = shared::ParseUserFile(file);
  // Four entries remain. A bare "\n" ends a line as well as "\r\n", items after the second are
  // ignored, and so is text after a closing quote.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].name, "BOB");
  EXPECT_EQ(lines[0].password_field, "\xFE\xEF");
  EXPECT_EQ(lines[1].name, "A,B");
  EXPECT_EQ(lines[1].password_field, "\xFD");
  EXPECT_EQ(lines[2].name, "C");
  EXPECT_EQ(lines[2].password_field, "\xFC");
  EXPECT_EQ(lines[3].name, "D");
  EXPECT_EQ(lines[3].password_field, "\xFB\xEF");

  // BOB's one scrambled character moves the key on for D: 0xEF at position
  // 2 (U) is 255 - (0x55 ^ 0xEF) = "E".
  KeyStream ks;
  const auto d = shared::FindUser(ks, file, "D");
  ASSERT_TRUE(d);
  // 255 - 0xFB = 4.
  EXPECT_EQ(d->access_number, 4);
  EXPECT_EQ(d->password, "E");
}

// The fields are written between quotes on one line each, so a quote or line end inside them would
// break the line up for the reader. The access number must fit one byte. 255 - '"' is 221, a valid
// number whose stored byte is itself a double quote.
TEST(SetupFilesTest, UserFileRefusals) {
  const struct {
    shared::UserRecord u;
    const char* words;
  } cases[] = {
      {{"", 1, ""}, "empty name"},
      {{"A\"B", 1, ""}, "double quote"},
      {{"A\r\nB", 1, ""}, "line end"},
      {{"X", 256, ""}, "outside 0 to 255"},
      {{"X", -1, ""}, "outside 0 to 255"},
      {{"X", 255 - '"', ""}, "double quote"},
  };
  for (const auto& c : cases) {
    std::string bytes, error;
    EXPECT_FALSE(shared::EncodeUserFile({c.u}, &bytes, &error)) << c.words;
    EXPECT_NE(error.find(c.words), std::string::npos) << error;
  }
}

TEST(SetupFilesTest, LogoLines) {
  // One line more than the logo holds: 15 are written, each padded or cut to 72 characters and
  // ended by "\r\n", which makes 74 bytes. The sixteenth is dropped without an error.
  std::vector<std::string> lines(16, "L");
  lines[0] = "AB";
  lines[1] = std::string(80, 'x');
  const std::string logo = shared::EncodeLogo(lines);
  ASSERT_EQ(logo.size(), 15u * 74u);
  EXPECT_EQ(logo.substr(0, 74), "AB" + Blanks(70) + "\r\n");
  EXPECT_EQ(logo.substr(74, 74), std::string(72, 'x') + "\r\n");
  // No lines give an empty file, not 15 blank lines.
  EXPECT_EQ(shared::EncodeLogo({}), "");
}

TEST(SetupFilesTest, WriteFileAtomicReplacesOrLeavesTheOldFile) {
  testing_support::TempDir dir;
  // Lists the top level of the directory, which would show a temporary file left behind. Sorted
  // because directory_iterator gives no fixed order.
  auto names = [&] {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      out.push_back(e.path().filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  std::string error;
  ASSERT_TRUE(shared::WriteFileAtomic(dir.File("F"), "one", &error)) << error;
  ASSERT_TRUE(shared::WriteFileAtomic(dir.File("F"), "two", &error)) << error;
  EXPECT_EQ(testing_support::ReadFile(dir.File("F")), "two");

  // A directory that isn't empty stands where the file should go, so the replacement must fail and
  // leave its contents alone.
  std::filesystem::create_directories(dir.File("D/inside"));
  EXPECT_FALSE(shared::WriteFileAtomic(dir.File("D"), "x", &error));
  EXPECT_NE(error.find(dir.File("D")), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("D/inside")));
  // The parent directory doesn't exist; the writer reports the system's error and doesn't create
  // it.
  EXPECT_FALSE(shared::WriteFileAtomic(dir.File("NONE/F"), "x", &error));
  EXPECT_NE(error.find("No such file or directory"), std::string::npos);
  // After two good writes and two failed ones only the file and the directory remain.
  EXPECT_EQ(names(), (std::vector<std::string>{"D", "F"}));
}

}  // namespace
