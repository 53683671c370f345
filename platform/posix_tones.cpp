// Tones on the PC speaker of a virtual console, and the terminal bell.
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <time.h>

#include <cerrno>
#include <cstdio>

#include "platform/platform.h"
#include "platform/real_internal.h"

namespace platform {
namespace {

// The PC's timer clock, which the speaker's period is counted in.
constexpr long kPitHz = 1193180;

// Sleeps ms milliseconds, going on after signals.
void SleepMs(int ms) {
  struct timespec ts {
    ms / 1000, (ms % 1000) * 1000000L
  };
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// True when the terminal is a Linux virtual console (which has a speaker).
int VirtualConsoleFd() {
  for (int fd : {1, 0, 2}) {
    int mode = 0;
    if (ioctl(fd, KDGETMODE, &mode) == 0) return fd;
  }
  return -1;
}

}  // namespace

// A tone on the PC speaker of a virtual console; elsewhere only an error
// tone sounds, as the terminal bell.
void Tone(int freq, int ms, bool is_error_tone) {
  if (freq < 20 || freq > 20000 || ms <= 0) return;
  const int fd = VirtualConsoleFd();
  if (fd >= 0) {
    const unsigned long period = static_cast<unsigned long>(kPitHz / freq);
    const unsigned long length =
        static_cast<unsigned long>(ms > 0xFFFF ? 0xFFFF : ms);
    if (ioctl(fd, KDMKTONE, (length << 16) | period) == 0) {
      // Choice: wait for the tone as the PC's speaker routine did, so that
      // tones in a row do not cut each other off.
      SleepMs(ms);
      return;
    }
  }
  if (is_error_tone) Bell();
}

// The terminal bell, in full screen or not.
void Bell() {
  if (real::ConsoleActive()) {
    real::ConsoleBeep();
    return;
  }
  std::fputs("\a", stdout);
  std::fflush(stdout);
}

}  // namespace platform
