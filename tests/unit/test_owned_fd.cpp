// The owning descriptor: each descriptor is closed once, by its last owner.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <utility>

#include "platform/owned_fd.h"

namespace {

// F_GETFD fails on a closed descriptor. Only the number is tested, so a new descriptor given the
// same number would also count as open.
bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

TEST(OwnedFdTest, AMovedFromOwnerClosesNothing) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  platform::OwnedFd write_end(fds[1]);
  // Declared outside the block, so it outlives both earlier owners; their destructors run before
  // the descriptor is checked.
  platform::OwnedFd kept;
  {
    platform::OwnedFd first(fds[0]);
    platform::OwnedFd second(std::move(first));
    EXPECT_EQ(first.Get(), -1);
    kept = std::move(second);
    EXPECT_EQ(second.Get(), -1);
  }
  EXPECT_EQ(kept.Get(), fds[0]);
  EXPECT_TRUE(IsOpen(fds[0]));
}

TEST(OwnedFdTest, AssignmentClosesWhatWasHeldAndSelfMoveKeepsIt) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  platform::OwnedFd held(fds[0]);
  platform::OwnedFd other(fds[1]);
  held = std::move(other);
  EXPECT_FALSE(IsOpen(fds[0]));
  EXPECT_EQ(held.Get(), fds[1]);
  // The reference makes source and target the same object. Closing the held descriptor before
  // taking the new one would lose it here.
  platform::OwnedFd& same = held;
  held = std::move(same);
  EXPECT_TRUE(IsOpen(fds[1]));
}

TEST(OwnedFdTest, ReleaseGivesUpAndDestructionCloses) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  {
    platform::OwnedFd released(fds[0]);
    platform::OwnedFd closed(fds[1]);
    EXPECT_EQ(released.Release(), fds[0]);
  }
  EXPECT_TRUE(IsOpen(fds[0]));
  EXPECT_FALSE(IsOpen(fds[1]));
  // After Release no owner closes this descriptor, so the test does.
  close(fds[0]);
}

}  // namespace
