// The editing rule of the one-line prompts for names and passwords (the
// shell's prompt and the setup password): which key adds, takes back, ends
// or is refused. The caller reads the keys and draws the line its own way.
#pragma once

#include <string>

#include "shared/program_frame.h"

namespace shared {

enum class LineEdit { kDone, kCancelled, kErased, kTyped, kRefused };

// Applies key to text of at most width characters: [RETURN] ends it; [ESC]
// cancels when escape_cancels (else it is refused); [BACKSPACE] and [LEFT]
// take the last character back (refused on an empty line); a key the prompt
// takes is added as the prompt stores it (refused on a full line); any other
// key is refused.
LineEdit EditLine(std::string& text, int width, const Key& key,
                  bool escape_cancels);

}  // namespace shared
