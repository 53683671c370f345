// The trim and pad family of fixed-width fields: which end each one works
// on, and what it keeps.
#include <gtest/gtest.h>

#include <string>

#include "shared/trim.h"

namespace {

using namespace std::string_literals;

// The rows with zero bytes tell the three apart: on "AB \0 \0 " TrimRight drops just the blank
// behind the last zero, while TrimRightBlanksAndZeros goes on through the mix down to "AB". A tab
// is kept by all three, and so is a leading zero.
TEST(Trim, EachNameWorksOnItsEnds) {
  struct Case {
    std::string text, right, both, right_and_zeros;
  };
  const Case cases[] = {
      {"", "", "", ""},
      {"    ", "", "", ""},
      {"  AB C  ", "  AB C", "AB C", "  AB C"},
      {"ABC", "ABC", "ABC", "ABC"},
      {"AB \0 \0 "s, "AB \0 \0"s, "AB \0 \0"s, "AB"},
      {"\0AB"s, "\0AB"s, "\0AB"s, "\0AB"s},
      {" \t ", " \t", "\t", " \t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("text [" + c.text + "]");
    EXPECT_EQ(shared::TrimRight(c.text), c.right);
    EXPECT_EQ(shared::TrimBoth(c.text), c.both);
    EXPECT_EQ(shared::TrimRightBlanksAndZeros(c.text), c.right_and_zeros);
  }
}

TEST(Trim, PadRightCutsOrFillsToTheWidth) {
  EXPECT_EQ(shared::PadRight("AB", 5), "AB   ");
  EXPECT_EQ(shared::PadRight("ABCDEFG", 5), "ABCDE");
  EXPECT_EQ(shared::PadRight("ABCDE", 5), "ABCDE");
  // An empty text is filled too; width 0 leaves nothing.
  EXPECT_EQ(shared::PadRight("", 3), "   ");
  EXPECT_EQ(shared::PadRight("AB", 0), "");
}

}  // namespace
