// BWINDOW: draws a framed box straight into the grid, at once or growing out
// of its centre, with an optional bracketed title and a shadow.
#include "shared/window.h"

#include <algorithm>

namespace shared {
namespace {

// One side character serves the left and right edges, and one top character fills the whole upper
// edge.
struct FrameChars {
  uint8_t top_left, top, top_right, side, bottom_left, bottom, bottom_right;
};

// A style outside 1 to 4 still gets a frame, made of blanks that overwrite what lies under it.
FrameChars StyleChars(int style) {
  switch (style) {
    case 1:
      return {218, 196, 191, 179, 192, 196, 217};
    case 2:
      return {201, 205, 187, 186, 200, 205, 188};
    case 3:
      return {214, 196, 183, 186, 211, 196, 189};
    case 4:
      return {213, 205, 184, 179, 212, 205, 190};
    default:
      return {' ', ' ', ' ', ' ', ' ', ' ', ' '};
  }
}

// The width counts the fill only, so the result is two characters longer.
std::string Line(uint8_t first, uint8_t fill, uint8_t last, int width) {
  return std::string(1, static_cast<char>(first)) +
         std::string(static_cast<size_t>(width), static_cast<char>(fill)) +
         std::string(1, static_cast<char>(last));
}

// Draws the box once at interior rectangle (t, l, b, r).
void DrawBox(Screen& s, int t, int l, int b, int r, int style, int frame_fg,
             int frame_bg, int shadow, int title_fg, const std::string& title) {
  const int w = r - l + 1;
  const uint8_t attr = MakeAttribute(frame_fg, frame_bg);
  const FrameChars f = StyleChars(style);
  std::string top = Line(f.top_left, f.top, f.top_right, w);
  const std::string middle = Line(f.side, ' ', f.side, w);
  const std::string bottom = Line(f.bottom_left, f.bottom, f.bottom_right, w);
  bool separate_title = false;
  // The title needs w - 3 or fewer characters, else it is left out. With w = 10, seven fit: with
  // brackets they fill places 1 to 9 of the 12, leaving one fill character before the corner.
  if (!title.empty() && static_cast<int>(title.size()) <= (w + 2) - 5) {
    top.replace(1, title.size() + 2, "[" + title + "]");
    separate_title = title_fg != -1;
  }
  WriteDirect(s, top, t - 1, l - 1, attr);
  // The brackets keep the frame colour; only the text after "[", at l + 1, is written again.
  if (separate_title) {
    WriteDirect(s, title, t - 1, l + 1, MakeAttribute(title_fg, frame_bg));
  }
  for (int row = t; row <= b; ++row) WriteDirect(s, middle, row, l - 1, attr);
  WriteDirect(s, bottom, b + 1, l - 1, attr);
  if (shadow != 0) {
    // As 0 means no shadow, -1 is the way to ask for attribute 0.
    const uint8_t shadow_attr = shadow == -1 ? 0 : static_cast<uint8_t>(shadow);
    // The shadow falls two columns to the left and one row down, so it starts beside the first
    // interior row.
    for (int row = t; row <= b + 1; ++row) {
      WriteDirect(s, "\xB0\xB0", row, l - 3, shadow_attr);
    }
    WriteDirect(s, std::string(static_cast<size_t>(w + 2), '\xB0'), b + 2,
                l - 3, shadow_attr);
  }
}

}  // namespace

void DrawWindow(Screen& s, int top, int left, int bottom, int right, int& style,
                int frame_fg, int frame_bg, int& explode, int& shadow,
                int title_fg, std::string& title) {
  // The cursor is still hidden on return.
  ShowCursor(s, false);
  SetFocus(s, 0, 0);
  // StyleChars has no case 5, so the frame comes out blank.
  if (style == 0) style = 5;
  if (explode == -1) {
    const int hw = (right - left + 1) / 2;
    const int hh = (bottom - top + 1) / 2;
    // An even size starts with the edges crossed: columns 10 to 19 give cl = 15, cr = 14. The
    // first step widens them before anything is drawn.
    int cl = left + hw, cr = right - hw, ct = top + hh, cb = bottom - hh;
    while (true) {
      // Columns grow by three and are clamped to the target; rows grow by one and cannot
      // overshoot. Each box covers the last one and its shadow, so nothing is erased between
      // steps.
      if (left < cl) cl = std::max(left, cl - 3);
      if (right > cr) cr = std::min(right, cr + 3);
      if (top < ct) ct = ct - 1;
      if (bottom > cb) cb = cb + 1;
      DrawBox(s, ct, cl, cb, cr, style, frame_fg, frame_bg, shadow, title_fg,
              title);
      if (cl == left && cr == right && ct == top && cb == bottom) break;
    }
  } else {
    DrawBox(s, top, left, bottom, right, style, frame_fg, frame_bg, shadow,
            title_fg, title);
  }
  title.clear();
  shadow = 0;
  explode = 0;
}

}  // namespace shared
