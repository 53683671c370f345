// Start-up, the step loop and the main menu of ruvak, with the small output
// and key helpers every screen of the program uses. The main menu owns the
// last choice and resets the output file name each time it is shown.
#include <cstdio>

#include "ruvak/report.h"
#include "shared/hand_over.h"

namespace ruvak {

const char* const kMonthNames[13] = {
    "",     "January", "February",  "March",   "April",    "May",     "June",
    "July", "August",  "September", "October", "November", "December"};
const char* const kOptionLabels[6] = {"USERNAME", "APPLICATION", "DATE",
                                      "SCREEN",   "DISK",        "PRINTER"};

namespace {

constexpr int kMenuItems = 3;
const char* const kMenuTexts[kMenuItems] = {"Print Report", "Delete Log File",
                                            "Printer Configuration"};
constexpr int kFirstItemRow = 12;
constexpr int kItemCol = 29;
constexpr int kBarCol = 31;
constexpr int64_t kPresentIntervalMs = 30;

int ItemRow(int item) { return kFirstItemRow + 2 * item; }

// Prints item (0-based) as the bar shows it, in the given colours.
void PrintBarItem(ReportState& st, int item, int fg, int bg) {
  PrintAtIn(st, ItemRow(item), kBarCol, std::string(" ") + kMenuTexts[item] + " ",
            fg, bg);
}

}  // namespace

void PrintAtIn(ReportState& st, int row, int col, const std::string& text,
               int fg, int bg) {
  shared::SetColor(st.screen, fg, bg);
  shared::Locate(st.screen, row, col);
  shared::Print(st.screen, text);
}

void PrintAt(ReportState& st, int row, int col, const std::string& text,
             int fg) {
  PrintAtIn(st, row, col, text, fg, st.settings.colors.background);
}

void PrintHere(ReportState& st, const std::string& text, int fg) {
  shared::SetColor(st.screen, fg, st.settings.colors.background);
  shared::Print(st.screen, text);
}

void CursorBack(ReportState& st) {
  platform::Grid& g = st.screen.grid;
  if (g.cursor_col > 1) {
    --g.cursor_col;
  } else if (g.cursor_row > 1) {
    --g.cursor_row;
    g.cursor_col = platform::kCols;
  }
}

Key GetKey(ReportState& st) {
  st.last_key = shared::WaitKey(st.screen, st.function_keys);
  st.last_present_ms = platform::MonotonicMs();
  return st.last_key;
}

void ClickIfPending(ReportState& st) {
  if (!st.last_key.Empty()) Click(st);
}

void Click(ReportState& st) { shared::KeyClick(st.settings); }
void Error(ReportState& st) { shared::ErrorTone(st.settings); }

void PresentSometimes(ReportState& st) {
  const int64_t now = platform::MonotonicMs();
  if (now - st.last_present_ms >= kPresentIntervalMs) {
    shared::Present(st.screen);
    st.last_present_ms = now;
  }
}

void PresentNow(ReportState& st) {
  shared::Present(st.screen);
  st.last_present_ms = platform::MonotonicMs();
}

std::string SignedNumber(long value) {
  return (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -value : value);
}

std::string FitMessage(const std::string& text, size_t width) {
  if (text.size() <= width) return text;
  // Choice: a message too long for the row loses the middle of what comes
  // before its reason (the text after the last ": "), so that the reason
  // and what it is about stay in sight.
  const size_t colon = text.rfind(": ");
  const size_t reason = colon == std::string::npos ? text.size() : colon;
  const size_t tail = text.size() - reason;
  if (tail + 3 + 10 > width) return text.substr(0, width);
  const size_t head = width - 3 - tail;
  return text.substr(0, head / 2) + "..." +
         text.substr(reason - (head - head / 2));
}

void ShowMessageRow(ReportState& st, int row, const std::string& text) {
  std::string shown = FitMessage(text, 78);
  PrintAt(st, row, 2, std::string(78, ' '), st.settings.colors.text);
  const int col =
      40 - static_cast<int>(shown.size()) / 2;
  PrintAt(st, row, col < 2 ? 2 : col, shown, st.settings.colors.title);
}

std::string BannerText() {
  return "\nTalven RUVAK Program Version 1.0\n"
         "Please start this program from the setup program SETUP.EXE.\n";
}

bool StartReport(ReportState& st, std::string* error) {
  shared::AssignFunctionKey(st.function_keys, platform::scan::kF5, kF5Code);
  if (!shared::ReadSettings(st.key_stream, st.hand_over, &st.settings, error)) {
    return false;
  }
  const int bar_fg = st.settings.colors.bar_fg;
  st.blink_bar_fg = bar_fg > 15 ? bar_fg - 16 : bar_fg + 16;
  st.request.primary_sort = kNotChosen;
  st.request.secondary_sort = kNotChosen;
  st.request.output_to = kNotChosen;
  st.last_choice = 0;
  return true;
}

int RunReportProgram() {
  platform::SetProgramName("ruvak");
  ReportState st;
  st.hand_over = shared::TakeHandOver();
  // Choice: the hand-over is looked at before the terminal, because the
  // banner goes to the normal screen and needs no terminal.
  if (st.hand_over.user_name.empty()) {
    std::fputs(BannerText().c_str(), stdout);
    std::fflush(stdout);
    platform::Bell();
    return 0;
  }
  std::string why;
  if (!platform::ConsoleStart(&why)) {
    std::fprintf(stderr, "ruvak: %s\n", why.empty() ? "needs a terminal" : why.c_str());
    return 1;
  }
  if (!StartReport(st, &why)) platform::Fatal(why);
  RunReportLoop(st, ReportStep::MainMenu);
  platform::ConsoleStop();
  return 0;
}

// Runs one step and names the next.
static ReportStep RunStep(ReportState& st, ReportStep step) {
  switch (step) {
    case ReportStep::MainMenu:
      return ShowReportMenu(st);
    case ReportStep::ReportForm:
      return ShowReportForm(st);
    case ReportStep::RunReport:
      return RunReport(st);
    case ReportStep::DeleteLog:
      return DeleteLogFile(st);
    case ReportStep::ConfigurePrinter:
      return ConfigurePrinter(st);
    case ReportStep::ExitToSetup: {
      const std::string why = shared::ChainTo("SETUP.EXE", st.hand_over);
      platform::Fatal("cannot start ./SETUP.EXE: " + why);
    }
    case ReportStep::End:
      break;
  }
  return ReportStep::End;
}

void RunReportLoop(ReportState& st, ReportStep first) {
  ReportStep step = first;
  while (step != ReportStep::End) step = RunStep(st, step);
}

// The main menu: three items under a selection bar; [ESC] hands over to
// the setup program.
ReportStep ShowReportMenu(ReportState& st) {
  const shared::Colors& c = st.settings.colors;
  shared::DrawScreenFrame(st.screen, c, "R U V A K");
  PrintAt(st, 24, 30, "[ESC] - EXIT TO SETUP", c.title);
  shared::ShowCursor(st.screen, false);
  st.request.output_file = "REPORT.TXT";
  for (int i = 0; i < kMenuItems; ++i) {
    PrintAt(st, ItemRow(i), kItemCol,
            std::string(1, static_cast<char>('A' + i)) + ") " + kMenuTexts[i],
            c.text);
  }
  int current = st.last_choice >= 'A' && st.last_choice < 'A' + kMenuItems
                    ? st.last_choice - 'A'
                    : 0;
  int previous = current;
  auto redraw = [&]() {
    PrintBarItem(st, previous, c.text, c.background);
    PrintBarItem(st, current, c.bar_fg, c.bar_bg);
    previous = current;
  };
  redraw();
  Click(st);
  while (true) {
    const Key k = GetKey(st);
    int chosen = -1;
    int moved = -1;
    if (IsChar(k, kReturn)) {
      chosen = current;
    } else if (IsChar(k, kEsc)) {
      return ReportStep::ExitToSetup;
    } else if (k.ch >= 'A' && k.ch < 'A' + kMenuItems) {
      chosen = k.ch - 'A';
    } else if (k.ch >= 'a' && k.ch < 'a' + kMenuItems) {
      chosen = k.ch - 'a';
    } else if (IsExtended(k, platform::scan::kUp) ||
               IsExtended(k, platform::scan::kLeft)) {
      moved = current == 0 ? kMenuItems - 1 : current - 1;
    } else if (IsExtended(k, platform::scan::kDown) ||
               IsExtended(k, platform::scan::kRight)) {
      moved = current == kMenuItems - 1 ? 0 : current + 1;
    } else if (IsExtended(k, platform::scan::kHome)) {
      moved = 0;
    } else if (IsExtended(k, platform::scan::kEnd)) {
      moved = kMenuItems - 1;
    } else {
      Error(st);
      continue;
    }
    if (moved >= 0) {
      current = moved;
      redraw();
      Click(st);
      continue;
    }
    current = chosen;
    redraw();
    st.last_choice = static_cast<char>('A' + chosen);
    switch (chosen) {
      case 0:
        return ReportStep::ReportForm;
      case 1:
        return ReportStep::DeleteLog;
      default:
        return ReportStep::ConfigurePrinter;
    }
  }
}

}  // namespace ruvak
