// talven-setup who. The running shells are the processes whose title has
// the shell's marker (as root every account's, otherwise the caller's
// own); a stay at the prompt after [F2], where no shell runs, is found by
// the note the shell left for its seat while that login session lasts.
#include "setup/who.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <tuple>

#include "platform/file_system.h"
#include "platform/platform.h"
#include "platform/processes.h"
#include "shared/seat_note.h"
#include "shared/shell_title.h"
#include "shared/text.h"
#include "shared/trim.h"
#include "shared/usage_log.h"
#include "shared/usage_syslog.h"

namespace setup {
namespace {

std::string ShortTerminal(const std::string& device) {
  return device.rfind("/dev/", 0) == 0 ? device.substr(5) : device;
}

// The directory that holds a file; "/" (not ".") for a path without a
// slash, which no shell's note holds.
std::string DirectoryOf(const std::string& path) {
  return path.find('/') == std::string::npos ? "/" : shared::DirectoryOf(path);
}

// The shells that run, from their titles.
std::vector<ShellSeat> RunningShells(bool all_accounts) {
  std::vector<ShellSeat> seats;
  for (const platform::TitledProcess& p :
       platform::ProcessesTitled(shared::kTitleMarker, all_accounts)) {
    shared::ShellActivity a;
    if (!shared::ParseShellTitle(p.title, &a)) continue;
    ShellSeat s;
    s.pid = p.pid;
    s.account = platform::UserName(p.uid);
    s.terminal = ShortTerminal(p.terminal);
    s.user = a.doing == shared::kDoingSignOn ? "" : a.user;
    s.doing = a.doing;
    s.application = a.application;
    s.since = a.since;
    s.idle_seconds = p.idle_seconds;
    s.directory = a.system_directory;
    seats.push_back(s);
  }
  return seats;
}

// The stays at the prompt after [F2]: a note of that kind whose login
// session still has a process of the account, and no shell running in it.
std::vector<ShellSeat> StaysAtThePrompt(bool all_accounts,
                                        const std::vector<ShellSeat>& running) {
  std::vector<ShellSeat> seats;
  for (const platform::FoundSeatNote& found :
       platform::SeatNotes(all_accounts)) {
    shared::SeatNote note;
    if (!shared::DecodeSeatNote(found.bytes, &note) ||
        note.kind != shared::StayKind::kDos ||
        !platform::SessionHasProcesses(note.session, found.uid)) {
      continue;
    }
    ShellSeat s;
    s.account = platform::UserName(found.uid);
    s.terminal = ShortTerminal(found.terminal);
    const bool shell_there =
        std::any_of(running.begin(), running.end(), [&](const ShellSeat& r) {
          return r.account == s.account && r.terminal == s.terminal;
        });
    if (shell_there) continue;
    const shared::LogRecord r = shared::DecodeLogRecord(note.record.bytes);
    s.user = shared::Utf8Text(r.user_name);
    s.doing = shared::kDoingPrompt;
    s.since =
        shared::IsoLogDate(r.date) + "T" + shared::TrimRight(r.start_time);
    if (const auto idle = platform::TerminalIdleSeconds(found.terminal)) {
      s.idle_seconds = *idle;
    }
    s.directory = DirectoryOf(note.record.linux_path);
    seats.push_back(s);
  }
  return seats;
}

}  // namespace

// Choice: without a DIR every installation's shells are listed, with the
// directory column; one DIR keeps to its own, without it.
int RunWho(const CommandLine& line, std::ostream& out, std::ostream& err) {
  std::vector<std::string> dirs;
  for (const std::string& d : line.operands) {
    const std::string path = AbsoluteLexical(d);
    if (!platform::IsDirectory(path)) {
      err << "talven-setup: " << path << " is not a directory\n";
      return 1;
    }
    dirs.push_back(path);
  }
  const bool all_accounts = platform::EffectiveUser() == 0;
  std::vector<ShellSeat> seats = RunningShells(all_accounts);
  const std::vector<ShellSeat> stays = StaysAtThePrompt(all_accounts, seats);
  seats.insert(seats.end(), stays.begin(), stays.end());
  if (!dirs.empty()) {
    seats.erase(std::remove_if(
                    seats.begin(), seats.end(),
                    [&](const ShellSeat& s) {
                      return std::none_of(
                          dirs.begin(), dirs.end(), [&](const std::string& d) {
                            return platform::SameFile(s.directory, d);
                          });
                    }),
                seats.end());
  }
  std::stable_sort(seats.begin(), seats.end(),
                   [](const ShellSeat& a, const ShellSeat& b) {
                     return std::tie(a.directory, a.account, a.terminal) <
                            std::tie(b.directory, b.account, b.terminal);
                   });
  if (HasOption(line, "--json")) {
    out << WhoJson(seats);
  } else {
    out << WhoTable(seats, dirs.size() != 1);
  }
  return 0;
}

}  // namespace setup
