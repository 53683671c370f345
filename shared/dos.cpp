// DOS services over Linux: the file test, the version, the current drive and
// directory, and the machine's equipment. The current drive is only recorded;
// every drive is the root of the one tree.
#include "shared/dos.h"

namespace shared {
namespace {

char current_drive = 'C';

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

DosVersion GetDosVersion() { return DosVersion{5, 0}; }

// Records the drive whose number is code AND 1Fh, minus 1, as its letter.
void SelectDrive(const std::string& drive) {
  if (drive.empty()) return;
  const int number = (static_cast<unsigned char>(drive[0]) & 0x1F) - 1;
  if (number < 0 || number > 25) return;
  current_drive = static_cast<char>('A' + number);
}

std::string CurrentDrive() { return std::string(1, current_drive); }

int16_t ChangeDirectory(const std::string& dos_path) {
  const std::string name = WithoutZeroByte(dos_path);
  if (name.empty()) return 1;
  return platform::ChangeDir(platform::LinuxPath(name)) ? 0 : 1;
}

platform::Equipment GetEquipment() { return platform::GetEquipment(); }

}  // namespace shared
