// Module ELAPSED: subtracts two clock times field by field with borrows, the
// way the report has always worked them out. Owns no state.
#include "ruvak/elapsed.h"

#include <string_view>

namespace ruvak {
namespace {

// The number that the leading digits of text form: blanks skipped, an
// optional sign, digits up to the first character that is none.
int Value(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  long value = 0;
  for (; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == ' ') continue;
    if (ch < '0' || ch > '9') break;
    value = value * 10 + (ch - '0');
    if (value > 99999) break;
  }
  return static_cast<int>(negative ? -value : value);
}

std::string TwoDigits(int value) {
  if (value >= 0 && value < 10) return "0" + std::to_string(value);
  return std::to_string(value);
}

std::string_view Right(std::string_view text, size_t n) {
  return text.size() <= n ? text : text.substr(text.size() - n);
}

std::string_view From(std::string_view text, size_t pos) {
  return pos < text.size() ? text.substr(pos) : std::string_view();
}

}  // namespace

std::string ElapsedTime(const std::string& start, const std::string& stop) {
  int seconds = Value(Right(stop, 2)) - Value(Right(start, 2));
  int minutes = Value(From(stop, 3)) - Value(From(start, 3));
  int hours = Value(stop) - Value(start);
  if (seconds < 0) {
    seconds += 60;
    --minutes;
  }
  if (minutes < 0) {
    minutes += 60;
    --hours;
  }
  if (hours < 0) hours += 24;
  return TwoDigits(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(seconds);
}

}  // namespace ruvak
