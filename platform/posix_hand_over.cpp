// The hand-over block taken from descriptor 3, where the program that
// chained to this one left it.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "platform/owned_fd.h"
#include "platform/platform.h"

namespace platform {
namespace {

// The largest hand-over block taken from descriptor 3.
constexpr long kMaxHandOverBytes = 1 << 20;

}  // namespace

// Takes the block from descriptor 3 when it is an open regular file.
std::optional<std::string> TakeHandOverBytes() {
  struct stat st {};
  if (fstat(3, &st) != 0) return std::nullopt;
  // Taken over: closed whatever it holds.
  const OwnedFd block(3);
  std::optional<std::string> bytes;
  // Choice: a file larger than any block could be is not read into memory.
  if (S_ISREG(st.st_mode) && st.st_size <= kMaxHandOverBytes) {
    std::string data;
    char buf[4096];
    off_t offset = 0;
    bool ok = true;
    for (;;) {
      const ssize_t got = pread(3, buf, sizeof buf, offset);
      if (got < 0) {
        if (errno == EINTR) continue;
        ok = false;
        break;
      }
      if (got == 0) break;
      data.append(buf, static_cast<size_t>(got));
      offset += got;
      if (offset > kMaxHandOverBytes) {
        ok = false;
        break;
      }
    }
    if (ok) bytes = std::move(data);
  }
  return bytes;
}

}  // namespace platform
