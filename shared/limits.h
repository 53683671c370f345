// Field widths and limits of the configuration files and of the prompt that
// takes names and passwords: kept once here for the readers, the writers and
// the setup program's checks.
#pragma once

#include <cstdint>
#include <string>

#include "shared/text.h"

namespace shared {

// TALVEN.SET text fields.
inline constexpr int kSystemTitleWidth = 50;
inline constexpr int kSystemDirectoryWidth = 50;
inline constexpr int kSettingsPasswordWidth = 20;
inline constexpr int kDosExitCommandWidth = 50;
inline constexpr int kBlankDelayWidth = 5;
inline constexpr int kReservedWidth = 7;

// TALVEN.MAN and TALVEN.SUB records.
inline constexpr int kTitleWidth = 32;
inline constexpr int kPasswordWidth = 20;
inline constexpr int kSubDirectoryWidth = 30;
inline constexpr int kSubCommandWidth = 30;
inline constexpr int kMaxAccessNumber = 119;  // a menu entry's access bits
inline constexpr int kMaxSubMenuNumber = 255;

// TALVEN.USR: the access number is one byte.
inline constexpr int kMaxUserAccessNumber = 255;

// LOGO.TXT.
inline constexpr int kLogoLineWidth = 72;

// The shell's prompt for names and passwords takes this many characters.
inline constexpr int kPromptWidth = 20;

// True for a key the prompt takes: codes 32 to 90 and small letters.
inline bool PromptTakes(uint8_t ch) {
  return (ch >= 32 && ch <= 90) || (ch >= 'a' && ch <= 'z');
}

// The character the prompt stores for a key it takes: small letters become
// capitals.
inline char PromptCharacter(uint8_t ch) {
  return static_cast<char>(UpperLetter(ch));
}

// True when every character of text can come out of the prompt, so that a
// stored name or password can be typed.
inline bool PromptCanType(const std::string& text) {
  for (char c : text) {
    const auto code = static_cast<uint8_t>(c);
    if (!PromptTakes(code) || PromptCharacter(code) != c) return false;
  }
  return true;
}

}  // namespace shared
