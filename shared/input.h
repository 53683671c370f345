// Keyboard input as the programs read it: keys with the function-key codes
// of the program applied, read without waiting or with a short sleep in the
// terminal read so that polling loops never spin.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "shared/screen.h"

namespace shared {

using platform::Key;

// Which extended keys arrive as single characters (scan code -> character).
struct FunctionKeys {
  uint8_t code[256] = {};
};
void AssignFunctionKey(FunctionKeys& fk, uint8_t scan, uint8_t ch);

// Presents the screen, then waits up to ms for a key (0: do not wait).
Key ReadKey(const Screen& s, const FunctionKeys& fk, int ms);
// A clock loop's pause: waits for a key until the clock's next second, the
// next moment the screen can change without input.
Key PollKey(const Screen& s, const FunctionKeys& fk);
// Waits as long as it takes for a key.
Key WaitKey(const Screen& s, const FunctionKeys& fk);

struct PollResult {
  Key key;
  int left_presses = 0;
  int right_presses = 0;
};
// PollInput of the input library: a key if one is waiting (after a sleep
// when none is: until the clock's next second when the clock runs, else until
// input comes), and the press counts when mouse_switch is not 0.
PollResult PollInput(const Screen& s, const FunctionKeys& fk, int mouse_switch,
                     bool clock_running);

}  // namespace shared
