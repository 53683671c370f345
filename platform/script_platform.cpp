// The scripted platform: the program logic runs against keys, waits and mouse
// actions from a script and a clock that moves only with the script, and
// every tone, command and hand-over is recorded for the test to read.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <deque>
#include <functional>
#include <optional>

#include "platform/cp437.h"
#include "platform/file_system.h"
#include "platform/platform.h"
#include "platform/processes.h"
#include "platform/script.h"
#include "platform/script_services.h"

namespace platform {
namespace {

// One scripted step. Only the fields of its kind count: key for kKey, wait_ms for kWait, the rest
// for kMouse. Keys and mouse actions leave the queue whole, while a wait can be used up in parts,
// wait_ms holding what is left of it.
struct Event {
  enum class Kind { kKey, kWait, kMouse } kind = Kind::kKey;
  Key key;
  int wait_ms = 0;
  int row = 1, col = 1;
  bool left = false, right = false;
};

// Everything the script feeds in and the test reads back. The initial values matter: Reset assigns
// a fresh ScriptState, so a new field returns to whatever is written here.
struct ScriptState {
  std::deque<Event> events;
  std::time_t now = 0;  // seconds since the epoch, local time
  int64_t ms = 0;       // script time in milliseconds
  int sub_ms = 0;       // milliseconds within the current second
  Grid shown;
  int presents = 0;
  std::vector<std::string> record;
  bool mouse_installed = false;
  bool mouse_enabled = false;
  int pointer_row = 0;  // the pointer cell shown; row 0 none
  int pointer_col = 0;
  MouseReport mouse;
  // Filled by MouseWaitReport and served first by ConsoleReadKey, so keys keep their scripted
  // order.
  std::deque<Key> held_keys;  // keys taken during a wait on the mouse
  Equipment equipment{640, 0, 0, 0};
  std::optional<std::string> hand_over;
  std::string chained_block;
  std::function<void(const std::string&, const std::string&)> command_hook;
  std::string program_name = "talven";
  std::string seat_dir;  // empty: the seat keeps no notes
  std::string terminal;
  long process = 4242;
  long session = 4000;
};

ScriptState& State() {
  static ScriptState state;
  return state;
}

// Takes local time: 5 December 2026 becomes tm_year 126, tm_mon 11. The -1 leaves it to mktime to
// decide whether daylight saving applies, so that Now, using localtime_r, gives the same fields
// back.
std::time_t ToTime(const DateTime& t) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// Moves both clocks together and carries full seconds into now. With sub_ms at 900, a step of 250
// makes 1150: now gains 1 and sub_ms keeps 150.
void Advance(int ms) {
  ScriptState& st = State();
  st.ms += ms;
  st.sub_ms += ms;
  st.now += st.sub_ms / 1000;
  st.sub_ms %= 1000;
}

// Presses are counted on the change from up to down, so two events in a row with the left button
// held count once. The comparisons must come before the new state is stored. The moved flag stays
// set until MouseRead clears it.
void ApplyMouse(const Event& e) {
  MouseReport& m = State().mouse;
  if (e.left && !m.left) ++m.left_presses;
  if (e.right && !m.right) ++m.right_presses;
  m.moved = m.moved || e.row != m.row || e.col != m.col;
  m.row = e.row;
  m.col = e.col;
  m.left = e.left;
  m.right = e.right;
}

}  // namespace

bool ConsoleStart(std::string*) { return true; }
void ConsoleStop() {}

void ConsolePresent(const Grid& grid) {
  State().shown = grid;
  ++State().presents;
}

// Takes at most one event per call; an empty Key means that no key came, be it a mouse action, a
// wait or a poll. Held keys go first because they were scripted before anything still queued.
Key ConsoleReadKey(int timeout_ms) {
  ScriptState& st = State();
  if (!st.held_keys.empty()) {
    const Key key = st.held_keys.front();
    st.held_keys.pop_front();
    return key;
  }
  // Mouse reports are taken as they come, as the terminal delivers them.
  while (!st.events.empty() && st.events.front().kind == Event::Kind::kMouse) {
    ApplyMouse(st.events.front());
    st.events.pop_front();
    // Returning after one report lets the caller look at the mouse before the next action
    // overwrites its position.
    return Key{};
  }
  if (st.events.empty()) {
    // A poll finds nothing and goes on; a call willing to wait would never be answered, so the
    // exception ends the run.
    if (timeout_ms == 0) return Key{};
    throw script::ScriptEnd{};
  }
  Event& e = st.events.front();
  if (e.kind == Event::Kind::kKey) {
    // Copied before the pop, which destroys the event that e refers to.
    const Key key = e.key;
    st.events.pop_front();
    return key;
  }
  // A wait: the clock moves on by at most the timeout.
  if (timeout_ms == 0) return Key{};
  // A negative timeout uses up the whole wait. Otherwise a wait of 500 read with a timeout of 200
  // takes three calls, of 200, 200 and 100 ms, and the last one removes it.
  const int step = timeout_ms < 0 ? e.wait_ms : std::min(timeout_ms, e.wait_ms);
  Advance(step);
  e.wait_ms -= step;
  if (e.wait_ms <= 0) st.events.pop_front();
  return Key{};
}

// Drops only the keys held back during a mouse wait. Events still queued stay, so a script pushed
// in advance survives the discard.
void ConsoleDiscardInput() {
  State().held_keys.clear();
  State().record.push_back("discard");
}
void ConsoleSuspend() {
  State().held_keys.clear();
  State().record.push_back("suspend");
}
void ConsoleResume() { State().record.push_back("resume"); }

bool MouseInstalled() { return State().mouse_installed; }
void MouseEnable(bool on) { State().mouse_enabled = on; }
// The copy is made before moved is cleared, so each movement is reported once. The press counts
// are left for MouseTakePresses.
MouseReport MouseRead() {
  MouseReport report = State().mouse;
  State().mouse.moved = false;
  return report;
}
// Button 0 is the left one and any other number the right. The count is a reference, so setting it
// to zero changes the shared state.
int MouseTakePresses(int button) {
  int& count =
      button == 0 ? State().mouse.left_presses : State().mouse.right_presses;
  const int taken = count;
  count = 0;
  return taken;
}
void MouseShowPointer(int row, int col) {
  State().pointer_row = row;
  State().pointer_col = row == 0 ? 0 : col;
}

// Handles one event per call, as ConsoleReadKey does, but a key also ends the wait and is put
// aside rather than lost.
void MouseWaitReport(int timeout_ms) {
  ScriptState& st = State();
  if (st.events.empty()) {
    if (timeout_ms == 0) return;
    throw script::ScriptEnd{};
  }
  Event& e = st.events.front();
  switch (e.kind) {
    case Event::Kind::kMouse:
      ApplyMouse(e);
      st.events.pop_front();
      return;
    case Event::Kind::kKey:
      st.held_keys.push_back(e.key);
      st.events.pop_front();
      return;
    case Event::Kind::kWait: {
      if (timeout_ms == 0) return;
      const int step =
          timeout_ms < 0 ? e.wait_ms : std::min(timeout_ms, e.wait_ms);
      Advance(step);
      e.wait_ms -= step;
      if (e.wait_ms <= 0) st.events.pop_front();
      return;
    }
  }
}

void Tone(int freq, int ms, bool) {
  State().record.push_back("tone " + std::to_string(freq) + " " +
                           std::to_string(ms));
}
void Bell() { State().record.push_back("bell"); }

DateTime Now() {
  std::time_t t = State().now;
  std::tm tm{};
  localtime_r(&t, &tm);
  return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour,        tm.tm_min,     tm.tm_sec};
}
// On a full second the answer is 1000, not 0, so a caller sleeping for it moves on to the next
// second. At sub_ms 250 it is 750.
int MsToNextSecond() { return 1000 - State().sub_ms; }
int64_t MonotonicMs() { return State().ms; }

