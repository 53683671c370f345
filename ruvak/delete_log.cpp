// Delete Log File: a warning, the Delete key to confirm, then the usage log
// emptied down to a new header. Owns no state.
#include "ruvak/report.h"
#include "shared/usage_log.h"

namespace ruvak {

// The warning screen, the confirmation and the new log.
ReportStep DeleteLogFile(ReportState& st) {
  const shared::Colors& c = st.settings.colors;
  shared::DrawScreenFrame(st.screen, c, "D E L E T E   L O G   F I L E");
  PutText(st, 24, 18, c.title, "[ESC] - ABORT/EXIT    [DEL] - DELETE LOG FILE");
  PutText(st, 7, 1, c.title, "     WARNING:");
  PutTextHere(st, c.text,
              " This will delete ALL information currently in the TALVEN.LOG");
  PutText(st, 8, 1, c.text,
          "              data file.  If you do not wish to delete this data, "
          "you can");
  PutText(st, 9, 1, c.text, "              abort this process by pressing");
  PutTextHere(st, c.title, " [ESC] ");
  PutTextHere(st, c.text, "now.  Note that this");
  PutText(st, 10, 1, c.text,
          "              process is not the same as deleting the file at a DOS "
          "prompt.");
  PutText(st, 13, 1, c.text, "     Press ");
  PutTextHere(st, c.title, "[DEL]");
  PutTextHere(st, c.text, " to delete log file, or ");
  PutTextHere(st, c.title, "[ESC]");
  PutTextHere(st, c.text, " to abort. ");
  CursorBack(st);
  shared::ShowCursor(st.screen, true);

  while (true) {
    const Key k = GetKey(st);
    if (IsChar(k, kEscape)) return ReportStep::ShowReportMenu;
    if (IsExtended(k, platform::scan::kDelete)) break;
    ErrorBeep(st);
  }

  PutText(st, 15, 1, c.text, "     Deleting ");
  PutTextHere(st, c.title, "TALVEN.LOG");
  PutTextHere(st, c.text, "... ");
  CursorBack(st);
  // Choice: the log is emptied in place under its lock instead of deleted
  // and made again, so it keeps its owner, group and mode, and a shell
  // waiting for the lock writes into the emptied log, not a deleted one.
  std::string why;
  const bool created = shared::CreateLog(st.settings, &why);
  int press_row = 17;
  if (created) {
    PutTextHere(st, c.text, "done.");
  } else {
    PutTextHere(st, c.text, "failed.");
    PutText(st, 17, 1, c.text, "     The old log is kept.");
    PutText(st, 18, 1, c.title, "     " + FitMessage(why, 74));
    press_row = 20;
  }
  shared::ShowCursor(st.screen, false);
  PutText(st, 24, 18, c.title,
          std::string(13, ' ') + "[RETURN] - CONTINUE" + std::string(13, ' '));
  PutText(st, press_row, 1, c.text, "     Press ");
  PutTextHere(st, c.title, "[RETURN]");
  PutTextHere(st, c.text, " to continue. ");
  CursorBack(st);
  shared::ShowCursor(st.screen, true);
  while (!IsChar(GetKey(st), kReturn)) ErrorBeep(st);
  return ReportStep::ShowReportMenu;
}

}  // namespace ruvak
