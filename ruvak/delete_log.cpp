// Delete Log File: a warning, the Delete key to confirm, then the usage log
// emptied down to a new header. Owns no state.
#include "ruvak/report.h"
#include "shared/usage_log.h"

namespace ruvak {

// The warning screen, the confirmation and the new log.
ReportStep DeleteLogFile(ReportState& st) {
  const shared::Colors& c = st.settings.colors;
  shared::DrawScreenFrame(st.screen, c, "D E L E T E   L O G   F I L E");
  PrintAt(st, 24, 18, "[ESC] - ABORT/EXIT    [DEL] - DELETE LOG FILE", c.title);
  PrintAt(st, 7, 1, "     WARNING:", c.title);
  PrintHere(st, " This will delete ALL information currently in the TALVEN.LOG",
            c.text);
  PrintAt(st, 8, 1,
          "              data file.  If you do not wish to delete this data, "
          "you can",
          c.text);
  PrintAt(st, 9, 1, "              abort this process by pressing", c.text);
  PrintHere(st, " [ESC] ", c.title);
  PrintHere(st, "now.  Note that this", c.text);
  PrintAt(st, 10, 1,
          "              process is not the same as deleting the file at a DOS "
          "prompt.",
          c.text);
  PrintAt(st, 13, 1, "     Press ", c.text);
  PrintHere(st, "[DEL]", c.title);
  PrintHere(st, " to delete log file, or ", c.text);
  PrintHere(st, "[ESC]", c.title);
  PrintHere(st, " to abort. ", c.text);
  CursorBack(st);
  shared::ShowCursor(st.screen, true);

  while (true) {
    const Key k = GetKey(st);
    if (IsChar(k, kEsc)) return ReportStep::MainMenu;
    if (IsExtended(k, platform::scan::kDelete)) break;
    Error(st);
  }

  PrintAt(st, 15, 1, "     Deleting ", c.text);
  PrintHere(st, "TALVEN.LOG", c.title);
  PrintHere(st, "... ", c.text);
  CursorBack(st);
  // Choice: the log is emptied in place under its lock instead of deleted
  // and made again, so it keeps its owner, group and mode, and a shell
  // waiting for the lock writes into the emptied log, not a deleted one.
  std::string why;
  const bool created = shared::CreateLog(st.settings, &why);
  int press_row = 17;
  if (created) {
    PrintHere(st, "done.", c.text);
  } else {
    PrintHere(st, "failed.", c.text);
    PrintAt(st, 17, 1, "     The old log is kept.", c.text);
    PrintAt(st, 18, 1, "     " + why.substr(0, 74), c.title);
    press_row = 20;
  }
  shared::ShowCursor(st.screen, false);
  PrintAt(st, 24, 18,
          std::string(13, ' ') + "[RETURN] - CONTINUE" + std::string(13, ' '),
          c.title);
  PrintAt(st, press_row, 1, "     Press ", c.text);
  PrintHere(st, "[RETURN]", c.title);
  PrintHere(st, " to continue. ", c.text);
  CursorBack(st);
  shared::ShowCursor(st.screen, true);
  while (!IsChar(GetKey(st), kReturn)) Error(st);
  return ReportStep::MainMenu;
}

}  // namespace ruvak
