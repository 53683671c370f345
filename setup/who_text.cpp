// What talven-setup who prints: the table and the JSON of the shells
// found, every text made safe for the reader's terminal.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "setup/who.h"
#include "shared/shell_title.h"
#include "shared/text.h"
#include "shared/trim.h"

namespace setup {
namespace {

// Turns the list of ShellSeat into a padded table or a JSON array. Both walk their texts by code
// point and share this test for control characters, which takes in DEL and the range 0x80 to 0x9F,
// but the table replaces what it finds with "?" while the JSON escapes it. In the table the cells
// are cleaned first, then measured, then padded, and that order keeps the columns in line.
bool IsControl(uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    size_t n = 0;
    const uint32_t cp = shared::CodePointAt(text, i, &n);
    // A length of 0 marks a byte that does not decode. It becomes the escaped replacement
    // character, and stepping over one byte keeps the loop moving and lets decoding resume at the
    // next.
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

// Lets a script tell a value that is absent from one that is text.
std::string JsonOrNull(const std::string& text) {
  return text.empty() ? "null" : JsonString(text);
}

}  // namespace

// Choice: the titles are any process's to set, so what who prints holds no
// control character (an escape sequence for the reader's terminal) and no
// byte that is not UTF-8; each such is shown as "?".
std::string PrintableText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    size_t n = 0;
    const uint32_t cp = shared::CodePointAt(text, i, &n);
    if (n == 0 || IsControl(cp)) {
      out += '?';
      // A control character is skipped at its full length, so one stored in two bytes still gives
      // a single "?".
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
  // A word not known here is passed on unchanged; WhoTable cleans it along with the other cells.
  return seat.doing;
}

std::string IdleText(int64_t seconds) {
  // ShellSeat starts with -1 here, which stands for an idle time that could not be found.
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
    // "2024-05-01T09:30:12" is shown as "2024-05-01 09:30"; a text that is shorter or has no T
    // there is shown as it came.
    if (since.size() >= 16 && since[10] == 'T') {
      since = since.substr(0, 10) + " " + since.substr(11, 5);
    }
    rows.push_back({s.account, s.terminal.empty() ? "?" : s.terminal, since,
                    IdleText(s.idle_seconds), s.user.empty() ? "-" : s.user,
                    DoingText(s)});
    if (with_directory) rows.back().push_back(s.directory);
    // Must come before the widths are measured, because a replaced byte can change how many
    // columns a cell takes.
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
        // widths[i] is the largest width in the column, so the difference is never negative; the
        // last column gets no padding.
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
    // A pid of 0, a negative idle time and an empty terminal, user or application become null. The
    // other members stay strings even when empty.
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
  // No seats gives "[]" on one line; otherwise the bracket closes on a line of its own.
  return out + (seats.empty() ? "]\n" : "\n]\n");
}

}  // namespace setup
