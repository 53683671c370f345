// The small text rules: only a-z become capitals, the directory part of a
// path at its edges, and which bytes make one UTF-8 sequence.
#include <gtest/gtest.h>

#include <string>

#include "shared/text.h"

namespace {

using namespace std::string_literals;

TEST(Text, OnlySmallLettersBecomeCapitals) {
  EXPECT_EQ(shared::UpperCase("talven.log"), "TALVEN.LOG");
  EXPECT_EQ(shared::UpperCase("Lpt1 {z}`@[\x7f"), "LPT1 {Z}`@[\x7f");
  // PC letters with accents stay as they are (0x81 is u with diaeresis).
  EXPECT_EQ(shared::UpperCase("\x81\xe4\xff"), "\x81\xe4\xff");
  EXPECT_EQ(shared::UpperLetter('a'), 'A');
  EXPECT_EQ(shared::UpperLetter('z'), 'Z');
  EXPECT_EQ(shared::UpperLetter('`'), '`');
  EXPECT_EQ(shared::UpperLetter('{'), '{');
  EXPECT_EQ(shared::UpperLetter(0xE1), 0xE1);
}

TEST(Text, DirectoryOfAPath) {
  EXPECT_EQ(shared::DirectoryOf("/home/ann/TALVEN.LOG"), "/home/ann");
  EXPECT_EQ(shared::DirectoryOf("/TALVEN.LOG"), "/");
  EXPECT_EQ(shared::DirectoryOf("TALVEN.LOG"), ".");
  EXPECT_EQ(shared::DirectoryOf("out/report.txt"), "out");
}

TEST(Text, Utf8Sequences) {
  struct Case {
    std::string bytes;
    size_t length;
    uint32_t code_point;
  };
  const Case cases[] = {
      {"A", 1, 'A'},
      {"\0"s, 1, 0},
      {"\xc3\xa9", 2, 0xE9},
      {"\xe2\x82\xac", 3, 0x20AC},
      {"\xf0\x9f\x98\x80", 4, 0x1F600},
      {"\xc3", 0, 0},              // cut short
      {"\xc3\x28", 0, 0},          // not a continuation byte
      {"\xc0\xaf", 0, 0},          // overlong
      {"\xed\xa0\x80", 0, 0},      // a surrogate
      {"\xf4\x90\x80\x80", 0, 0},  // past U+10FFFF
      {"\x80", 0, 0},              // a lone continuation byte
      {"\xf8\x88\x80\x80\x80", 0, 0},
  };
  for (const Case& c : cases) {
    size_t length = 99;
    const uint32_t cp = shared::CodePointAt(c.bytes, 0, &length);
    EXPECT_EQ(length, c.length) << testing::PrintToString(c.bytes);
    EXPECT_EQ(cp, c.code_point) << testing::PrintToString(c.bytes);
  }
  // A sequence is read where it starts, up to the end of the text only.
  size_t length = 0;
  EXPECT_EQ(shared::CodePointAt("ab\xc3\xa9", 2, &length), 0xE9u);
  EXPECT_EQ(length, 2u);
}

}  // namespace
