// Code page 437: the character set of the PC text screen, as Unicode glyphs
// for the terminal and as plain ASCII look-alikes where the locale has no
// Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The glyph of a code page 437 character; 0, 32 and 255 are blanks.
char32_t Cp437ToUnicode(uint8_t ch);
std::string Cp437ToUtf8(uint8_t ch);
// An ASCII character that looks like the glyph.
char Cp437Ascii(uint8_t ch);
// True for the box-drawing characters 179-218.
bool Cp437IsLineDrawing(uint8_t ch);
// The code page 437 character of a Unicode code point, if it has one.
std::optional<uint8_t> UnicodeToCp437(char32_t cp);
// UTF-8 encoding of one code point.
std::string Utf8(char32_t cp);

}  // namespace platform
