// The pop-up window module BWINDOW: a framed box drawn over the screen, at
// once or growing out of its centre, with an optional title and shadow.
#pragma once

#include <string>

#include "shared/screen.h"

namespace shared {

// Draws the box whose interior is rows top..bottom, columns left..right.
// Like the original, it resets the caller's style 0 to 5, explode and shadow
// to 0 and title to empty.
void DrawWindow(Screen& s, int top, int left, int bottom, int right,
                int& style, int frame_fg, int frame_bg, int& explode,
                int& shadow, int title_fg, std::string& title);

}  // namespace shared
