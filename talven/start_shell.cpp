// Start-up of the menu shell, run when the program starts and again after
// every program run: the user out of the hand-over block, the system
// directory, the settings, the usage log, the function keys and the tables.
#include "shared/dos.h"
#include "shared/seat_note.h"
#include "shared/usage_log.h"
#include "shared/usage_syslog.h"
#include "talven/shell.h"

namespace talven {
namespace {

constexpr const char* kMonthNames[12] = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

}  // namespace

// The start-up sequence; ends in the sign-on screen.
ShellStep StartShell(ShellState& st) {
  // A block is taken over once: its user members are cleared at once.
  shared::HandOver& block = st.hand_over;
  st.user = block.user;
  block.user = shared::SignedOnUser{};

  // Back into the system directory before the settings file is opened by
  // its bare name; a failed change is not examined.
  if (!block.system_drive.empty()) {
    shared::SelectDrive(block.system_drive + ":");
    shared::ChangeDirectory("\\" + block.system_directory);
  }

  st.clock.day_shown.clear();
  st.menu.selection = 0;
  st.menu.last_index = 0;

  std::string error;
  if (!shared::ReadSettings(st.key_stream, st.hand_over, &st.settings,
                            &error)) {
    platform::Fatal(error);
  }

  // The record to finish is the one this process started: the program just
  // run, or the stay in setup or at the DOS prompt that this seat's note
  // names.
  if (st.settings.logging != 0) {
    std::optional<shared::StartedRecord> started = st.started_record;
    st.started_record.reset();
    if (!started.has_value()) started = shared::TakeSeatRecord(st.settings);
    const std::optional<std::string> dos_user =
        shared::CloseLastRecord(st.settings, started, &st.log_use);
    if (dos_user.has_value()) ResumeUser(st, *dos_user);
  }

  st.clock.delay = shared::BlankDelaySeconds(st.settings.screen_blank_delay);
  // The idle time counts from each start: a program run or a stay at the
  // prompt is never idle time at the menu.
  st.idle.after = shared::ReadSystemLogSetting(st.settings).sign_off_after;
  st.idle.due = false;
  NoteInput(st);

  st.function_keys = shared::FunctionKeys{};
  shared::AssignFunctionKey(st.function_keys, platform::scan::kF10, kCodeF10);
  shared::AssignFunctionKey(st.function_keys, platform::scan::kF1, kCodeF1);
  shared::AssignFunctionKey(st.function_keys, platform::scan::kF2, kCodeF2);
  shared::AssignFunctionKey(st.function_keys, platform::scan::kF3, kCodeF3);

  st.entries.assign(kEntrySlots, MenuEntry{});
  st.screen_buffer.reserve(static_cast<size_t>(platform::kRows) *
                           platform::kCols);
  st.month_names.assign(std::begin(kMonthNames), std::end(kMonthNames));
  return ShellStep::DrawSignOnScreen;
}

// Blanks the menu area, rows 8 to 22, in the colour of its first cell.
void ClearMenuArea(ShellState& st) {
  if (st.settings.mouse == 1) MouseHide(st);
  shared::ScrollUp(st.screen, 8, 1, 22, 80, 0);
}

}  // namespace talven
