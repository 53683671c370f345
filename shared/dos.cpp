// DOS services over Linux: the file test, the current drive and directory,
// and the machine's equipment. Every drive is the root of the one tree.
#include "shared/dos.h"

namespace shared {
namespace {

// Callers may still end a path with the zero byte that DOS wanted.
std::string WithoutZeroByte(const std::string& dos_path) {
  const size_t zero = dos_path.find('\0');
  return zero == std::string::npos ? dos_path : dos_path.substr(0, zero);
}

}  // namespace

int16_t FileExists(const std::string& dos_path) {
  const std::string name = WithoutZeroByte(dos_path);
  if (name.empty()) return 0;
  return platform::IsReadableFile(platform::LinuxPath(name)) ? -1 : 0;
}

void SelectDrive(const std::string& /*drive*/) {}

int16_t ChangeDirectory(const std::string& dos_path) {
  const std::string name = WithoutZeroByte(dos_path);
  if (name.empty()) return 1;
  return platform::ChangeDir(platform::LinuxPath(name)) ? 0 : 1;
}

platform::Equipment GetEquipment() { return platform::GetEquipment(); }

}  // namespace shared
