// A descriptor owned by one object: closed when the object goes, handed on
// only by a move (which leaves the source empty), given up with Release().
// For the descriptors inside platform/ that are not a File: pipes, sockets,
// the hand-over's memory file, the short opens of a device or /proc file.
#pragma once

#include <unistd.h>

namespace platform {

class OwnedFd {
 public:
  OwnedFd() = default;
  explicit OwnedFd(int fd) : fd_(fd) {}
  OwnedFd(OwnedFd&& other) noexcept : fd_(other.Release()) {}
  OwnedFd& operator=(OwnedFd&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  ~OwnedFd() { Reset(); }

  // The descriptor, still owned; -1 when empty.
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  // The descriptor, no longer owned: the caller closes it.
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes what is owned and takes fd (-1: nothing) instead.
  void Reset(int fd = -1) {
    if (fd_ >= 0 && fd_ != fd) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

}  // namespace platform
