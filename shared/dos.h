// DOS services over Linux: file test, version, drive and directory, and the
// machine's equipment.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace shared {

// -1 when the DOS path names a file that can be opened for reading, else 0.
int16_t FileExists(const std::string& dos_path);
struct DosVersion {
  int major = 5;
  int minor = 0;
};
DosVersion GetDosVersion();
// Records the drive letter (every drive is the root on Linux).
void SelectDrive(const std::string& drive);
// The letter last selected ("C" at start).
std::string CurrentDrive();
// 0 when the directory became current, 1 when it could not be entered.
int16_t ChangeDirectory(const std::string& dos_path);
platform::Equipment GetEquipment();

}  // namespace shared
