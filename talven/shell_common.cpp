// Small pieces that every screen of the shell uses: the title pane, the
// polling key read, system paths and the menu files.
#include "talven/shell.h"

namespace talven {

// Blanks the title pane: 32 cells from row 6, column 3.
void ClearTitlePane(ShellState& st) {
  PutText(st, 6, 3, st.settings.colors.title, std::string(32, ' '));
}

// Writes the menu caption, padded or cut to 32 characters, into the pane.
void RestoreCaption(ShellState& st) {
  std::string caption = st.menu.caption.substr(0, 32);
  caption.resize(32, ' ');
  PutText(st, 6, 3, st.settings.colors.title, caption);
}

// One read of a polling loop: shows the screen and sleeps in the terminal
// read, when no key is waiting, until the clock's next second (or the idle
// sign-off, when that comes first).
Key PollShellKey(ShellState& st) {
  const Key key = shared::ReadKey(st.screen, st.function_keys, ShellWaitMs(st));
  if (!key.Empty()) NoteInput(st);
  return key;
}

// The Linux path of a file in the system directory.
std::string SystemPath(const ShellState& st, const std::string& name) {
  return platform::LinuxPath(shared::SystemFile(st.settings, name));
}

// Opens a menu file, creating it empty when it is missing.
// Choice: an existing file that cannot be opened ends the program with the
// reason, as every failing operation on a required file does; only a file
// that is missing is created, and where it cannot be the menu is empty.
RecordFile OpenMenuFile(const std::string& path, int record_size) {
  RecordFile f;
  f.size = record_size;
  std::string error;
  f.file = platform::File::Open(path, platform::File::Mode::kRead, &error);
  if (f.file) return f;
  if (platform::PathExists(path)) {
    platform::Fatal("cannot read the menu file " + path + ": " + error);
  }
  static_cast<void>(
      platform::File::Open(path, platform::File::Mode::kCreate, &error));
  return f;
}

// Choice: a short record at the end of the file counts as past the end.
bool ReadRecord(RecordFile& f, int index, std::string* out) {
  if (!f.file || index < 0 || index >= shared::kLastMenuRecord) return false;
  const int buffered = static_cast<int>(f.buffer.size()) / f.size;
  if (f.first < 0 || index < f.first || index >= f.first + buffered) {
    const size_t want = static_cast<size_t>(kEntrySlots) * f.size;
    f.buffer.resize(want);
    long got = f.file->ReadAt(static_cast<int64_t>(index) * f.size,
                              f.buffer.data(), want);
    if (got < 0) got = 0;
    f.buffer.resize(static_cast<size_t>(got - got % f.size));
    f.first = index;
  }
  const size_t at = static_cast<size_t>(index - f.first) * f.size;
  if (at + static_cast<size_t>(f.size) > f.buffer.size()) return false;
  out->assign(f.buffer, at, static_cast<size_t>(f.size));
  return true;
}

// Entry i as one blank, its title and one blank in the text colour.
void DrawEntryPlain(ShellState& st, int i) {
  const MenuEntry& e = st.entries[static_cast<size_t>(i)];
  shared::ShowCursor(st.screen, false);
  PutText(st, e.row, e.column, st.settings.colors.text, " " + e.title + " ");
}

// Entry i under the selection bar.
void DrawEntryBar(ShellState& st, int i) {
  const MenuEntry& e = st.entries[static_cast<size_t>(i)];
  shared::Locate(st.screen, e.row, e.column);
  shared::SetColor(st.screen, st.settings.colors.bar_fg,
                   st.settings.colors.bar_bg);
  shared::Print(st.screen, " " + e.title + " ");
  // The terminal's cursor rests on the entry's first letter.
  shared::SetFocus(st.screen, e.row, e.column + 1);
}

}  // namespace talven
