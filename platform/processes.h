// The program's title as ps and w show it, and the processes of the machine
// that carry such a title: how the running shells of the installations are
// told apart without any file being written for it. The title lives in the
// area of the program's arguments (and the environment strings after them),
// which /proc/PID/cmdline reads; the real form is in process_title.cpp, the
// scripted twin in script_title.cpp, the reader of /proc in processes.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Takes over the area of the program's arguments for SetProcessTitle; the
// environment moves to memory of its own first. Called once, from main,
// with its own arguments, before anything else reads them.
void KeepArgumentArea(int argc, char** argv);
// Makes the title what ps, w and /proc/PID/cmdline show, cut to the room
// the area has; nothing when KeepArgumentArea was not called.
void SetProcessTitle(const std::string& title);

// A process whose title begins with a marker.
struct TitledProcess {
  long pid = 0;
  unsigned uid = 0;           // its real user
  std::string title;          // up to the first NUL
  std::string terminal;       // "/dev/pts/3"; empty when none is known
  long session = 0;           // its login session
  int64_t idle_seconds = -1;  // since the terminal was last read; -1 unknown
  int64_t started = 0;        // seconds since the epoch
};
// The processes whose title begins with marker, by process number: every
// account's when all_accounts, else only those of the effective user.
std::vector<TitledProcess> ProcessesTitled(const std::string& marker,
                                           bool all_accounts);
// True when a process of the account belongs to the login session.
bool SessionHasProcesses(long session, unsigned uid);
// Seconds since the epoch.
int64_t EpochSeconds();

// A note a shell left about its seat (shared/seat_note.h), found where the
// shells keep them: /run/user/UID/talven and ~/.local/state/talven.
struct FoundSeatNote {
  unsigned uid = 0;      // the account whose directory holds it
  std::string terminal;  // "/dev/pts/3", from the note's name
  std::string bytes;
};
// Every account's notes when all_accounts, else the effective user's. Only
// regular files of the directory's owner, reached without a link, count;
// nothing is created.
std::vector<FoundSeatNote> SeatNotes(bool all_accounts);
// Seconds since the terminal device was last read (its access time, as w
// counts idle time); nothing when it cannot be asked.
std::optional<int64_t> TerminalIdleSeconds(const std::string& device);

}  // namespace platform
