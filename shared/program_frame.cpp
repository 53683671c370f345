// The helpers every screen of the three programs uses on the program frame.
#include "shared/program_frame.h"

#include <cassert>

namespace shared {

void PutText(ProgramFrame& f, int row, int col, int fg,
             const std::string& text) {
  PutTextIn(f, row, col, fg, f.settings.colors.background, text);
}

// The colours stay set and the cursor stays behind the text, so PutTextHere can carry on the same
// line.
void PutTextIn(ProgramFrame& f, int row, int col, int fg, int bg,
               const std::string& text) {
  SetColor(f.screen, fg, bg);
  Locate(f.screen, row, col);
  Print(f.screen, text);
}

void PutTextHere(ProgramFrame& f, int fg, const std::string& text) {
  SetColor(f.screen, fg, f.settings.colors.background);
  Print(f.screen, text);
}

void Click(const ProgramFrame& f) { KeyClick(f.settings); }

void ErrorBeep(const ProgramFrame& f) { ErrorTone(f.settings); }

// Only the reference to depth is kept, for the destructor to count down, so the caller's counter
// must outlive the guard.
StepGuard::StepGuard(int& depth, int& max_depth) : depth_(depth) {
  ++depth_;
  // The peak is noted before the assert, so a nested step leaves 2 in max_depth even where NDEBUG
  // removes the check.
  if (depth_ > max_depth) max_depth = depth_;
  assert(depth_ == 1);
}

StepGuard::~StepGuard() { --depth_; }

}  // namespace shared
