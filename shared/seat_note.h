// The note a shell leaves for its seat (the Linux account and the terminal)
// when a stay it started outlives the program: at the DOS prompt after [F2],
// or in SETUP.EXE after [F3]. Only the same account on the same terminal
// reads it, so nobody else is signed on as that user.
#pragma once

#include <optional>
#include <string>

#include "shared/settings.h"
#include "shared/usage_log.h"

namespace shared {

enum class StayKind { kDos, kSetup };

struct SeatNote {
  StayKind kind = StayKind::kDos;
  long process = 0;  // the process that left it (kept across a hand-over)
  long session = 0;  // its login session at that terminal
  StartedRecord record;
};

std::string EncodeSeatNote(const SeatNote& note);
[[nodiscard]] bool DecodeSeatNote(const std::string& bytes, SeatNote* note);

// The Linux path of this seat's note; empty when the seat has none (no
// terminal name or no private directory for the account).
std::string SeatNotePath();
// The same for a terminal named as SeatTerminalName names it ("pts-3");
// empty for a name that is not one.
std::string SeatNotePathFor(const std::string& terminal);
// Leaves the note of a stay that has just begun; false when it cannot.
bool LeaveSeatNote(StayKind kind, const StartedRecord& record);
// The record of this seat's stay in the log of these settings, taken over
// once: a note about this log is removed when read; it counts when it was
// left in this login session, for a DOS stay, or by this very process, for
// a stay in setup. (A terminal's name comes back with the next login there;
// its session does not.) A note about another
// installation's log is left where it is.
// Given a terminal's name, the note of that terminal is taken instead of
// the one of the terminal on standard input (which a hang-up takes away).
std::optional<StartedRecord> TakeSeatRecord(const Settings& s,
                                            const std::string& terminal = "");
// Finishes the stay in setup that this very process began in the shell (the
// hand-over keeps the process), for a program that ends before it hands
// back: its record gets the stop time and the note goes. Any other note is
// left where it is. The note's path is taken when the program starts
// (SeatNotePath), since a hang-up takes the terminal's name away.
void FinishSetupStay(const Settings& s, const std::string& note_path);

}  // namespace shared
