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
#include "shared/trim.h"
#include "shared/usage_log.h"
#include "shared/usage_syslog.h"

namespace setup {
namespace {

std::string ShortTerminal(const std::string& device) {
  return device.rfind("/dev/", 0) == 0 ? device.substr(5) : device;
}

// The code point of the UTF-8 sequence at text[at] and its length; length
// 0 when the bytes there are not one.
uint32_t CodePointAt(const std::string& text, size_t at, size_t* length) {
  const auto b = static_cast<unsigned char>(text[at]);
  size_t n = 0;
  uint32_t cp = 0;
  *length = 0;
  if (b < 0x80) {
    *length = 1;
    return b;
  }
  if ((b & 0xE0) == 0xC0) {
    n = 2;
    cp = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    n = 3;
    cp = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    n = 4;
    cp = b & 0x07;
  } else {
    return 0;
  }
  if (at + n > text.size()) return 0;
  for (size_t i = 1; i < n; ++i) {
    const auto c = static_cast<unsigned char>(text[at + i]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return 0;
  }
  *length = n;
  return cp;
}

bool IsControl(uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    size_t n = 0;
    const uint32_t cp = CodePointAt(text, i, &n);
    if (n == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    if (cp == '"' || cp == '\\') {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (IsControl(cp)) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\u%04x", static_cast<unsigned>(cp));
      out += hex;
    } else {
      out += text.substr(i, n);
    }
    i += n;
  }
  return out + "\"";
}

std::string JsonOrNull(const std::string& text) {
  return text.empty() ? "null" : JsonString(text);
}

// The directory that holds a file.
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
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
        note.kind != shared::StayKind::Dos ||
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

// Choice: the titles are any process's to set, so what who prints holds no
// control character (an escape sequence for the reader's terminal) and no
// byte that is not UTF-8; each such is shown as "?".
std::string PrintableText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    size_t n = 0;
    const uint32_t cp = CodePointAt(text, i, &n);
    if (n == 0 || IsControl(cp)) {
      out += '?';
      i += n == 0 ? 1 : n;
      continue;
    }
    out += text.substr(i, n);
    i += n;
  }
  return out;
}

std::string DoingText(const ShellSeat& seat) {
  if (seat.doing == shared::kDoingSignOn) return "at the sign-on screen";
  if (seat.doing == shared::kDoingMenu) return "at the menu";
  if (seat.doing == shared::kDoingRun) return "running " + seat.application;
  if (seat.doing == shared::kDoingPrompt) return "at the prompt";
  if (seat.doing == shared::kDoingSetup) return "in setup";
  return seat.doing;
}

std::string IdleText(int64_t seconds) {
  if (seconds < 0) return "?";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld",
                static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60),
                static_cast<long long>(seconds % 60));
  return buf;
}

std::string WhoTable(const std::vector<ShellSeat>& seats, bool with_directory) {
  std::vector<std::vector<std::string>> rows = {
      {"ACCOUNT", "TERMINAL", "SINCE", "IDLE", "USER", "DOING"}};
  if (with_directory) rows[0].push_back("DIRECTORY");
  for (const ShellSeat& s : seats) {
    std::string since = s.since;
    if (since.size() >= 16 && since[10] == 'T') {
      since = since.substr(0, 10) + " " + since.substr(11, 5);
    }
    rows.push_back({s.account, s.terminal.empty() ? "?" : s.terminal, since,
                    IdleText(s.idle_seconds), s.user.empty() ? "-" : s.user,
                    DoingText(s)});
    if (with_directory) rows.back().push_back(s.directory);
    for (std::string& cell : rows.back()) cell = PrintableText(cell);
  }
  // Widths in characters of UTF-8 text (continuation bytes do not count).
  auto width = [](const std::string& t) {
    return static_cast<size_t>(std::count_if(t.begin(), t.end(), [](char c) {
      return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
  };
  std::vector<size_t> widths(rows[0].size(), 0);
  for (const auto& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) {
      widths[i] = std::max(widths[i], width(row[i]));
    }
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (size_t i = 0; i < row.size(); ++i) {
      line += row[i];
      if (i + 1 < row.size()) {
        line += std::string(widths[i] - width(row[i]) + 2, ' ');
      }
    }
    out += shared::TrimRight(line) + "\n";
  }
  return out;
}

std::string WhoJson(const std::vector<ShellSeat>& seats) {
  std::string out = "[";
  for (size_t i = 0; i < seats.size(); ++i) {
    const ShellSeat& s = seats[i];
    out += i == 0 ? "\n" : ",\n";
    out += "  {\"account\": " + JsonString(s.account) +
           ", \"terminal\": " + JsonOrNull(s.terminal) +
           ", \"pid\": " + (s.pid == 0 ? "null" : std::to_string(s.pid)) +
           ", \"user\": " + JsonOrNull(s.user) +
           ", \"doing\": " + JsonString(s.doing) +
           ", \"application\": " + JsonOrNull(s.application) +
           ", \"since\": " + JsonString(s.since) + ", \"idle_seconds\": " +
           (s.idle_seconds < 0 ? "null" : std::to_string(s.idle_seconds)) +
           ", \"directory\": " + JsonString(s.directory) + "}";
  }
  return out + (seats.empty() ? "]\n" : "\n]\n");
}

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
