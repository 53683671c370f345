// Blanks at the ends of fixed-width fields.
#include "shared/trim.h"

namespace shared {
namespace {

std::string_view CutRight(std::string_view text, std::string_view padding) {
  const size_t end = text.find_last_not_of(padding);
  return end == std::string_view::npos ? std::string_view()
                                       : text.substr(0, end + 1);
}

}  // namespace

std::string TrimRight(std::string_view text) {
  return std::string(CutRight(text, " "));
}

std::string TrimBoth(std::string_view text) {
  const std::string_view right = CutRight(text, " ");
  const size_t begin = right.find_first_not_of(' ');
  return begin == std::string_view::npos ? std::string()
                                         : std::string(right.substr(begin));
}

std::string TrimRightBlanksAndZeros(std::string_view text) {
  return std::string(CutRight(text, std::string_view(" \0", 2)));
}

std::string PadRight(std::string_view text, size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

}  // namespace shared
