// The real clock: local date and time of the host and a monotonic counter
// for timeouts.
#include <time.h>

#include "platform/platform.h"

namespace platform {

// The local date and time, to the second.
// Choice: read from the same clock as MsToNextSecond (time() may lag it by a
// tick), so that a wait ended at the second always finds the new second.
DateTime Now() {
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  const time_t now = ts.tv_sec;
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

int MsToNextSecond() {
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  // Rounded up, and one more, so that the wait never ends just short of it.
  return static_cast<int>((1000000000L - ts.tv_nsec + 999999) / 1000000) + 1;
}

// Milliseconds of a clock that never jumps.
int64_t MonotonicMs() {
  struct timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace platform
