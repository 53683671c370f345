// What each of the three programs holds whatever its screens: the screen it
// draws on, the settings, the scrambler's key stream, the hand-over block
// and the function keys that arrive as codes; with the helpers every screen
// uses on it (text at a place, the two sounds, the guard of the step loop).
#pragma once

#include <cstdint>
#include <string>

#include "shared/hand_over.h"
#include "shared/input.h"
#include "shared/screen.h"
#include "shared/settings.h"

namespace shared {

// Character codes of the keys every screen reads.
inline constexpr uint8_t kReturn = 13, kEscape = 27, kBackspace = 8;

// A program's state struct begins with the frame (it derives from it), so
// that the helpers below take any program's state.
struct ProgramFrame {
  Screen screen;
  Settings settings;
  KeyStream key_stream;
  HandOver hand_over;
  FunctionKeys function_keys;
};

// Writes text at (row, col) in fg on the settings' background colour.
void PutText(ProgramFrame& f, int row, int col, int fg,
             const std::string& text);
// Writes text at (row, col) in fg on bg.
void PutTextIn(ProgramFrame& f, int row, int col, int fg, int bg,
               const std::string& text);
// Writes text at the cursor in fg on the settings' background colour.
void PutTextHere(ProgramFrame& f, int fg, const std::string& text);

// The key click and the error tone, each when its switch is on.
void Click(const ProgramFrame& f);
void ErrorBeep(const ProgramFrame& f);

// Counts the step functions running at once for a program's step loop; a
// step that called another step instead of returning it would make two.
class StepGuard {
 public:
  StepGuard(int& depth, int& max_depth);
  ~StepGuard();
  StepGuard(const StepGuard&) = delete;
  StepGuard& operator=(const StepGuard&) = delete;

 private:
  int& depth_;
};

}  // namespace shared
