// The menu shell: its one state record (the program frame, signed-on user,
// menus, clock, entry table) and the steps
// and operations of its screens. Each step returns the step that follows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/hand_over.h"
#include "shared/input.h"
#include "shared/program_frame.h"
#include "shared/screen.h"
#include "shared/settings.h"
#include "shared/setup_files.h"
#include "shared/usage_log.h"

namespace talven {

using platform::Key;

inline constexpr int kEntrySlots = 26;
inline constexpr char kStatusLine[] =
    "[F1] - LOGOFF   [F2] - DOS   [F3] - SETUP";
inline constexpr char kMainMenuCaption[] = "Main Menu";

// Codes that the function keys and Ctrl+A..D deliver.
inline constexpr uint8_t kCodeF10 = 1, kCodeF1 = 2, kCodeF2 = 3, kCodeF3 = 4;
using shared::kBackspace;
using shared::kEscape;
using shared::kReturn;

// The screens, named after the operations that run them.
enum class ShellStep {
  StartShell,
  DrawSignOnScreen,
  ShowLogo,
  SignOn,
  EnterMainMenu,
  ShowMainMenu,
  ShowSubMenu,
  SubMenuKeyLoop,  // the current sub-menu shown again, its key loop resumed
  LaunchEntry,
  End,
};

// One slot of the entry table, shared by the main menu and the sub-menus.
struct MenuEntry {
  std::string title;
  shared::AccessMask access{};
  std::string password;
  int sub_menu = 0;
  std::string drive;
  std::string directory;
  std::string command;
  int row = 0;
  int column = 0;
};

struct MenuState {
  int last_index = -1;
  bool empty = true;
  int selection = 0;
  int previous_bar = 0;
  int level = 0;
  std::string caption;
  std::string remembered_main;
  std::string remembered_sub;
  Key key;
  bool letter_flag = false;
  int status_flag = 0;
  int access_byte = 0;
  int access_bit = 1;
  int first_row = 0;
  int last_row = 0;
  int left_column = 0;
};

struct ClockState {
  std::string day_shown;
  int second_seen = 0;
  int idle = 0;
  int delay = 0;
};

// The idle sign-off: the time allowed without a key or a mouse movement
// (seconds, 0 never), the moment of the last one (monotonic milliseconds),
// and whether the time has run out and the menu is to sign the user off.
struct IdleSignOff {
  int after = 0;
  int64_t last_input_ms = 0;
  bool due = false;
};

// The mouse driver: the pointer in pixels of the driver's virtual 640 x 200
// screen (a text cell is 8 x 8), the limits that clamp it, and the show/hide
// count (0 visible, below 0 hidden).
struct MouseDriver {
  bool reset = false;  // a reset found a mouse; reporting is on
  int x = 320;
  int y = 100;
  int min_x = 0, max_x = 639;
  int min_y = 0, max_y = 199;
  int show_count = -1;
};

// What the menu pointer pass keeps from pass to pass, and the driver.
struct MouseState {
  int row = 1;
  int col = 1;
  int buttons = 0;
  MouseDriver driver;
};

// The frame (screen, settings, key stream, hand-over block, function keys)
// and the shell's own state.
struct ShellState : shared::ProgramFrame {
  shared::SignedOnUser user;
  MenuState menu;
  ClockState clock;
  IdleSignOff idle;
  std::string activity;  // what the process title says, as ShowDoing keys it
  MouseState mouse;
  std::vector<MenuEntry> entries;  // 26 slots; empty while a program runs
  std::vector<std::string> month_names;
  shared::CellBuffer screen_buffer;
  int launch_index = 0;
  // The usage record of the program running from a menu, which the next
  // start finishes.
  std::optional<shared::StartedRecord> started_record;
  // How this run uses the usage log; a problem with it waits to be shown on
  // the status line once.
  shared::LogUse log_use;
  // Nesting of step functions: 1 while one runs; the deepest seen.
  int depth = 0;
  int max_depth = 0;
};

// How the menu key loop ended.
enum class LoopEnd {
  Chosen,     // the entry at the selection may open
  OwnRights,  // code 1 in the main menu
  LogOff,     // code 2; the user has been logged off
  Escape,     // a sub-menu left with [ESC] or the right button
  Exit,       // [F2] accepted: the program ends
};

enum class Purpose { SignOn = 0, OwnRights = 1, Other = 2 };

// ---- The loop (run_shell.cpp) ---------------------------------------------
ShellStep RunStep(ShellState& st, ShellStep step);
// Takes the hand-over block and runs the steps from StartShell to End.
void RunShell(ShellState& st);

// ---- Start-up (start_shell.cpp) -------------------------------------------
ShellStep StartShell(ShellState& st);
void ClearMenuArea(ShellState& st);

// ---- Sign-on screen and clock (sign_on_screen.cpp) ------------------------
ShellStep DrawSignOnScreen(ShellState& st);
ShellStep ShowLogo(ShellState& st);
void UpdateClock(ShellState& st);
void BlankScreen(ShellState& st);
// The text of the time field: "##:MM:SS" and " am " or " pm ".
std::string ClockText(const platform::DateTime& now);
// The date line: month name, the day with a leading blank, ", ", the year.
std::string DateLine(const std::vector<std::string>& month_names,
                     const platform::DateTime& now);

// ---- Idle sign-off (idle_sign_off.cpp) -------------------------------------
// Milliseconds left of after_s seconds allowed since last_ms, at now_ms: 0
// once they are used up, -1 when after_s is 0 (never).
int64_t IdleMsLeft(int after_s, int64_t last_ms, int64_t now_ms);
// True while the timer runs: a user is signed on and the shell waits at a
// menu or one of its prompts (not at the sign-on, never during a run).
bool IdleSignOffArmed(const ShellState& st);
// A key pressed, the mouse moved or a button pressed: the time starts again.
void NoteInput(ShellState& st);
// Sets st.idle.due when the time has run out; true when it is due.
bool IdleSignOffDue(ShellState& st);
// How long a wait that keeps the clock may sleep: until the clock's next
// second or the sign-off, whichever comes first.
int ShellWaitMs(ShellState& st);
// The same for a wait without the clock (the blanked screen): until the
// sign-off, or as long as it takes (-1), also once the sign-off is due
// (which it then notes).
int IdleWaitMs(ShellState& st);
// Signs the user off as [F1] does, with a line in the system log.
void IdleSignOffNow(ShellState& st);
// The process title says what the shell does now (shared/shell_title.h);
// "since" moves only when the doing, the user or the application changes.
void ShowDoing(ShellState& st, const char* doing,
               const std::string& application = "");

// ---- Login (login.cpp) ------------------------------------------------------
ShellStep SignOn(ShellState& st);
void ResumeUser(ShellState& st, const std::string& name);
bool AskPassword(ShellState& st, Purpose purpose, const std::string& expected);
bool CheckEntryPassword(ShellState& st, MenuEntry& entry);
std::string ReadLine(ShellState& st, int row, int col, int length, bool masked);
// [F10] in the main menu: the user's own access number after the password.
// True when the main menu is to be entered afresh.
bool OwnRightsCheck(ShellState& st);

// ---- Menus (main_menu.cpp, sub_menu.cpp) ----------------------------------
ShellStep EnterMainMenu(ShellState& st);
ShellStep ShowMainMenu(ShellState& st);
void LoadMainMenu(ShellState& st);
void DrawMenuEntries(ShellState& st);
LoopEnd MenuKeyLoop(ShellState& st);
bool ChooseEntry(ShellState& st);
void ShowStatus(ShellState& st, const std::string& text);
// The status line of a menu: the function keys, or once a problem with the
// usage log (the next key brings the function keys back).
void ShowMenuStatus(ShellState& st);
// The status-line text of a problem with the usage log.
std::string LogNotice(const shared::LogUse& use, bool system_log);
ShellStep ShowSubMenu(ShellState& st);
ShellStep SubMenuKeyLoop(ShellState& st);
void LoadSubMenu(ShellState& st, int sub_menu);

enum class Move { kUp, kDown, kLeft, kRight, kHome, kEnd };
// The selection after a move in a menu whose last index is n.
int MoveSelection(Move move, int selection, int n);
struct MenuLayout {
  int first_row = 0;
  int last_row = 0;
  int left_column = 0;
};
MenuLayout LayoutFor(int n);
// The screen place of entry i in the layout of a menu with last index n.
void EntryPlace(int i, int n, int* row, int* column);
// True when an entry with this mask is shown to the user.
bool EntryVisible(const MenuState& m, const shared::AccessMask& mask);

// ---- Launch (launch.cpp) ---------------------------------------------------
ShellStep LaunchEntry(ShellState& st);
// The command part of an entry's command and its requests.
struct CommandRequest {
  std::string command_part;
  size_t comma = 0;  // 1-based position of the first ",", 0 if none
  char drive_letter = 0;
  size_t ampersand = 0;  // 1-based position of the first "&", 0 if none
  bool drive_ok = true;
};
CommandRequest ParseCommand(const std::string& command);
// Extra text as data for /bin/sh: each run of non-blanks single-quoted.
std::string QuoteWords(const std::string& text);
// True when three characters may stand in a batch file name.
bool PlainNameCharacters(const std::string& three);

// ---- Leaving (leave.cpp) ----------------------------------------------------
void LogOff(ShellState& st);
// True when the program is to end; false back in the key loop.
bool ExitToDos(ShellState& st);
// Returns only when the hand-over did not happen (back in the key loop).
void GoToSetup(ShellState& st);

// ---- Shared bits of the screens (shell_common.cpp) -------------------------
// Text at a place and the two sounds are the frame's: shared::PutText,
// shared::Click and shared::ErrorBeep.
void ClearTitlePane(ShellState& st);
// The menu caption padded or cut to 32 characters at row 6, column 3.
void RestoreCaption(ShellState& st);
// A key read for a polling loop (sleeps briefly in the terminal read).
Key PollShellKey(ShellState& st);
std::string SystemPath(const ShellState& st, const std::string& name);
// A menu file read record by record through a buffer of 26 records.
struct RecordFile {
  std::optional<platform::File> file;
  int size = 0;
  int first = -1;      // index of the first record in the buffer
  std::string buffer;  // whole records only
};
// Opens a menu file for reading; a missing one is created empty. No file
// when it can be neither opened nor created (the menu is then empty).
RecordFile OpenMenuFile(const std::string& path, int record_size);
// Reads record index (from 0); false past the end of the file.
bool ReadRecord(RecordFile& f, int index, std::string* out);
// Draws entry i plainly, or under the selection bar.
void DrawEntryPlain(ShellState& st, int i);
void DrawEntryBar(ShellState& st, int i);

// ---- Mouse (mouse.cpp) -----------------------------------------------------
// The driver services over the terminal's mouse.
int16_t MouseReset(ShellState& st);  // buttons; 0 when there is no mouse
void MouseShow(ShellState& st);
void MouseHide(ShellState& st);
// -1 for a button held down, 0 for one that is up.
void MouseButtons(ShellState& st, int16_t* left, int16_t* right);
void MouseGetCell(ShellState& st, int* row, int* col);
void MouseSetCell(ShellState& st, int row, int col);
void MouseSetCellRange(ShellState& st, int top, int left, int bottom,
                       int right);
// The mouse off until the next InitMouse: reporting stops, the pointer goes.
void MouseOff(ShellState& st);

void InitMouse(ShellState& st);
void WaitButtonsReleased(ShellState& st, bool clock);
// PollInput called once and then until a key or a button press comes, with
// the clock running when asked; presses counted before the wait do not end
// it.
shared::PollResult WaitKeyOrPress(ShellState& st, bool clock);
// The entry under the pointer at (row, col) in a menu whose last index is n
// and whose entries stand on rows first_row to last_row; -1 for none.
int PointerEntry(int row, int col, int n, int first_row, int last_row);
enum class PointerResult { kNone, kMoved, kChoose, kCancelled };
PointerResult MenuPointerPass(ShellState& st);

}  // namespace talven
