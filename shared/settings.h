// The settings file TALVEN.SET and the key-stream scrambler that it, the main
// menu file and the user file share. The key position is one per program and
// lives in KeyStream, owned by the program's state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shared/hand_over.h"
#include "shared/screen.h"

#ifndef TALVEN_SCRAMBLER_KEY
#define TALVEN_SCRAMBLER_KEY "QUADRIVENTOLSKA"
#endif

namespace shared {

// The scrambler key is part of the file formats; the build may set another.
inline constexpr char kScramblerKey[] = TALVEN_SCRAMBLER_KEY;
inline constexpr int kSettingsSize = 229;
inline constexpr int kSystemDirectoryOffset = 51;

struct KeyStream {
  int position = 1;  // runs 1..14 and back to 1
};

// Decodes text from the current key position (and advances it). Scrambling
// is the same operation.
std::string Descramble(KeyStream& ks, const std::string& text);
void ResetKeyPosition(KeyStream& ks);
void SkipKeyPositions(KeyStream& ks, int n);

struct Settings {
  std::string system_title;
  std::string system_drive;      // raw, 1 character
  std::string system_directory;  // "." when empty
  std::string setup_password;
  std::string dos_password;
  std::string dos_exit_command;
  int16_t sign_on_security = 0;
  int16_t logging = 0;
  int16_t mouse = 0;
  Colors colors;
  std::string screen_blank_delay;  // raw, 5 characters "MM:SS"
  int16_t password_attempts = 0;
  int16_t auto_run = 0;
  int16_t letter_select = 0;
  int16_t key_click = 0;
  int16_t key_click_frequency = 0;
  int16_t error_tone = 0;
  int16_t error_tone_frequency = 0;
  std::string reserved;  // raw, 7 characters
};

// How a field is laid out in the settings file.
enum class SettingKind {
  kText,    // blank-padded text, read back without the trailing blanks
  kRaw,     // characters kept exactly as they are
  kNumber,  // a 16-bit number as left-justified decimal text
  kCode,    // one byte, 0-255
};

// How a text field is written in the configuration file.
enum class SettingText {
  kScreen,    // shown on the PC screen: the PC character set, as glyphs
  kSystem,    // a path or a command: the bytes as written
  kPassword,  // a screen text that dump hides
};

// One field of the settings file: its name in messages, its key in the
// configuration ("colors.K" is K in [settings.colors]), its place and
// width, how it is stored, the member it fills, and the value it has when
// the configuration leaves it out. Decoding, encoding, the problems check,
// the configuration reader and writer all walk the table, so a new setting
// is one row.
struct SettingField {
  const char* name = "";
  const char* key = "";
  int offset = 0;
  int width = 0;
  SettingKind kind = SettingKind::kText;
  SettingText text = SettingText::kScreen;       // kText and kRaw only
  std::string Settings::*text_member = nullptr;  // kText and kRaw
  int16_t Settings::*number_member = nullptr;    // kNumber
  int Colors::*code_member = nullptr;            // kCode
  const char* default_text = "";                 // kText and kRaw
  int default_number = 0;                        // kNumber and kCode
};

// The fields of the settings file in file order; a SettingProblem names one
// by its place.
inline constexpr int kSettingFields = 25;
inline constexpr int kSystemDriveField = 1;
inline constexpr int kSystemDirectoryField = 2;
extern const SettingField kSettingTable[kSettingFields];

// The text member of a kText or kRaw field.
std::string& SettingTextOf(Settings& s, const SettingField& f);
const std::string& SettingTextOf(const Settings& s, const SettingField& f);
// The value of a kNumber or kCode field, and storing one (a number is cut
// to 16 bits as the member holds it).
int SettingNumberOf(const Settings& s, const SettingField& f);
void SetSettingNumber(Settings& s, const SettingField& f, int value);
// True for the fields of [settings.colors]; the key within it.
bool IsColorSetting(const SettingField& f);
std::string ColorKey(const SettingField& f);

// Decodes 229 characters of the settings file.
Settings DecodeSettings(KeyStream& ks, const std::string& bytes);
// Encodes settings into the 229 bytes the readers expect (texts padded or
// cut to their widths).
std::string EncodeSettings(const Settings& s);

// A setting that EncodeSettings cannot store as it stands: its place in the
// file, its name, and what is wrong ("is 51 characters long; the file has
// room for 50").
struct SettingProblem {
  int field = 0;
  std::string name;
  std::string text;
};
// Every such setting (a text too long, a number with too many digits, a
// code outside 0-255, a drive that is not one character), in file order.
std::vector<SettingProblem> SettingsProblems(const Settings& s);

// Reads TALVEN.SET from the current directory into settings, stores the
// system drive and directory into the hand-over block. False with a reason
// when the file is missing or short.
[[nodiscard]] bool ReadSettings(KeyStream& ks, HandOver& block,
                                Settings* settings, std::string* error);

// The numeric value of a number field: blanks ignored, optional sign, digits
// up to the first other character; no digits give 0.
int16_t NumberValue(const std::string& text);
// Screen-blank delay in seconds from its raw five characters.
int BlankDelaySeconds(const std::string& raw);

// DOS path of a file in the system directory: "D:\DIR\NAME".
std::string SystemFile(const Settings& s, const std::string& name);
// The Linux path of the system directory. The directory itself is looked
// up, not a name in it that may be missing (which would mean a search of
// the directory each time).
std::string LinuxSystemDirectory(const Settings& s);

// The key click and the error tone of the settings.
void KeyClick(const Settings& s);
void ErrorTone(const Settings& s);

}  // namespace shared
