// Terminal key to PC key. The function-key codes are those of the terminal
// library; characters above 127 are taken back to code page 437 where the PC
// has a glyph for them.
#define NCURSES_WIDECHAR 1
#include "platform/pc_keys.h"

#include <curses.h>

#include "platform/cp437.h"

namespace platform {
namespace {

Key Extended(uint8_t scan) { return Key{0, scan}; }

// PC scan code of a terminal function key; 0 when the PC has none.
uint8_t ScanOfFunctionKey(uint32_t code) {
  if (code >= static_cast<uint32_t>(KEY_F(1)) &&
      code <= static_cast<uint32_t>(KEY_F(10))) {
    return static_cast<uint8_t>(scan::kF1 + (code - KEY_F(1)));
  }
  switch (code) {
    case KEY_F(11):
      return scan::kF11;
    case KEY_F(12):
      return scan::kF12;
    case KEY_UP:
      return scan::kUp;
    case KEY_DOWN:
      return scan::kDown;
    case KEY_LEFT:
      return scan::kLeft;
    case KEY_RIGHT:
      return scan::kRight;
    // Choice: the keypad corners and the VT220 Find/Select keys are what
    // some terminals send for Home, End, Page Up and Page Down.
    case KEY_HOME:
    case KEY_A1:
    case KEY_FIND:
      return scan::kHome;
    case KEY_END:
    case KEY_C1:
    case KEY_SELECT:
      return scan::kEnd;
    case KEY_PPAGE:
    case KEY_A3:
      return scan::kPageUp;
    case KEY_NPAGE:
    case KEY_C3:
      return scan::kPageDown;
    case KEY_IC:
      return scan::kInsert;
    case KEY_DC:
      return scan::kDelete;
    case KEY_BTAB:
      return 15;  // Shift+Tab
    default:
      return 0;
  }
}

}  // namespace

Key PcKeyFromTerminal(bool is_function_key, uint32_t code) {
  if (is_function_key) {
    if (code == static_cast<uint32_t>(KEY_BACKSPACE)) return Key{8, 0};
    if (code == static_cast<uint32_t>(KEY_ENTER)) return Key{13, 0};
    const uint8_t scan_code = ScanOfFunctionKey(code);
    return scan_code == 0 ? Key{} : Extended(scan_code);
  }
  // Ctrl+Space (and Ctrl+@) give character 0: the PC reports it as 0, 3.
  if (code == 0) return Extended(3);
  if (code == 127) return Key{8, 0};
  // Other control characters, Ctrl+J (10) among them, keep their codes.
  if (code < 128) return Key{static_cast<uint8_t>(code), 0};
  // C1 controls are no keys; they are dropped.
  if (code < 0xA0) return Key{};
  const std::optional<uint8_t> pc = UnicodeToCp437(static_cast<char32_t>(code));
  if (!pc || *pc == 0 || *pc == 255) return Extended(scan::kNoPcCode);
  return Key{*pc, 0};
}

}  // namespace platform