Equipment GetEquipment() { return State().equipment; }

std::optional<File> OpenPort(const std::string& port, std::string* error) {
  // Tests give ports as files: PORT names a file in the current directory.
  return File::Open(port + ".OUT", File::Mode::kCreate, error);
}

// The line is recorded before the hook runs, so a hook that reads the record finds its own command
// there.
bool RunCommand(const std::string& line, const std::string& dir, std::string*) {
  State().record.push_back("command " + dir + ": " + line);
  if (State().command_hook) State().command_hook(line, dir);
  return true;
}

bool RunScript(const std::string& path, const std::string& dir, std::string*) {
  State().record.push_back("script " + dir + ": " + path);
  // One hook serves commands and scripts; the "sh " in front is how a script reaches it.
  if (State().command_hook) State().command_hook("sh " + path, dir);
  return true;
}

// Hands the bytes over once: a second call gets nullopt until the test sets them again.
std::optional<std::string> TakeHandOverBytes() {
  std::optional<std::string> bytes = State().hand_over;
  State().hand_over.reset();
  return bytes;
}

// Never returns a string. Block and record are stored first because nothing after the throw runs.
std::string ChainTo(const std::string& program, const std::string& block) {
  State().chained_block = block;
  State().record.push_back("chain " + program);
  throw script::ProgramEnd{0, "chain " + program};
}

