// Small text rules the programs share.
#include "shared/text.h"

namespace shared {

uint8_t UpperLetter(uint8_t ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - 'a' + 'A') : ch;
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    c = static_cast<char>(UpperLetter(static_cast<uint8_t>(c)));
  }
  return out;
}

std::string DirectoryOf(const std::string& linux_path) {
  const size_t slash = linux_path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return linux_path.substr(0, slash);
}

uint32_t CodePointAt(const std::string& text, size_t at, size_t* length) {
  const auto b = static_cast<uint8_t>(text[at]);
  size_t n = 0;
  uint32_t cp = 0;
  *length = 0;
  if (b < 0x80) {
    *length = 1;
    return b;
  }
  if ((b & 0xE0) == 0xC0) {
    n = 2;
    cp = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    n = 3;
    cp = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    n = 4;
    cp = b & 0x07;
  } else {
    return 0;
  }
  if (at + n > text.size()) return 0;
  for (size_t i = 1; i < n; ++i) {
    const auto c = static_cast<uint8_t>(text[at + i]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return 0;
  }
  *length = n;
  return cp;
}

}  // namespace shared
