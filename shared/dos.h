// DOS services over Linux: file test, drive and directory, and the
// machine's equipment.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace shared {

// -1 when the DOS path names a file that can be opened for reading, else 0.
int16_t FileExists(const std::string& dos_path);
// Selects a drive: every drive is the root of the one tree on Linux, so
// nothing changes.
void SelectDrive(const std::string& drive);
// 0 when the directory became current, 1 when it could not be entered.
int16_t ChangeDirectory(const std::string& dos_path);
platform::Equipment GetEquipment();

}  // namespace shared
