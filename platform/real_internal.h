// What the real console and the real system share inside the platform:
// the signals that end the program (SIGTERM, SIGHUP) and the state of the
// console that commands and tones need to know.
#pragma once

namespace platform::real {

// Installs the handlers of SIGTERM and SIGHUP (once): they note the signal
// and wake the key read through a pipe.
void InstallEndSignals();
// The read end of that pipe (-1 before InstallEndSignals).
int EndSignalFd();
// The ending signal that arrived, 0 when none.
int EndSignal();
// Ends the program with the terminal restored if an ending signal arrived.
void EndIfSignalled();

// True while the console is in full-screen mode (started, not suspended).
bool ConsoleActive();
// Rings the bell through the terminal library (console active only).
void ConsoleBeep();

}  // namespace platform::real
