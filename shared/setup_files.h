// Records of the configuration files that the setup program writes and the
// programs read: the main menu file, the sub-menu file, the user file and the
// logo. Readers and writers live side by side so that they agree byte for
// byte.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shared/settings.h"

namespace shared {

inline constexpr int kMainRecordSize = 68;
inline constexpr int kSubRecordSize = 128;
inline constexpr int kSubBlockSize = 26;
inline constexpr int kAccessMaskSize = 15;
inline constexpr int kLogoBlocks = 15;
inline constexpr int kLogoBlockSize = 74;
inline constexpr size_t kLogoFileLimit =
    static_cast<size_t>(kLogoBlocks) * kLogoBlockSize;
// Record numbers of the menu files are 16-bit: no record lies beyond this.
inline constexpr int kLastMenuRecord = 32767;
// Choice: the user file has no size of its own; what lies beyond this many
// bytes (tens of thousands of users) is not read.
inline constexpr size_t kUserFileLimit = size_t{1} << 20;

using AccessMask = std::array<uint8_t, kAccessMaskSize>;

// True when access number n (0-119) has its bit set in the mask.
bool AccessAllowed(const AccessMask& mask, int access_number);
void AllowAccess(AccessMask& mask, int access_number);

struct MainMenuRecord {
  std::string title;     // trailing blanks removed
  uint8_t sub_menu = 0;  // descrambled
  std::string password;  // descrambled
  AccessMask access{};
};

// One 68-byte record; the key stream runs through the sub-menu byte and the
// password with its trailing blanks removed.
std::string EncodeMainMenuRecord(KeyStream& ks, const MainMenuRecord& r);
MainMenuRecord DecodeMainMenuRecord(KeyStream& ks, const std::string& bytes);
// True when password, scrambled from ks's position, ends in a blank, which
// the reader would strip.
bool ScrambledEndsInBlank(KeyStream ks, const std::string& password);
// The main menu file from key position 1; false with a reason for a record
// the reader would not take back as written.
[[nodiscard]] bool EncodeMainMenuFile(
    const std::vector<MainMenuRecord>& records, std::string* bytes,
    std::string* error);

struct SubMenuRecord {
  std::string title;     // trailing blanks removed
  std::string password;  // as stored, 20
  AccessMask access{};
  std::string drive;      // as stored, 1
  std::string directory;  // as stored, 30
  std::string command;    // as stored, 30
};
std::string EncodeSubMenuRecord(const SubMenuRecord& r);
SubMenuRecord DecodeSubMenuRecord(const std::string& bytes);
// The sub-menu file from blocks keyed by sub-menu number (0-255); false with
// a reason for a field too long or a blank title.
[[nodiscard]] bool EncodeSubMenuFile(
    const std::map<int, std::vector<SubMenuRecord>>& blocks, std::string* bytes,
    std::string* error);

struct UserRecord {
  std::string name;
  int access_number = 0;  // 0-255
  std::string password;   // plain
};
// One line of the user file (CR LF ended), scrambled from the key position.
std::string EncodeUserLine(KeyStream& ks, const UserRecord& u);
// The two items of one line of the user file as stored.
struct UserLine {
  std::string name;
  std::string password_field;
};
// Splits the user file into its lines of two items.
std::vector<UserLine> ParseUserFile(const std::string& bytes);
// The user file from key position 1; false with a reason for an entry the
// reader would misread.
[[nodiscard]] bool EncodeUserFile(const std::vector<UserRecord>& users,
                                  std::string* bytes, std::string* error);
// Looks a name up as the shell does: the key position runs from 1 through
// the password fields passed over.
std::optional<UserRecord> FindUser(KeyStream& ks, const std::string& bytes,
                                   const std::string& name);

// LOGO.TXT from up to 15 lines: each padded or cut to 72 characters and
// ended by CR LF.
std::string EncodeLogo(const std::vector<std::string>& lines);

// Writes bytes to path through a temporary file beside it and a rename.
[[nodiscard]] bool WriteFileAtomic(const std::string& path,
                                   const std::string& bytes,
                                   std::string* error);

}  // namespace shared
