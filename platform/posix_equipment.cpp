// The machine's equipment (memory, printers, serial ports) and the
// printer and serial ports opened for writing.
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/owned_fd.h"
#include "platform/platform.h"
#include "platform/real_internal.h"

namespace platform {
namespace {

// The UART type the kernel names for serial port n in sysfs (readable by
// every user); -1 when sysfs does not tell.
int SysfsUartType(int n) {
  const std::string path = "/sys/class/tty/ttyS" + std::to_string(n) + "/type";
  const OwnedFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.Valid()) return -1;
  char text[16] = {};
  const ssize_t got = read(fd.Get(), text, sizeof text - 1);
  if (got <= 0) return -1;
  char* end = nullptr;
  const long type = std::strtol(text, &end, 10);
  return end == text ? -1 : static_cast<int>(type);
}

// The UART type from the device itself, where this user may open it.
int DeviceUartType(const std::string& path) {
  const OwnedFd fd(
      open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.Valid()) return -1;
  struct serial_struct info {};
  return ioctl(fd.Get(), TIOCGSERIAL, &info) == 0 ? info.type : -1;
}

// Number of /dev/ttyS0 .. ttyS6 that have a UART behind them.
// Choice: the kernel's sysfs entry answers first, so that every user gets
// the same count whether or not the device may be opened.
int CountSerialPorts() {
  int count = 0;
  for (int n = 0; n <= 6; ++n) {
    const std::string path = "/dev/ttyS" + std::to_string(n);
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) continue;
    int type = SysfsUartType(n);
    if (type < 0) type = DeviceUartType(path);
    if (type > PORT_UNKNOWN) ++count;
  }
  return count;
}

}  // namespace

// Memory (capped at the PC's 640 KB), printers and serial ports present.
Equipment GetEquipment() {
  Equipment eq;
  struct sysinfo info {};
  if (sysinfo(&info) == 0) {
    const unsigned long long kb =
        static_cast<unsigned long long>(info.totalram) * info.mem_unit / 1024;
    eq.memory_kb = kb > 640 ? 640 : static_cast<int>(kb);
  }
  for (int n = 0; n <= 2; ++n) {
    const std::string path = "/dev/lp" + std::to_string(n);
    if (access(path.c_str(), F_OK) == 0) ++eq.printers;
  }
  eq.serial_ports = CountSerialPorts();
  eq.game_port = 0;
  return eq;
}

// LPTn is /dev/lp(n-1), COMn is /dev/ttyS(n-1); opened for writing.
std::optional<File> OpenPort(const std::string& port, std::string* error) {
  std::string upper;
  for (char c : port)
    upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string device;
  if (upper.size() == 4 && upper.compare(0, 3, "LPT") == 0 && upper[3] >= '1' &&
      upper[3] <= '3') {
    device = "/dev/lp" + std::to_string(upper[3] - '1');
  } else if (upper.size() == 4 && upper.compare(0, 3, "COM") == 0 &&
             upper[3] >= '1' && upper[3] <= '7') {
    device = "/dev/ttyS" + std::to_string(upper[3] - '1');
  } else {
    if (error) *error = "No such device";
    return std::nullopt;
  }
  // Choice: a port that is not a character device is refused, so that a
  // missing device never becomes a file of that name.
  struct stat st {};
  if (stat(device.c_str(), &st) != 0) {
    if (error) *error = real::ErrnoText(errno);
    return std::nullopt;
  }
  if (!S_ISCHR(st.st_mode)) {
    if (error) *error = "No such device";
    return std::nullopt;
  }
  return File::Open(device, File::Mode::kDevice, error);
}

}  // namespace platform
