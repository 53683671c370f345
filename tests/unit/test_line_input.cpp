// The editing rule of the one-line prompts, shared by the shell's name and
// password prompt and the setup password: a table of keys on short lines.
#include <gtest/gtest.h>

#include <string>

#include "shared/line_input.h"

namespace {

using platform::Key;
using shared::LineEdit;

// A key has either a character or a scan code, and the other half is 0. Ch builds the first kind
// and Ext the second.
Key Ch(uint8_t c) { return Key{c, 0}; }
Key Ext(uint8_t scan) { return Key{0, scan}; }

// Each row gives the line before the key, the expected result and the line after it. A refused key
// must leave the text alone, and a typed letter is stored as a capital: b after A gives AB.
TEST(LineInput, EachKeyAddsTakesBackEndsOrIsRefused) {
  struct Case {
    const char* text;
    Key key;
    bool escape_cancels;
    LineEdit result;
    const char* after;
  } cases[] = {
      {"AB", Ch(13), false, LineEdit::kDone, "AB"},
      {"", Ch(13), false, LineEdit::kDone, ""},
      {"AB", Ch(27), true, LineEdit::kCancelled, "AB"},
      {"AB", Ch(27), false, LineEdit::kRefused, "AB"},
      {"AB", Ch(8), false, LineEdit::kErased, "A"},
      {"AB", Ext(platform::scan::kLeft), false, LineEdit::kErased, "A"},
      {"", Ch(8), false, LineEdit::kRefused, ""},
      {"A", Ch('b'), false, LineEdit::kTyped, "AB"},
      {"A", Ch('Z'), false, LineEdit::kTyped, "AZ"},
      {"A", Ch(' '), false, LineEdit::kTyped, "A "},
      {"A", Ch('['), false, LineEdit::kRefused, "A"},
      {"A", Ch(9), false, LineEdit::kRefused, "A"},
      {"ABCD", Ch('e'), false, LineEdit::kRefused, "ABCD"},
      {"A", Ext(platform::scan::kF1), false, LineEdit::kRefused, "A"},
      {"A", Ext(platform::scan::kRight), false, LineEdit::kRefused, "A"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    SCOPED_TRACE(std::string("[") + c.text + "] key " +
                 std::to_string(c.key.ch) + "/" + std::to_string(c.key.scan));
    // The limit is 4 for each row, so only the row starting with ABCD is already full and refuses
    // a letter it would otherwise take.
    EXPECT_EQ(shared::EditLine(text, 4, c.key, c.escape_cancels), c.result);
    EXPECT_EQ(text, c.after);
  }
}

}  // namespace
