// The pop-up window module BWINDOW: a framed box drawn over the screen, at
// once or growing out of its centre, with an optional title and shadow.
#pragma once

#include <string>

#include "shared/screen.h"

namespace shared {

// Draws the box whose interior is rows top..bottom, columns left..right.
// The caller's style 0 becomes 5; explode and shadow are reset to 0 and the
// title to empty, so they hold for one call only.
void DrawWindow(Screen& s, int top, int left, int bottom, int right, int& style,
                int frame_fg, int frame_bg, int& explode, int& shadow,
                int title_fg, std::string& title);

}  // namespace shared
