// Keyboard reads for the programs' loops: the screen is shown first, then the
// terminal read sleeps until input comes or, in a loop that keeps the clock,
// until the clock's next second.
#include "shared/input.h"

namespace shared {

void AssignFunctionKey(FunctionKeys& fk, uint8_t scan, uint8_t ch) {
  fk.code[scan] = ch;
}

Key ReadKey(const Screen& s, const FunctionKeys& fk, int ms) {
  Present(s);
  Key key = platform::ConsoleReadKey(ms);
  if (key.Extended() && fk.code[key.scan] != 0) key = Key{fk.code[key.scan], 0};
  return key;
}

Key PollKey(const Screen& s, const FunctionKeys& fk) {
  return ReadKey(s, fk, platform::MsToNextSecond());
}

Key WaitKey(const Screen& s, const FunctionKeys& fk) {
  while (true) {
    const Key key = ReadKey(s, fk, -1);
    if (!key.Empty()) return key;
  }
}

PollResult PollInput(const Screen& s, const FunctionKeys& fk, int mouse_switch,
                     bool clock_running) {
  PollResult result;
  result.key = clock_running ? PollKey(s, fk) : ReadKey(s, fk, -1);
  if (mouse_switch != 0) {
    result.left_presses = platform::MouseTakePresses(0);
    result.right_presses = platform::MouseTakePresses(1);
  }
  return result;
}

}  // namespace shared
