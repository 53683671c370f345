// Usage records as lines of the system log: the setting in TALVEN.SYS, the
// key=value line of a record started or finished, its reader, and the hook
// that the usage log calls after it has written a record.
#include "shared/usage_syslog.h"

#include <cstdio>

#include "platform/cp437.h"
#include "platform/system_services.h"
#include "shared/dos.h"
#include "shared/text.h"
#include "shared/trim.h"

namespace shared {
namespace {

constexpr int kLocalFacilities = 8;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The length of the UTF-8 sequence at text[at], 0 when it is not one.
size_t Utf8Length(const std::string& text, size_t at) {
  size_t n = 0;
  static_cast<void>(CodePointAt(text, at, &n));  // only the length counts
  return n;
}

// A text field of the log (PC characters) in UTF-8, trailing blanks gone.
std::string FieldText(const std::string& bytes) {
  std::string out;
  for (char c : TrimRight(bytes)) {
    const auto b = static_cast<uint8_t>(c);
    out += b >= 32 && b < 127 ? std::string(1, c) : platform::Cp437ToUtf8(b);
  }
  return TrimRight(out);
}

int TwoDigits(const std::string& text, size_t at) {
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

bool IsClockTime(const std::string& time) {
  if (time.size() != 8 || time[2] != ':' || time[5] != ':') return false;
  for (size_t i : {0u, 1u, 3u, 4u, 6u, 7u}) {
    if (!IsDigit(time[i])) return false;
  }
  return TwoDigits(time, 0) <= 23 && TwoDigits(time, 3) <= 59 &&
         TwoDigits(time, 6) <= 59;
}

}  // namespace

std::optional<int> FacilityNumber(const std::string& name) {
  if (name == "user") return platform::kFacilityUser;
  for (int i = 0; i < kLocalFacilities; ++i) {
    if (name == "local" + std::to_string(i))
      return platform::kFacilityLocal0 + i;
  }
  return std::nullopt;
}

std::string FacilityName(int facility) {
  if (facility >= platform::kFacilityLocal0 &&
      facility < platform::kFacilityLocal0 + kLocalFacilities) {
    return "local" + std::to_string(facility - platform::kFacilityLocal0);
  }
  return "user";
}

std::optional<int> SignOffSeconds(const std::string& text) {
  if (text.size() != 5 || text[2] != ':') return std::nullopt;
  for (size_t i : {0u, 1u, 3u, 4u}) {
    if (!IsDigit(text[i])) return std::nullopt;
  }
  const int seconds = TwoDigits(text, 3);
  if (seconds > 59) return std::nullopt;
  return TwoDigits(text, 0) * 60 + seconds;
}

std::string SignOffText(int seconds) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", seconds / 60, seconds % 60);
  return buf;
}

// Choice: "never" is written as no line at all, so that a file without the
// setting stays byte for byte what it was, and a shell built before the
// setting existed still reads it (it refuses a line it does not know).
std::string EncodeSystemLogSetting(const SystemLogSetting& setting) {
  std::string out = std::string("system_log=") +
                    (setting.enabled ? "on" : "off") +
                    "\nfacility=" + FacilityName(setting.facility) + "\n";
  if (setting.sign_off_after > 0) {
    out += "sign_off_after=" + SignOffText(setting.sign_off_after) + "\n";
  }
  return out;
}

bool DecodeSystemLogSetting(const std::string& bytes, SystemLogSetting* setting,
                            std::string* error) {
  SystemLogSetting read;
  size_t at = 0;
  int line_number = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    at = end + 1;
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const size_t eq = line.find('=');
    const std::string key = line.substr(0, eq);
    const std::string value =
        eq == std::string::npos ? "" : line.substr(eq + 1);
    if (key == "system_log" && (value == "on" || value == "off")) {
      read.enabled = value == "on";
    } else if (key == "facility" && FacilityNumber(value)) {
      read.facility = *FacilityNumber(value);
    } else if (key == "sign_off_after" && SignOffSeconds(value)) {
      read.sign_off_after = *SignOffSeconds(value);
    } else {
      *error = std::string(kSystemLogFileName) + " line " +
               std::to_string(line_number) + " is not understood";
      return false;
    }
  }
  *setting = read;
  return true;
}

// Choice: a TALVEN.SYS that cannot be read as written counts as missing,
// so that a damaged file leaves the records going where they go by default.
SystemLogSetting ReadSystemLogSetting(const Settings& s) {
  SystemLogSetting setting;
  const std::string dos_path = SystemFile(s, kSystemLogFileName);
  if (FileExists(dos_path) == 0) return setting;
  std::string why, bytes;
  if (!platform::ReadWholeFile(platform::LinuxPath(dos_path),
                               kSystemLogFileLimit, &bytes, &why)) {
    return setting;
  }
  SystemLogSetting read;
  if (DecodeSystemLogSetting(bytes, &read, &why)) setting = read;
  return setting;
}

std::string LogValue(const std::string& text) {
  bool plain = !text.empty();
  std::string quoted = "\"";
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<uint8_t>(text[i]);
    const size_t n = Utf8Length(text, i);
    if (n == 0 || b < 0x20 || b == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      quoted += hex;
      plain = false;
      ++i;
      continue;
    }
    if (b == '"' || b == '\\') {
      quoted += '\\';
      plain = false;
    }
    if (b == ' ' || b == '=') plain = false;
    quoted += text.substr(i, n);
    i += n;
  }
  return plain ? text : quoted + "\"";
}

