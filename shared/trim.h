// Blanks at the ends of fixed-width fields: cutting them off and padding a
// text out to its field. Each name says which end it works on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace shared {

// The text without the blanks at its right end.
std::string TrimRight(std::string_view text);

// The text without the blanks at either end.
std::string TrimBoth(std::string_view text);

// The text without the blanks and zero bytes at its right end (a field
// padded with either).
std::string TrimRightBlanksAndZeros(std::string_view text);

// The text cut to width, or padded to it with blanks at its right end.
std::string PadRight(std::string_view text, size_t width);

}  // namespace shared
