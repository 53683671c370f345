// The setup hub's chain to a program named by its path: the hand-over block
// is put into an anonymous memory file on descriptor 3 and the program
// replaces this one, started in the current directory.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/file_system.h"
#include "platform/platform.h"

namespace platform {
namespace {

// Descriptors from here on are the program's own, out of the way of 0-3.
constexpr int kFirstPrivateFd = 10;

std::string ErrnoText(int err) { return std::strerror(err); }

}  // namespace

std::string ChainToPath(const std::string& path, const std::string& block_bytes) {
  // Whatever descriptor 3 was is kept aside, to be put back on failure.
  const int saved = fcntl(3, F_DUPFD_CLOEXEC, kFirstPrivateFd);
  const auto restore_fd3 = [saved] {
    if (saved >= 0) {
      dup2(saved, 3);
      close(saved);
    } else {
      close(3);
    }
  };
  const int mem = memfd_create("talven-handover", 0);
  if (mem < 0) {
    const int err = errno;
    if (saved >= 0) close(saved);
    return ErrnoText(err);
  }
  size_t done = 0;
  while (done < block_bytes.size()) {
    const ssize_t put =
        write(mem, block_bytes.data() + done, block_bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      close(mem);
      if (saved >= 0) close(saved);
      return ErrnoText(err);
    }
    done += static_cast<size_t>(put);
  }
  if (mem != 3) {
    if (dup2(mem, 3) != 3) {
      const int err = errno;
      close(mem);
      if (saved >= 0) close(saved);
      return ErrnoText(err);
    }
    close(mem);
  }
  ConsoleStop();
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const char* argv[] = {name.c_str(), nullptr};
  execv(path.c_str(), const_cast<char* const*>(argv));
  const int err = errno;
  restore_fd3();
  return ErrnoText(err);
}

}  // namespace platform
