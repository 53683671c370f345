// Conversions between the UTF-8 of the configuration file and the bytes of
// the installation's files, and the quoting of TOML strings.
#include "setup/text.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/cp437.h"
#include "shared/text.h"

namespace setup {
namespace {

constexpr char32_t kNoBreakSpace = 0xA0;

// Decodes UTF-8 into code points; false at the first malformed sequence.
bool DecodeUtf8(const std::string& text, std::vector<char32_t>* out) {
  for (size_t i = 0; i < text.size();) {
    size_t n = 0;
    const uint32_t cp = shared::CodePointAt(text, i, &n);
    if (n == 0) return false;
    out->push_back(cp);
    i += n;
  }
  return true;
}

// C0, DEL and the C1 controls: never written raw into the file.
bool IsControl(char32_t cp) {
  return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F);
}

std::string Escape(char32_t cp) {
  switch (cp) {
    case '\b':
      return "\\b";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\f':
      return "\\f";
    case '\r':
      return "\\r";
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    default:
      break;
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(cp));
  return buf;
}

}  // namespace

// Choice: control characters typed as escapes (U+0000-U+001F, U+007F) are
// taken as the bytes of the same value, so that every byte has a spelling.
bool ScreenBytes(const std::string& utf8, std::string* bytes,
                 std::string* error) {
  std::vector<char32_t> cps;
  if (!DecodeUtf8(utf8, &cps)) {
    *error = "is not UTF-8 text";
    return false;
  }
  std::string out;
  for (char32_t cp : cps) {
    if (cp < 0x20 || cp == 0x7F) {
      out += static_cast<char>(cp);
    } else if (cp == kNoBreakSpace) {
      out += static_cast<char>(0xFF);
    } else if (const auto b = platform::UnicodeToCp437(cp)) {
      out += static_cast<char>(*b);
    } else {
      char buf[64];
      std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
      *error = std::string("holds the character ") + platform::Utf8(cp) + " (" +
               buf + "), which the PC screen cannot show";
      return false;
    }
  }
  *bytes = out;
  return true;
}

std::string ScreenText(const std::string& bytes) {
  std::string out;
  for (char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    if (b == 0) {
      out += '\0';
    } else if (b == 0xFF) {
      out += platform::Utf8(kNoBreakSpace);
    } else if (b >= 32 && b < 127) {
      out += c;
    } else {
      out += platform::Cp437ToUtf8(b);
    }
  }
  return out;
}

bool IsUtf8(const std::string& bytes) {
  std::vector<char32_t> cps;
  return DecodeUtf8(bytes, &cps);
}

std::string Latin1ToUtf8(const std::string& bytes) {
  std::string out;
  for (char c : bytes) out += platform::Utf8(static_cast<uint8_t>(c));
  return out;
}

std::string TomlString(const std::string& utf8) {
  std::vector<char32_t> cps;
  if (!DecodeUtf8(utf8, &cps)) return TomlString(Latin1ToUtf8(utf8));
  std::string out = "\"";
  for (char32_t cp : cps) {
    if (IsControl(cp) || cp == kNoBreakSpace || cp == '"' || cp == '\\') {
      out += Escape(cp);
    } else {
      out += platform::Utf8(cp);
    }
  }
  return out + "\"";
}

// Choice: the text begins on the line after the opening quotes (TOML drops
// that first line end), so a text that starts with a line end keeps it.
std::string TomlMultiline(const std::string& utf8) {
  std::vector<char32_t> cps;
  if (!DecodeUtf8(utf8, &cps)) return TomlString(Latin1ToUtf8(utf8));
  bool literal = utf8.find("'''") == std::string::npos &&
                 (utf8.empty() || utf8.back() != '\'');
  for (char32_t cp : cps) {
    if ((IsControl(cp) && cp != '\n' && cp != '\t') || cp == kNoBreakSpace) {
      literal = false;
    }
  }
  // A CR LF pair would be read back as a line end alone.
  if (utf8.find('\r') != std::string::npos) literal = false;
  if (literal) return "'''\n" + utf8 + "'''";
  std::string out = "\"\"\"\n";
  for (char32_t cp : cps) {
    if (cp == '\n') {
      out += '\n';
    } else if (IsControl(cp) || cp == kNoBreakSpace || cp == '"' ||
               cp == '\\') {
      out += Escape(cp);
    } else {
      out += platform::Utf8(cp);
    }
  }
  return out + "\"\"\"";
}

}  // namespace setup