void Fatal(const std::string& message) {
  State().record.push_back("fatal " + message);
  throw script::ProgramEnd{1, message};
}

void Exit(int status) {
  State().record.push_back("exit " + std::to_string(status));
  throw script::ProgramEnd{status, ""};
}

void SetProgramName(const char* name) { State().program_name = name; }

// Scripted runs end by throwing, with the state they would finish already
// gone; the hook is not kept.
void SetEndingHook(std::function<void()>) {}  // NOLINT(performance-*)

std::string SeatDirectory() { return State().seat_dir; }
std::string SeatTerminalName() { return State().terminal; }
long ProcessId() { return State().process; }
long SessionId() { return State().session; }

namespace script {

// The clock is set last, since the fresh state puts it back to 0.
void Reset() {
  State() = ScriptState{};
  ResetServices();
  SetNow(DateTime{2026, 12, 5, 10, 0, 0});
}

void PushKey(Key key) {
  Event e;
  e.key = key;
  State().events.push_back(e);
}
// The cast keeps codes above 127 positive where char is signed: '\xC4' becomes 196.
void PushChar(char c) { PushKey(Key{static_cast<uint8_t>(c), 0}); }
// Pushes one key per byte, so text beyond ASCII must already be in the program's character codes,
// not UTF-8.
void PushText(const std::string& text) {
  for (char c : text) PushChar(c);
}
void PushExtended(uint8_t scan) { PushKey(Key{0, scan}); }
void PushWait(int ms) {
  Event e;
  e.kind = Event::Kind::kWait;
  e.wait_ms = ms;
  State().events.push_back(e);
}
void PushMouse(int row, int col, bool left, bool right) {
  Event e;
  e.kind = Event::Kind::kMouse;
  e.row = row;
  e.col = col;
  e.left = left;
  e.right = right;
  State().events.push_back(e);
}
// A partly used wait still counts as one event; held keys are not counted.
size_t PendingEvents() { return State().events.size(); }

// Starts at a full second and leaves ms alone, so a test can shift the date without MonotonicMs
// jumping.
void SetNow(const DateTime& now) {
  State().now = ToTime(now);
  State().sub_ms = 0;
}
void SetMouseInstalled(bool installed) { State().mouse_installed = installed; }
void SetEquipment(const Equipment& equipment) { State().equipment = equipment; }
void SetHandOverBytes(const std::optional<std::string>& bytes) {
  State().hand_over = bytes;
}
void SetCommandHook(
    std::function<void(const std::string&, const std::string&)> hook) {
  State().command_hook = std::move(hook);
}

// The reference is to the live grid: the next ConsolePresent changes what it shows.
const Grid& Shown() { return State().shown; }
int PresentCount() { return State().presents; }
const std::vector<std::string>& Record() { return State().record; }
const std::string& ChainedBlock() { return State().chained_block; }
bool MouseEnabled() { return State().mouse_enabled; }
void PointerShown(int* row, int* col) {
  *row = State().pointer_row;
  *col = State().pointer_col;
}

void SetSeat(const std::string& dir, const std::string& terminal, long process,
             long session) {
  State().seat_dir = dir;
  State().terminal = terminal;
  State().process = process;
  State().session = session;
}

// Rows count from 1 to kRows; 0 would index before the first. The result can have more bytes than
// the row has cells, as one glyph may take several in UTF-8.
std::string RowText(int row) {
  std::string out;
  for (const Cell& cell : State().shown.cells[row - 1]) {
    out += Cp437ToUtf8(cell.ch);
  }
  return out;
}

std::string ScreenText() {
  std::string out;
  for (int r = 1; r <= kRows; ++r) out += RowText(r) + "\n";
  return out;
}

}  // namespace script

// The scripted process title: kept for the test to read.
namespace {
std::string& Title() {
  static std::string title;
  return title;
}
}  // namespace

void KeepArgumentArea(int, char**) {}
void SetProcessTitle(const std::string& title) { Title() = title; }
const std::string& script::ProcessTitle() { return Title(); }

}  // namespace platform
