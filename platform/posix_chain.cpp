// The chain between programs: this one replaced by the next, with the
// hand-over block on descriptor 3, and everything put back when it fails.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/file_system.h"
#include "platform/owned_fd.h"
#include "platform/platform.h"
#include "platform/real_internal.h"

namespace platform {
using real::ErrnoText;
using real::kFirstPrivateFd;

// Replaces the program by the one at path, with the block on descriptor 3.
std::string ChainToPath(const std::string& path,
                        const std::string& block_bytes) {
  // Whatever descriptor 3 was is kept aside, to be put back on failure.
  const OwnedFd saved(fcntl(3, F_DUPFD_CLOEXEC, kFirstPrivateFd));
  // When 3 was free the memory file may get it; until the exec it is put
  // back (closed) with mem on every failure.
  OwnedFd mem(memfd_create("talven-handover", 0));
  if (!mem.Valid()) return ErrnoText(errno);
  size_t done = 0;
  while (done < block_bytes.size()) {
    const ssize_t put =
        write(mem.Get(), block_bytes.data() + done, block_bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return ErrnoText(errno);
    }
    done += static_cast<size_t>(put);
  }
  if (mem.Get() != 3 && dup2(mem.Get(), 3) != 3) return ErrnoText(errno);
  // Descriptor 3 is the block now, whichever way it got there.
  if (mem.Get() == 3) {
    mem.Release();
  } else {
    mem.Reset();
  }
  ConsoleStop();
  const size_t slash = path.rfind('/');
  const std::string name =
      slash == std::string::npos ? path : path.substr(slash + 1);
  const char* argv[] = {name.c_str(), nullptr};
  execv(path.c_str(), const_cast<char* const*>(argv));
  const int err = errno;
  if (saved.Valid()) {
    dup2(saved.Get(), 3);
  } else {
    close(3);
  }
  return ErrnoText(err);
}

// Replaces the program by ./program with the block on descriptor 3; the
// name is found in the current directory without regard to case.
std::string ChainTo(const std::string& program,
                    const std::string& block_bytes) {
  return ChainToPath(LinuxPath("./" + program), block_bytes);
}

}  // namespace platform
