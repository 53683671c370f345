// Keyboard reads for the programs' loops: the screen is shown first, then the
// terminal read sleeps for at most a fraction of a second.
#include "shared/input.h"

namespace shared {
namespace {

// A polling loop wakes this often at most, so that a running clock is redrawn
// on time while the process sleeps in the terminal read between passes.
constexpr int kPollMs = 200;

}  // namespace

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
  return ReadKey(s, fk, kPollMs);
}

Key WaitKey(const Screen& s, const FunctionKeys& fk) {
  while (true) {
    const Key key = ReadKey(s, fk, kPollMs * 5);
    if (!key.Empty()) return key;
  }
}

PollResult PollInput(const Screen& s, const FunctionKeys& fk,
                     int mouse_switch) {
  PollResult result;
  result.key = PollKey(s, fk);
  if (mouse_switch != 0) {
    result.left_presses = platform::MouseTakePresses(0);
    result.right_presses = platform::MouseTakePresses(1);
  }
  return result;
}

}  // namespace shared
