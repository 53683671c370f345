// The editing rule of the one-line prompts.
#include "shared/line_input.h"

#include "shared/limits.h"

namespace shared {

// Only kErased and kTyped mean that text has changed; after any other result the caller's line is
// as it was.
LineEdit EditLine(std::string& text, int width, const Key& key,
                  bool escape_cancels) {
  if (key.ch == kReturn) return LineEdit::kDone;
  if (key.ch == kEscape && escape_cancels) return LineEdit::kCancelled;
  if (key.ch == kBackspace ||
      (key.Extended() && key.scan == platform::scan::kLeft)) {
    if (text.empty()) return LineEdit::kRefused;
    text.pop_back();
    return LineEdit::kErased;
  }
  if (!key.Extended() && PromptTakes(key.ch)) {
    // With width 20, a line of 19 characters still takes one more; at 20 the key is refused.
    if (static_cast<int>(text.size()) >= width) return LineEdit::kRefused;
    text += PromptCharacter(key.ch);
    return LineEdit::kTyped;
  }
  return LineEdit::kRefused;
}

}  // namespace shared
