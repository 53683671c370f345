// Control of the scripted platform that tests link instead of the terminal:
// keys, waits and mouse actions from a script, a clock that moves only with
// the script's waits, and a record of what the program did (tones,
// commands, hand-overs, its end).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform::script {

// Thrown by ConsoleReadKey when the program waits and the script has run out.
struct ScriptEnd {};
// Thrown by Fatal, Exit and a successful ChainTo: the program has ended.
struct ProgramEnd {
  int status = 0;
  std::string message;  // Fatal's message, or "chain PROGRAM"
};

// A fresh state: empty script, clock at 2026-12-05 10:00:00, no mouse, no
// equipment, empty record.
void Reset();

void PushKey(Key key);
void PushChar(char c);
void PushText(const std::string& text);  // one key per character
void PushExtended(uint8_t scan);
// The program waits ms milliseconds of script time (the clock moves on).
void PushWait(int ms);
// A mouse report becomes current (position and buttons; presses counted on
// the transitions of the buttons).
void PushMouse(int row, int col, bool left, bool right);
size_t PendingEvents();

void SetNow(const DateTime& now);
void SetMouseInstalled(bool installed);
void SetEquipment(const Equipment& equipment);
// Bytes that TakeHandOverBytes returns once (nullopt: descriptor 3 closed).
void SetHandOverBytes(const std::optional<std::string>& bytes);
// Called instead of running a command: (line, dir) for RunCommand, ("sh " +
// path, dir) for RunScript.
void SetCommandHook(
    std::function<void(const std::string&, const std::string&)> hook);

// The seat of the program: the directory of its notes (empty: none), the
// terminal's name, the process and the login session. None after Reset.
void SetSeat(const std::string& dir, const std::string& terminal, long process,
             long session = 4000);

// The grid as last presented, and how many presents happened.
const Grid& Shown();
int PresentCount();
// One line per event: "tone FREQ MS", "bell", "command DIR: LINE",
// "script DIR: PATH", "chain PROGRAM", "suspend", "resume", "exit N",
// "fatal MESSAGE".
const std::vector<std::string>& Record();
// The block bytes passed to the last ChainTo.
const std::string& ChainedBlock();
// Whether the program has mouse reporting on, and the pointer cell it shows
// (row 0 when none).
bool MouseEnabled();
void PointerShown(int* row, int* col);

// The title the program last gave its process (empty: none yet).
const std::string& ProcessTitle();

// Text of one row of the shown grid as UTF-8 glyphs, and the whole screen.
std::string RowText(int row);
std::string ScreenText();

}  // namespace platform::script
