// The real clock: local date and time of the host and a monotonic counter
// for timeouts.
#include <time.h>

#include "platform/platform.h"

namespace platform {

// The local date and time, to the second.
DateTime Now() {
  const time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  DateTime dt;
  dt.year = local.tm_year + 1900;
  dt.month = local.tm_mon + 1;
  dt.day = local.tm_mday;
  dt.hour = local.tm_hour;
  dt.minute = local.tm_min;
  dt.second = local.tm_sec;
  return dt;
}

// Milliseconds of a clock that never jumps.
int64_t MonotonicMs() {
  struct timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace platform
