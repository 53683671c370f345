// The three ways out of the menus: log-off ([F1]), the exit to DOS ([F2])
// with its "DOS" record, and the hand-over to SETUP.EXE ([F3]) with its
// "Setup" record.
#include "platform/file_system.h"
#include "shared/dos.h"
#include "shared/seat_note.h"
#include "shared/shell_title.h"
#include "shared/usage_log.h"
#include "talven/shell.h"

namespace talven {

// Signs the user off; the key loop then ends and the logo comes back.
void LogOff(ShellState& st) {
  ClearTitlePane(st);
  st.menu.level = 0;
  st.clock.day_shown.clear();
  st.user = shared::SignedOnUser{};
  ShowStatus(st, "");
  if (st.settings.logging == 1) shared::ClearLogUser(st.settings, &st.log_use);
}

// Leaves to the DOS prompt after the DOS password; true when the program is
// to end, with the "DOS" record left unfinished.
bool ExitToDos(ShellState& st) {
  ShowStatus(st, "EXIT TO DOS");
  st.menu.status_flag = 2;
  if (!st.settings.dos_password.empty()) {
    const bool accepted =
        AskPassword(st, Purpose::Other, st.settings.dos_password);
    ClearTitlePane(st);
    if (!accepted) {
      RestoreCaption(st);
      return false;
    }
  }
  shared::Locate(st.screen, 1, 1);
  shared::ShowCursor(st.screen, true);
  shared::SetColor(st.screen, 7, 0);
  if (st.settings.mouse == 1) MouseHide(st);
  shared::Cls(st.screen);
  // The prompt, and the exit command's output, come on the terminal's normal
  // screen, cleared; the shell ends without going back to full screen.
  platform::ConsoleSuspend();
  ShowDoing(st, shared::kDoingPrompt);
  if (!st.settings.dos_exit_command.empty()) {
    std::string error;
    platform::RunCommand(st.settings.dos_exit_command, platform::CurrentDir(),
                         &error);
  }
  // The stay belongs to this account at this terminal: the note lets the
  // next start there, and only there, finish it and sign the user on again.
  const std::optional<shared::StartedRecord> record = shared::WriteStartRecord(
      st.settings, st.user.user_name, "DOS", &st.log_use);
  if (record.has_value())
    shared::LeaveSeatNote(shared::StayKind::kDos, *record);
  return true;
}

namespace {

// Why SETUP.EXE cannot be started, for the status line.
std::string WhySetupMissing(const std::string& path) {
  const std::optional<platform::Ownership> o = platform::OwnershipOf(path);
  if (!o.has_value()) return "SETUP.EXE IS MISSING";
  if (o->link && platform::RealPath(path).empty()) {
    return "SETUP.EXE LINKS TO A MISSING FILE";
  }
  return "SETUP.EXE CANNOT BE READ";
}

}  // namespace

// Hands over to SETUP.EXE after the setup password; returns only when the
// password was refused or SETUP.EXE is missing.
void GoToSetup(ShellState& st) {
  ShowStatus(st, "SETUP");
  st.menu.status_flag = 2;
  if (!st.settings.setup_password.empty()) {
    const bool accepted =
        AskPassword(st, Purpose::Other, st.settings.setup_password);
    ClearTitlePane(st);
    if (!accepted) {
      RestoreCaption(st);
      return;
    }
  }
  const std::string setup = shared::SystemFile(st.settings, "SETUP.EXE");
  if (shared::FileExists(setup) == 0) {
    ShowStatus(st, WhySetupMissing(platform::LinuxPath(setup)));
    ErrorBeep(st);
    return;
  }
  if (st.settings.mouse == 1) MouseHide(st);
  const MenuEntry& e = st.entries[static_cast<size_t>(st.menu.selection)];
  st.hand_over.launch_drive = e.drive;
  st.hand_over.launch_directory = e.directory;
  st.hand_over.launch_command = e.command;
  st.hand_over.user = st.user;
  // The hand-over keeps the process, so the shell that setup starts again
  // finds this note and finishes the record.
  const std::optional<shared::StartedRecord> record = shared::WriteStartRecord(
      st.settings, st.user.user_name, "Setup", &st.log_use);
  if (record.has_value()) {
    shared::LeaveSeatNote(shared::StayKind::kSetup, *record);
  }
  platform::ConsoleStop();
  const std::string why = shared::ChainTo("SETUP.EXE", st.hand_over);
  // Choice: setup never ran, so its record is finished at once and the
  // note taken back.
  if (record.has_value()) {
    shared::TakeSeatRecord(st.settings);
    shared::CloseLastRecord(st.settings, record, &st.log_use);
  }
  platform::Fatal("cannot start SETUP.EXE: " + why);
}

}  // namespace talven
