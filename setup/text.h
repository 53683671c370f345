// Texts between the configuration file (UTF-8 TOML) and the installation's
// files (bytes): screen texts in the PC character set, system texts (paths,
// commands, batch files) as the bytes Linux uses, and TOML string quoting.
#pragma once

#include <string>

namespace setup {

// A screen text of the configuration (UTF-8) as PC character bytes; false
// with the first character that has no place in the PC character set.
bool ScreenBytes(const std::string& utf8, std::string* bytes,
                 std::string* error);
// PC character bytes as UTF-8: each byte as its glyph, 0 as U+0000 and 255
// as U+00A0, so that ScreenBytes gives the same bytes back.
std::string ScreenText(const std::string& bytes);

// True when bytes are well-formed UTF-8.
bool IsUtf8(const std::string& bytes);
// Bytes that are not UTF-8, each byte read as the code point of its value.
std::string Latin1ToUtf8(const std::string& bytes);

// A TOML basic string: quotes, with backslash, quote, control characters
// and the no-break space (which looks like a blank) escaped.
std::string TomlString(const std::string& utf8);
// A TOML multi-line string whose value is utf8: a literal one when it can
// hold the text as it stands, otherwise a basic one with escapes.
std::string TomlMultiline(const std::string& utf8);

}  // namespace setup
