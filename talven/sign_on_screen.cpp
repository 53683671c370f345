// The sign-on screen: the frame, title, date and running clock, the logo in
// the menu area, and the screen blanker that the clock starts after the
// configured idle time. Owns nothing beyond the clock state it updates.
#include <algorithm>

#include "shared/shell_title.h"
#include "talven/shell.h"

namespace talven {
namespace {

constexpr int kLogoRow = 8;
constexpr int kLogoColumn = 4;
constexpr uint8_t kSun = 15;  // ☼, shown while the screen is blanked
// Cells of the date in the bottom box: columns 9 to 26.
constexpr size_t kDateWidth = 18;

std::string Repeat(int n, uint8_t ch) {
  return std::string(static_cast<size_t>(n), static_cast<char>(ch));
}

std::string TwoDigits(int n) {
  return std::string(1, static_cast<char>('0' + n / 10 % 10)) +
         static_cast<char>('0' + n % 10);
}

// Draws the ten rows of the frame in the frame colour.
void DrawFrame(ShellState& st) {
  const int fg = st.settings.colors.frame;
  const std::string side(1, static_cast<char>(186));
  PutText(st, 1, 1, fg, Repeat(1, 201) + Repeat(78, 205) + Repeat(1, 187));
  for (int row = 2; row <= 4; ++row) {
    PutText(st, row, 1, fg, side + std::string(78, ' ') + side);
  }
  PutText(st, 5, 1, fg,
          Repeat(1, 204) + Repeat(34, 205) + Repeat(1, 203) + Repeat(43, 205) +
              Repeat(1, 185));
  PutText(st, 6, 1, fg,
          side + std::string(34, ' ') + side + std::string(43, ' ') + side);
  PutText(st, 7, 1, fg,
          Repeat(1, 200) + Repeat(34, 205) + Repeat(1, 202) + Repeat(43, 205) +
              Repeat(1, 188));
  PutText(st, 23, 1, fg,
          Repeat(1, 201) + Repeat(25, 205) + Repeat(1, 203) + Repeat(19, 205) +
              Repeat(1, 203) + Repeat(32, 205) + Repeat(1, 187));
  PutText(st, 24, 1, fg,
          side + std::string(25, ' ') + side + std::string(19, ' ') + side +
              std::string(32, ' ') + side);
  PutText(st, 25, 1, fg,
          Repeat(1, 200) + Repeat(25, 205) + Repeat(1, 202) + Repeat(19, 205) +
              Repeat(1, 202) + Repeat(32, 205) + Repeat(1, 188));
}

// Writes one block of the logo from its row; the line ends it carries are
// not shown.
// Choice: carriage return and line feed are skipped rather than moving the
// cursor, and a block never runs past column 80, so that a logo with short
// or long lines cannot write over the frame.
void ShowLogoBlock(ShellState& st, int row, const std::string& block) {
  std::string shown;
  for (char ch : block) {
    if (ch != '\r' && ch != '\n') shown += ch;
  }
  shown.resize(std::min<size_t>(shown.size(), 80 - kLogoColumn + 1));
  PutText(st, row, kLogoColumn, st.settings.colors.title, shown);
}

}  // namespace

// The time field: the hour of a 12-hour clock in two places, ":MM:SS" and
// the suffix.
std::string ClockText(const platform::DateTime& now) {
  int h = now.hour;
  std::string suffix = " am ";
  // The three cases exclude each other: midnight is 12 am.
  if (h == 0) {
    h = 12;
  } else if (h == 12) {
    suffix = " pm ";
  } else if (h > 12) {
    h -= 12;
    suffix = " pm ";
  }
  const std::string hour = h < 10 ? " " + std::to_string(h) : std::to_string(h);
  return hour + ":" + TwoDigits(now.minute) + ":" + TwoDigits(now.second) +
         suffix;
}

// The date line, for instance "March 7, 2026".
std::string DateLine(const std::vector<std::string>& month_names,
                     const platform::DateTime& now) {
  const std::string month =
      now.month >= 1 && now.month <= static_cast<int>(month_names.size())
          ? month_names[static_cast<size_t>(now.month - 1)]
          : std::string();
  return month + " " + std::to_string(now.day) + ", " +
         std::to_string(now.year);
}

// Draws the frame, labels, title and clock, then the logo or the sign-on.
ShellStep DrawSignOnScreen(ShellState& st) {
  const shared::Colors& c = st.settings.colors;
  shared::SetColor(st.screen, c.frame, c.background);
  shared::Cls(st.screen);
  shared::Locate(st.screen, 1, 1);
  shared::ShowCursor(st.screen, false);
  DrawFrame(st);
  PutText(st, 24, 3, c.title, "DATE:");
  PutText(st, 24, 29, c.title, "TIME:");
  const std::string& title = st.settings.system_title;
  PutText(st, 3, 40 - static_cast<int>(title.size()) / 2, c.title, title);
  UpdateClock(st);
  if (st.settings.mouse == 1) InitMouse(st);
  if (st.user.user_name.empty()) return ShellStep::ShowLogo;
  ClearMenuArea(st);
  return ShellStep::SignOn;
}

// Shows LOGO.TXT in the menu area; every menu starts again at its first
// entry; then the sign-on.
ShellStep ShowLogo(ShellState& st) {
  ShowDoing(st, shared::kDoingSignOn);
  if (st.settings.mouse == 1) MouseHide(st);
  // The file test of FileExists, on the path looked up once.
  const std::string path = SystemPath(st, "LOGO.TXT");
  const bool exists = platform::IsReadableFile(path);
  ClearMenuArea(st);
  if (exists) {
    std::string bytes;
    std::string error;  // a logo that cannot be read is left out
    if (platform::ReadWholeFile(path, shared::kLogoFileLimit, &bytes, &error)) {
      for (int i = 0; i < shared::kLogoBlocks; ++i) {
        const size_t start = static_cast<size_t>(i) * shared::kLogoBlockSize;
        if (start >= bytes.size()) break;
        ShowLogoBlock(st, kLogoRow + i,
                      bytes.substr(start, shared::kLogoBlockSize));
      }
    }
  }
  st.menu.remembered_main.clear();
  st.menu.remembered_sub.clear();
  return ShellStep::SignOn;
}

// Redraws the date when the day changed and the time always; counts idle
// seconds and blanks the screen when they reach the delay; notes when the
// idle sign-off is due.
void UpdateClock(ShellState& st) {
  const int row = st.screen.grid.cursor_row;
  const int col = st.screen.grid.cursor_col;
  const platform::DateTime now = platform::Now();
  const std::string day = TwoDigits(now.day);
  if (day != st.clock.day_shown) {
    st.clock.day_shown = day;
    // Choice: the date is padded to the end of its box, so that a shorter
    // date (a new month) leaves no characters of the longer one behind.
    std::string line = DateLine(st.month_names, now);
    if (line.size() < kDateWidth) line.resize(kDateWidth, ' ');
    shared::ShowCursor(st.screen, false);
    PutText(st, 24, 9, st.settings.colors.text, line);
  }
  shared::ShowCursor(st.screen, false);
  PutText(st, 24, 35, st.settings.colors.text, ClockText(now));
  const int s = now.minute * 60 + now.second;
  if (st.clock.delay != 0 && s != st.clock.second_seen) {
    ++st.clock.idle;
    st.clock.second_seen = s;
  }
  if (st.clock.delay != 0 && st.clock.idle == st.clock.delay) BlankScreen(st);
  // The wait loop that called signs the user off when the time is up.
  IdleSignOffDue(st);
  shared::Locate(st.screen, row, col);
}

// Hides the screen until a key or a button press; that key is consumed.
void BlankScreen(ShellState& st) {
  shared::Screen& screen = st.screen;
  const uint8_t fg = screen.fg;
  const uint8_t bg = screen.bg;
  const bool cursor_visible = screen.grid.cursor_visible;
  st.screen_buffer = shared::SaveRegion(screen, 1, 1, 25, 80);
  // Cleared in the colour the clock left; only the sun blinks.
  shared::Cls(screen);
  shared::Locate(screen, 1, 1);
  shared::ShowCursor(screen, false);
  const int title = st.settings.colors.title;
  shared::SetColor(screen, title < 16 ? title + 16 : title,
                   st.settings.colors.background);
  shared::Print(screen, std::string(1, static_cast<char>(kSun)));
  const shared::PollResult input = WaitKeyOrPress(st, false);
  if (st.settings.mouse == 1 &&
      (input.left_presses == 1 || input.right_presses == 1)) {
    WaitButtonsReleased(st, false);
  }
  shared::RestoreRegion(screen, st.screen_buffer, 1, 1, 25, 80);
  screen.fg = fg;
  screen.bg = bg;
  screen.grid.cursor_visible = cursor_visible;
  st.clock.idle = 0;
}

}  // namespace talven
