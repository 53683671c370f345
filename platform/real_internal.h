// What the real console and the real system share inside the platform:
// the signals that end the program, the terminal's foreground group and the
// state of the console that commands, tones and signal handlers need.
#pragma once

#include <cstring>
#include <string>

namespace platform::real {

// Descriptors the platform keeps for itself start here, clear of 3, which
// carries the hand-over block.
inline constexpr int kFirstPrivateFd = 10;

// The system's text for an errno value.
inline std::string ErrnoText(int err) { return std::strerror(err); }

// The name the program's messages begin with (SetProgramName's).
const char* ProgramName();

// Installs the handlers of every signal that ends the program (once): they
// note the signal and wake the key read through a pipe, and end the program
// from the handler when it has not ended in order within a second. Faults
// restore the terminal and then take their default course.
void InstallEndSignals();
// The read end of that pipe (-1 before InstallEndSignals).
int EndSignalFd();
// Set while the program waits for a command, which gets an ending signal
// passed on and is waited for instead of the forced end being armed.
void SetWaitingForChild(bool waiting);
// The ending signal that arrived, 0 when none.
int EndSignal();
// Ends the program with the terminal restored if an ending signal arrived.
void EndIfSignalled();
// Runs the ending hook the program set, once.
void RunEndingHook();
// Makes this program's process group the terminal's foreground group again
// when something else holds it; true when it had to be taken back.
bool TakeForeground();
// Puts the terminal back in the mode it was found in, from a signal
// handler or any other place where nothing more can be done (no memory):
// output not yet sent is dropped, the modes are undone with one
// non-blocking write, and the saved terminal settings come back.
// Async-signal-safe; does nothing while the console is not in full screen.
void RestoreTerminalFromHandler();

// True while the console is in full-screen mode (started, not suspended).
bool ConsoleActive();
// Rings the bell through the terminal library (console active only).
void ConsoleBeep();

}  // namespace platform::real
