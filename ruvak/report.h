// The usage report program ruvak: its one state record (the program frame,
// report request, menu state), the steps of its loop and
// the screens that the steps run.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "shared/hand_over.h"
#include "shared/input.h"
#include "shared/program_frame.h"
#include "shared/screen.h"
#include "shared/settings.h"

namespace ruvak {

using platform::Key;

// Sort-key codes and output destinations, numbered as the option labels.
inline constexpr int16_t kSortUser = 0, kSortApplication = 1, kSortDate = 2;
inline constexpr int16_t kOutputScreen = 0, kOutputDisk = 1, kOutputPrinter = 2;
inline constexpr int16_t kNotChosen = -1;

using shared::kBackspace;
using shared::kEscape;
using shared::kReturn;
inline constexpr uint8_t kF5Code = 5;

// Month names 1..12 (entry 0 unused) and the option labels 0..5.
extern const char* const kMonthNames[13];
extern const char* const kOptionLabels[6];

// The parameters of one report, kept for the whole run of the program.
struct ReportRequest {
  std::string report_title;
  std::string from_user;
  std::string to_user;
  std::string from_date;
  std::string to_date;
  int16_t primary_sort = kNotChosen;
  int16_t secondary_sort = kNotChosen;
  int16_t output_to = kNotChosen;
  std::string output_file;
};

// The screens, named after the functions that run them.
enum class ReportStep {
  ShowReportMenu,
  ShowReportForm,
  RunReport,
  DeleteLogFile,
  ConfigurePrinter,
  ExitToSetup,
  End
};

// The frame (screen, settings, key stream, hand-over block, function keys)
// and the report program's own state.
struct ReportState : shared::ProgramFrame {
  ReportRequest request;
  int blink_bar_fg = 0;  // bar foreground with blinking toggled
  char last_choice = 0;  // letter of the menu item chosen last; 0 at start
  Key last_key;          // the key handled last (a key click is then due)
  int64_t last_present_ms = -1000000;
  int64_t last_poll_ms = -1000000;  // when a run last asked for a waiting key
  int polls_skipped = 0;            // questions left out since then
  int64_t run_clock_ms = 0;         // the clock as a run read it last
  int clock_reads_left = 0;         // calls of RunClockMs until it reads again
  // Nesting of step functions: 1 while one runs; the deepest seen.
  int depth = 0;
  int max_depth = 0;
};

// ---- Start-up and loop (report_menu.cpp) ----------------------------------

// The banner printed when the program was not started through a hand-over.
std::string BannerText();
// The whole program as main runs it: hand-over, banner or terminal, settings
// and the step loop. Returns the exit status.
int RunReportProgram();
// Start-up after the hand-over: F5 as code 5, the settings, the blinking
// bar foreground, the request not yet chosen. False with a reason when the
// settings cannot be read.
bool StartReport(ReportState& st, std::string* error);
// Runs steps from first until End.
void RunReportLoop(ReportState& st, ReportStep first);
ReportStep ShowReportMenu(ReportState& st);
// [ESC] in the main menu: hands the block on to SETUP.EXE; returns only to
// end the program with the reason when it cannot be started.
ReportStep ExitToSetup(ReportState& st);

// ---- Screens --------------------------------------------------------------

ReportStep ShowReportForm(ReportState& st);
// Selection, sorting and output of one report; ends in the main menu.
ReportStep RunReport(ReportState& st);
ReportStep DeleteLogFile(ReportState& st);
ReportStep ConfigurePrinter(ReportState& st);

// ---- Helpers the screens share (report_menu.cpp) --------------------------

// Text at a place and the two sounds are the frame's: shared::PutText,
// shared::PutTextIn, shared::PutTextHere, shared::Click, shared::ErrorBeep.
// Steps the cursor one column back (onto the blank just printed).
void CursorBack(ReportState& st);
// Waits for a key (F5 arrives as code 5) and remembers it as the last key.
Key GetKey(ReportState& st);
// The key click when a key was handled before.
void ClickIfPending(ReportState& st);
// Shows the grid when ~30 ms have passed since it was last shown.
void PresentSometimes(ReportState& st);
// True when PresentSometimes would show the grid now.
bool PresentDue(ReportState& st);
// The clock for the record loops of a run, read afresh every few calls only:
// a read costs more than handling a record.
int64_t RunClockMs(ReportState& st);
void PresentNow(ReportState& st);
// " 12": a number as its signed text (a blank or "-", then the digits).
std::string SignedNumber(long value);
// A message centred on a work-area row of the framed screen, cut to fit.
void ShowMessageRow(ReportState& st, int row, const std::string& text);
// The text cut to width columns; a longer one keeps its start, its end and
// the reason after its last ": ", with "..." for what is left out.
std::string FitMessage(const std::string& text, size_t width);

inline bool IsExtended(const Key& k, uint8_t scan) {
  return k.ch == 0 && k.scan == scan;
}
inline bool IsChar(const Key& k, uint8_t ch) { return ch != 0 && k.ch == ch; }

}  // namespace ruvak
