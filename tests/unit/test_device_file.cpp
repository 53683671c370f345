// Writing to a device that cannot seek (printer and serial ports).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"
#include "tests/support/test_support.h"

namespace {

TEST(DeviceFileTest, WritesGoToAStreamThatCannotSeek) {
  testing_support::TempDir dir;
  const std::string fifo = dir.File("port");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The reader must come first: opening a pipe for writing waits for one. O_NONBLOCK lets this
  // open return although no writer exists yet.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::string error;
  auto port = platform::File::Open(fifo, platform::File::Mode::kDevice, &error);
  ASSERT_TRUE(port) << error;
  EXPECT_TRUE(port->Write("LINE 1\r\n", &error)) << error;
  EXPECT_TRUE(port->Write("LINE 2\r\n", &error)) << error;
  char buf[64] = {};
  const ssize_t got = read(reader, buf, sizeof buf);
  EXPECT_EQ(std::string(buf, got > 0 ? static_cast<size_t>(got) : 0),
            "LINE 1\r\nLINE 2\r\n");
  close(reader);
}

}  // namespace
