// Start-up, the step loop and the main menu of ruvak, with the small output
// and key helpers every screen of the program uses. The main menu owns the
// last choice and resets the output file name each time it is shown.
#include <cstdio>

#include "ruvak/report.h"
#include "shared/bar_menu.h"
#include "shared/hand_over.h"
#include "shared/seat_note.h"
#include "shared/shell_title.h"

namespace ruvak {

// Takes the program from its hand-over to the console and then through its screens.
// RunReportProgram prints the banner and ends when no user name was handed over; otherwise it
// starts the console, lets StartReport fill the state and enters RunReportLoop. A step runs one
// screen to its end and returns the next step, with ReportState carrying everything between them.
// The print helpers set the colours on each call, so a screen need not restore them, and GetKey
// records the key and time that the click and display helpers read.
const char* const kMonthNames[13] = {
    "",     "January", "February",  "March",   "April",    "May",     "June",
    "July", "August",  "September", "October", "November", "December"};
// Entries 0 to 2 follow the sort codes, and entries 3 to 5 are the output codes plus 3. The order
// must match those constants, since the form indexes by them.
const char* const kOptionLabels[6] = {"USERNAME", "APPLICATION", "DATE",
                                      "SCREEN",   "DISK",        "PRINTER"};

namespace {

constexpr int kMenuItems = 3;
const char* const kMenuTexts[kMenuItems] = {"Print Report", "Delete Log File",
                                            "Printer Configuration"};
constexpr int kFirstItemRow = 12;
constexpr int kItemCol = 29;
constexpr int64_t kPresentIntervalMs = 30;
constexpr int kClockReadEveryCalls = 32;

}  // namespace

// From column 1 it goes to the last column of the row above; at row 1, column 1 it stays put.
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
  // The end of the wait counts as a showing, so PresentSometimes holds off for the full interval
  // after a key.
  st.last_present_ms = platform::MonotonicMs();
  return st.last_key;
}

void ClickIfPending(ReportState& st) {
  if (!st.last_key.Empty()) Click(st);
}

int64_t RunClockMs(ReportState& st) {
  if (--st.clock_reads_left < 0) {
    st.clock_reads_left = kClockReadEveryCalls - 1;
    st.run_clock_ms = platform::MonotonicMs();
  }
  return st.run_clock_ms;
}

bool PresentDue(ReportState& st) {
  return RunClockMs(st) - st.last_present_ms >= kPresentIntervalMs;
}

void PresentSometimes(ReportState& st) {
  if (PresentDue(st)) {
    shared::Present(st.screen);
    st.last_present_ms = st.run_clock_ms;
  }
}

void PresentNow(ReportState& st) {
  shared::Present(st.screen);
  st.last_present_ms = platform::MonotonicMs();
}

// The blank stands in for a plus sign, so 12 gives " 12", 0 gives " 0" and -5 gives "-5".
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
  PutText(st, row, 2, st.settings.colors.text, std::string(78, ' '));
  const int col = 40 - static_cast<int>(shown.size()) / 2;
  PutText(st, row, col < 2 ? 2 : col, st.settings.colors.title, shown);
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
  // Adding or taking 16 toggles blinking: 7 becomes 23 and 23 becomes 7. It needs the colours just
  // read from the settings.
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
  if (st.hand_over.user.user_name.empty()) {
    std::fputs(BannerText().c_str(), stdout);
    std::fflush(stdout);
    platform::Bell();
    return 0;
  }
  std::string why;
  if (!platform::ConsoleStart(&why)) {
    std::fprintf(stderr, "ruvak: %s\n",
                 why.empty() ? "needs a terminal" : why.c_str());
    return 1;
  }
  if (!StartReport(st, &why)) platform::Fatal(why);
  // Started from the setup hub: the user's shell is still in setup.
  shared::ShowActivity(st.settings, shared::kDoingSetup,
                       st.hand_over.user.user_name);
  // Ended before it hands back, the program finishes the stay in setup that
  // the shell began in this process.
  platform::SetEndingHook([&st, note = shared::SeatNotePath()] {
    shared::FinishSetupStay(st.settings, note);
  });
  RunReportLoop(st, ReportStep::ShowReportMenu);
  platform::SetEndingHook(nullptr);
  platform::ConsoleStop();
  return 0;
}

// Runs one step and names the next.
static ReportStep RunStep(ReportState& st, ReportStep step) {
  const shared::StepGuard guard(st.depth, st.max_depth);
  switch (step) {
    case ReportStep::ShowReportMenu:
      return ShowReportMenu(st);
    case ReportStep::ShowReportForm:
      return ShowReportForm(st);
    case ReportStep::RunReport:
      return RunReport(st);
    case ReportStep::DeleteLogFile:
      return DeleteLogFile(st);
    case ReportStep::ConfigurePrinter:
      return ConfigurePrinter(st);
    case ReportStep::ExitToSetup:
      return ExitToSetup(st);
    case ReportStep::End:
      break;
  }
  return ReportStep::End;
}

ReportStep ExitToSetup(ReportState& st) {
  const std::string why = shared::ChainTo("SETUP.EXE", st.hand_over);
  platform::Fatal("cannot start ./SETUP.EXE: " + why);
}

void RunReportLoop(ReportState& st, ReportStep first) {
  // Steps return to this loop instead of calling one another, so going back and forth between menu
  // and screens does not nest calls.
  ReportStep step = first;
  while (step != ReportStep::End) step = RunStep(st, step);
}

// The main menu: three items under a selection bar; [ESC] hands over to
// the setup program.
ReportStep ShowReportMenu(ReportState& st) {
  const shared::Colors& c = st.settings.colors;
  shared::DrawScreenFrame(st.screen, c, "R U V A K");
  PutText(st, 24, 30, c.title, "[ESC] - EXIT TO SETUP");
  shared::ShowCursor(st.screen, false);
  st.request.output_file = "REPORT.TXT";
  shared::BarMenu menu{kMenuTexts, kMenuItems, kFirstItemRow, kItemCol};
  menu.current = st.last_choice >= 'A' && st.last_choice < 'A' + kMenuItems
                     ? st.last_choice - 'A'
                     : 0;
  shared::DrawBarMenu(st, menu);
  Click(st);
  while (true) {
    switch (shared::BarMenuKey(st, menu, GetKey(st))) {
      case shared::BarKey::kCancelled:
        return ReportStep::ExitToSetup;
      case shared::BarKey::kMoved:
      case shared::BarKey::kRefused:
        continue;
      case shared::BarKey::kChosen:
        break;
    }
    st.last_choice = static_cast<char>('A' + menu.current);
    switch (menu.current) {
      case 0:
        return ReportStep::ShowReportForm;
      case 1:
        return ReportStep::DeleteLogFile;
      default:
        return ReportStep::ConfigurePrinter;
    }
  }
}

}  // namespace ruvak
