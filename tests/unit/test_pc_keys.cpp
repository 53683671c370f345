// Terminal keys to PC keys: every kind of key the terminal library delivers
// and the PC key it must become.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <gtest/gtest.h>

#include "platform/pc_keys.h"

namespace {

using platform::Key;

// One row of the table: a code as the terminal library delivers it and the PC key expected from
// it.
struct KeyCase {
  const char* what;
  // Tells whether code is a KEY_ value of the terminal library or a character; the two are
  // translated by different rules.
  bool function_key;
  uint32_t code;
  // A character has scan 0 and an extended key has character 0. Both 0 means that no key results,
  // while scan 255 marks a printable character without a PC code.
  Key want;
};

// F1 to F10 have scan codes 58 plus their number, so F5 is 63, but F11 and F12 jump to 133 and
// 134. Characters above ASCII get their code page 437 byte, for example 0x00E9 becomes 130. Return
// and Ctrl+J stay apart as 13 and 10, while both Backspace codes, 8 and 127, end as 8. Ctrl+Space
// arrives as character 0 and needs scan 3, or it would look like no key.
const KeyCase kCases[] = {
    {"letter", false, 'a', {'a', 0}},
    {"capital", false, 'Z', {'Z', 0}},
    {"digit", false, '7', {'7', 0}},
    {"space", false, ' ', {' ', 0}},
    {"tilde", false, '~', {'~', 0}},
    {"Ctrl+A", false, 1, {1, 0}},
    {"Ctrl+C", false, 3, {3, 0}},
    {"Ctrl+Z", false, 26, {26, 0}},
    {"Tab", false, 9, {9, 0}},
    {"Return", false, '\r', {13, 0}},
    {"Ctrl+J as a line feed", false, '\n', {10, 0}},
    {"KEY_ENTER", true, KEY_ENTER, {13, 0}},
    {"Escape", false, 27, {27, 0}},
    {"Backspace as 8", false, 8, {8, 0}},
    {"Backspace as 127", false, 127, {8, 0}},
    {"KEY_BACKSPACE", true, KEY_BACKSPACE, {8, 0}},
    {"Ctrl+Space", false, 0, {0, 3}},
    {"Up", true, KEY_UP, {0, 72}},
    {"Down", true, KEY_DOWN, {0, 80}},
    {"Left", true, KEY_LEFT, {0, 75}},
    {"Right", true, KEY_RIGHT, {0, 77}},
    {"Home", true, KEY_HOME, {0, 71}},
    {"keypad Home", true, KEY_A1, {0, 71}},
    {"Find as Home", true, KEY_FIND, {0, 71}},
    {"End", true, KEY_END, {0, 79}},
    {"keypad End", true, KEY_C1, {0, 79}},
    {"Select as End", true, KEY_SELECT, {0, 79}},
    {"Page Up", true, KEY_PPAGE, {0, 73}},
    {"keypad Page Up", true, KEY_A3, {0, 73}},
    {"Page Down", true, KEY_NPAGE, {0, 81}},
    {"keypad Page Down", true, KEY_C3, {0, 81}},
    {"Insert", true, KEY_IC, {0, 82}},
    {"Delete", true, KEY_DC, {0, 83}},
    {"Shift+Tab", true, KEY_BTAB, {0, 15}},
    {"F1", true, static_cast<uint32_t>(KEY_F(1)), {0, 59}},
    {"F2", true, static_cast<uint32_t>(KEY_F(2)), {0, 60}},
    {"F5", true, static_cast<uint32_t>(KEY_F(5)), {0, 63}},
    {"F10", true, static_cast<uint32_t>(KEY_F(10)), {0, 68}},
    {"F11", true, static_cast<uint32_t>(KEY_F(11)), {0, 133}},
    {"F12", true, static_cast<uint32_t>(KEY_F(12)), {0, 134}},
    {"Shift+F1 has no PC key here",
     true,
     static_cast<uint32_t>(KEY_F(13)),
     {0, 0}},
    {"unknown function key", true, KEY_MAX, {0, 0}},
    {"e acute to 130", false, 0x00E9, {130, 0}},
    {"C cedilla to 128", false, 0x00C7, {128, 0}},
    {"pound sign to 156", false, 0x00A3, {156, 0}},
    {"sharp s to 225", false, 0x00DF, {225, 0}},
    {"box corner to 201", false, 0x2554, {201, 0}},
    {"full block to 219", false, 0x2588, {219, 0}},
    // Characters without a PC code arrive as a key no loop takes.
    {"no-break space has no PC code", false, 0x00A0, {0, 255}},
    {"euro sign has no PC code", false, 0x20AC, {0, 255}},
    {"CJK has no PC code", false, 0x4E2D, {0, 255}},
    {"emoji has no PC code", false, 0x1F600, {0, 255}},
    {"C1 control dropped", false, 0x0085, {0, 0}},
};

TEST(PcKeys, TerminalKeysBecomePcKeys) {
  for (const KeyCase& c : kCases) {
    // Both halves are compared, since a right character with a stray scan code would be a
    // different key.
    const Key got = platform::PcKeyFromTerminal(c.function_key, c.code);
    EXPECT_EQ(got.ch, c.want.ch) << c.what;
    EXPECT_EQ(got.scan, c.want.scan) << c.what;
  }
}

}  // namespace
