// talven-setup who: the running shells of installations, one line each, as
// their process titles (and, for a stay at the prompt after [F2], their
// seat notes) tell it; --json for scripts. Nothing is written anywhere.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "setup/commands.h"

namespace setup {

// One running shell as who shows it.
struct ShellSeat {
  long pid = 0;  // 0 for a stay at the prompt (the shell has ended)
  std::string account;
  std::string terminal;  // "pts/3"; empty when unknown
  std::string user;      // the menu user, UTF-8; empty at the sign-on
  std::string doing;     // as the title names it: sign-on, menu, run, ...
  std::string application;
  std::string since;  // "YYYY-MM-DDTHH:MM:SS"
  int64_t idle_seconds = -1;
  std::string directory;
};

// "at the sign-on screen", "at the menu", "running APP", "at the prompt",
// "in setup".
std::string DoingText(const ShellSeat& seat);
// The text with every control character and every byte that is not UTF-8
// shown as "?".
std::string PrintableText(const std::string& text);
// "H:MM:SS" of seconds; "?" when unknown.
std::string IdleText(int64_t seconds);
// The table, with a DIRECTORY column when with_directory.
std::string WhoTable(const std::vector<ShellSeat>& seats, bool with_directory);
// A JSON array of objects, one per seat.
std::string WhoJson(const std::vector<ShellSeat>& seats);

int RunWho(const CommandLine& line, std::ostream& out, std::ostream& err);

}  // namespace setup
