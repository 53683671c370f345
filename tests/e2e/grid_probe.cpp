// A test program for the real console: draws a frame, the glyphs of the
// control codes and some colours, then shows every key it reads as its code
// and scan code. q ends it; m turns the mouse on or off, p its pointer;
// x runs a command.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "shared/screen.h"

namespace {

constexpr uint8_t kPlain = 0x07;

// The frame of double lines around the whole screen.
void DrawFrame(shared::Screen& s) {
  const std::string top = "\xC9" + std::string(78, '\xCD') + "\xBB";
  const std::string bottom = "\xC8" + std::string(78, '\xCD') + "\xBC";
  shared::WriteDirect(s, top, 1, 1, kPlain);
  shared::WriteDirect(s, bottom, 25, 1, kPlain);
  for (int row = 2; row <= 24; ++row) {
    shared::WriteDirect(s, "\xBA", row, 1, kPlain);
    shared::WriteDirect(s, "\xBA", row, 80, kPlain);
  }
}

// Writes text on a row from column 3, blanking the rest of the row.
void Line(shared::Screen& s, int row, const std::string& text) {
  std::string padded = text.substr(0, 76);
  padded.resize(76, ' ');
  shared::WriteDirect(s, padded, row, 3, kPlain);
}

void DrawStatic(shared::Screen& s, bool mouse_installed) {
  DrawFrame(s);
  Line(s, 2, "GRID PROBE");
  std::string glyphs;
  for (int ch = 1; ch <= 31; ++ch) glyphs += static_cast<char>(ch);
  glyphs += '\x7F';
  Line(s, 3, "GLYPHS ");
  shared::WriteDirect(s, glyphs, 3, 10, kPlain);
  Line(s, 4, "COLOR ");
  shared::WriteDirect(s, "YB", 4, 9, shared::MakeAttribute(14, 1));
  shared::WriteDirect(s, "WR", 4, 12, shared::MakeAttribute(15, 4));
  shared::WriteDirect(s, "BG", 4, 15, shared::MakeAttribute(26, 0));
  for (int fg = 0; fg < 16; ++fg) {
    const char digit = "0123456789ABCDEF"[fg];
    shared::WriteDirect(s, std::string(1, digit), 4, 18 + fg,
                        shared::MakeAttribute(fg, fg == 0 ? 7 : 0));
  }
  Line(s, 5, std::string("MOUSE ") + (mouse_installed ? "yes" : "no"));
}

}  // namespace

int main() {
  platform::SetProgramName("grid_probe");
  std::string why;
  if (!platform::ConsoleStart(&why)) {
    std::fprintf(stderr, "grid_probe: needs a terminal\n");
    return 1;
  }
  shared::Screen s;
  const bool mouse_installed = platform::MouseInstalled();
  DrawStatic(s, mouse_installed);
  Line(s, 6, "KEY none");
  std::vector<std::string> history;
  bool mouse_on = false;
  bool pointer_on = false;
  for (;;) {
    const platform::MouseReport m = platform::MouseRead();
    platform::MouseShowPointer(pointer_on ? m.row : 0, m.col);
    Line(s, 8,
         "MOUSE " + std::to_string(m.row) + " " + std::to_string(m.col) +
             (m.left ? " L" : " -") + (m.right ? " R" : " -") + " ON " +
             (mouse_on ? "1" : "0"));
    shared::Present(s);
    const platform::Key key = platform::ConsoleReadKey(200);
    if (key.Empty()) {
      const int left = platform::MouseTakePresses(0);
      const int right = platform::MouseTakePresses(1);
      if (left + right > 0) {
        history.push_back("P" + std::to_string(left) + "." +
                          std::to_string(right));
      }
    } else {
      if (key.ch == 'q') break;
      if (key.ch == 'c') history.clear();
      if (key.ch == 'm') {
        mouse_on = !mouse_on;
        platform::MouseEnable(mouse_on);
      }
      if (key.ch == 'p') pointer_on = !pointer_on;
      if (key.ch == 'x') {
        platform::ConsoleSuspend();
        std::string error;
        platform::RunCommand(
            "printf 'IN COMMAND\\n'; read line; printf 'READ %s\\n' \"$line\"",
            "/", &error);
        platform::ConsoleResume();
      }
      Line(s, 6,
           "KEY " + std::to_string(key.ch) + " " + std::to_string(key.scan));
      history.push_back(std::to_string(key.ch) + "." +
                        std::to_string(key.scan));
    }
    while (history.size() > 10) history.erase(history.begin());
    std::string text = "HISTORY";
    for (const std::string& h : history) text += " " + h;
    Line(s, 7, text);
  }
  platform::ConsoleStop();
  return 0;
}