namespace {

// Reads the key=value fields of a line in order, handing each to put(key,
// value); false when the line is not of such fields.
template <class Put>
bool ReadLogFields(const std::string& line, Put put) {
  size_t i = 0;
  bool any = false;
  std::string key, value;
  while (i < line.size()) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    const size_t eq = line.find('=', i);
    if (eq == std::string::npos || eq == i) return false;
    key.assign(line, i, eq - i);
    for (char c : key) {
      if (!((c >= 'a' && c <= 'z') || c == '_')) return false;
    }
    i = eq + 1;
    value.clear();
    if (i < line.size() && line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char c = line[i];
        if (c == '"') {
          closed = true;
          ++i;
          break;
        }
        if (c == '\\' && i + 1 < line.size()) {
          const char e = line[i + 1];
          if (e == 'x' && i + 3 < line.size() && HexValue(line[i + 2]) >= 0 &&
              HexValue(line[i + 3]) >= 0) {
            value += static_cast<char>(HexValue(line[i + 2]) * 16 +
                                       HexValue(line[i + 3]));
            i += 4;
            continue;
          }
          value += e;
          i += 2;
          continue;
        }
        value += c;
        ++i;
      }
      if (!closed) return false;
      if (i < line.size() && line[i] != ' ') return false;
    } else {
      const size_t end = line.find(' ', i);
      value.assign(line, i,
                   end == std::string::npos ? std::string::npos : end - i);
      i = end == std::string::npos ? line.size() : end;
    }
    put(key, value);
    any = true;
  }
  return any;
}

}  // namespace

bool ParseLogLine(const std::string& line,
                  std::map<std::string, std::string>* fields) {
  fields->clear();
  return ReadLogFields(line, [&](const std::string& k, const std::string& v) {
    (*fields)[k] = v;
  });
}

bool ParseLogFields(const std::string& line, const LogFieldNames& names,
                    std::vector<std::optional<std::string>>* values) {
  values->assign(names.size(), std::nullopt);
  return ReadLogFields(line, [&](const std::string& k, const std::string& v) {
    for (size_t n = 0; n < names.size(); ++n) {
      if (k == names[n]) (*values)[n] = v;
    }
  });
}

std::string IsoLogDate(const std::string& log_date) {
  std::string d = TrimRightBlanksAndZeros(log_date);
  if (d.size() != 8 || d[2] != '-' || d[5] != '-') return d;
  for (size_t i : {0u, 1u, 3u, 4u, 6u, 7u}) {
    if (!IsDigit(d[i])) return d;
  }
  const int yy = TwoDigits(d, 6);
  const int year = yy < 70 ? 2000 + yy : 1900 + yy;
  return std::to_string(year) + "-" + d.substr(0, 2) + "-" + d.substr(3, 2);
}

std::string MinutesBetween(const std::string& start, const std::string& stop) {
  if (!IsClockTime(start) || !IsClockTime(stop)) return "";
  auto seconds = [](const std::string& t) {
    return TwoDigits(t, 0) * 3600 + TwoDigits(t, 3) * 60 + TwoDigits(t, 6);
  };
  int elapsed = seconds(stop) - seconds(start);
  if (elapsed < 0) elapsed += 24 * 3600;
  // Hundredths of a minute, to the nearest: 100 / 60 leaves a third or two
  // thirds at most, so there is never a half to round.
  const int hundredths = (elapsed * 5 + 1) / 3;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d.%02d", hundredths / 100, hundredths % 100);
  return buf;
}

std::string UsageLogLine(const UsageLogEvent& event) {
  const LogRecord& r = event.record;
  const std::string start = TrimRight(r.start_time);
  const std::string stop = TrimRight(r.stop_time);
  std::string line = "user=" + LogValue(FieldText(r.user_name)) +
                     " app=" + LogValue(FieldText(r.application)) +
                     " start=" + LogValue(IsoLogDate(r.date) + "T" + start);
  if (!stop.empty()) {
    line += " stop=" + LogValue(event.stop_date + "T" + stop) +
            " minutes=" + LogValue(MinutesBetween(start, stop));
  }
  line += " record=" + std::to_string(event.record_number) +
          " sysdir=" + LogValue(event.system_directory) +
          " tty=" + LogValue(event.terminal);
  return line;
}

void SendUsageRecord(const Settings& s, const LogRecord& record,
                     int record_number) {
  const SystemLogSetting setting = ReadSystemLogSetting(s);
  if (!setting.enabled) return;
  UsageLogEvent event;
  event.record = record;
  event.record_number = record_number;
  if (!TrimRight(record.stop_time).empty()) {
    const platform::DateTime now = platform::Now();
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", now.year, now.month,
                  now.day);
    event.stop_date = date;
  }
  event.system_directory = LinuxSystemDirectory(s);
  event.terminal = platform::TerminalName();
  platform::SystemLogSend(setting.facility, UsageLogLine(event));
}

std::string IdleSignOffLine(const std::string& user_name, int after,
                            const std::string& system_directory,
                            const std::string& terminal) {
  return "event=sign_off reason=idle user=" + LogValue(FieldText(user_name)) +
         " after=" + SignOffText(after) +
         " sysdir=" + LogValue(system_directory) + " tty=" + LogValue(terminal);
}

void SendIdleSignOff(const Settings& s, const std::string& user_name,
                     int after) {
  const SystemLogSetting setting = ReadSystemLogSetting(s);
  if (!setting.enabled) return;
  platform::SystemLogSend(
      setting.facility,
      IdleSignOffLine(user_name, after, LinuxSystemDirectory(s),
                      platform::TerminalName()));
}

}  // namespace shared
