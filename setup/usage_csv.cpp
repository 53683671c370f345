// Turns the usage log's 76-byte records into CSV lines: the texts in UTF-8,
// the date in ISO form, and the elapsed minutes worked out as the report
// program works out elapsed time. The same lines come from several
// installations at once, or from the records the shell sent to the system
// log, read back from journalctl's JSON export.
#include "setup/usage_csv.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "platform/cp437.h"
#include "setup/text.h"
#include "shared/trim.h"
#include "shared/usage_log.h"
#include "shared/usage_syslog.h"

namespace setup {
namespace {

constexpr int kFirstUsageRecord = 3;
constexpr char kLogHeader[] = "user,application,date,start,stop,minutes\n";
constexpr char kSiteHeader[] =
    "installation,user,application,date,start,stop,minutes\n";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Row(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    line += (i == 0 ? "" : ",") + CsvField(fields[i]);
  }
  return line + "\n";
}

// One line per usage record of the log's bytes, behind the prefix fields.
std::string LogRows(const std::string& log_bytes,
                    const std::vector<std::string>& prefix) {
  std::string out;
  const size_t size = static_cast<size_t>(shared::kLogRecordSize);
  for (size_t n = kFirstUsageRecord; n * size <= log_bytes.size(); ++n) {
    const shared::LogRecord r =
        shared::DecodeLogRecord(log_bytes.substr((n - 1) * size, size));
    const std::string start = shared::TrimRightBlanksAndZeros(r.start_time);
    const std::string stop = shared::TrimRightBlanksAndZeros(r.stop_time);
    std::vector<std::string> fields = prefix;
    for (const std::string& f :
         {ScreenText(shared::TrimRightBlanksAndZeros(r.user_name)),
          ScreenText(shared::TrimRightBlanksAndZeros(r.application)),
          ScreenText(IsoDate(r.date)), ScreenText(start), ScreenText(stop),
          stop.empty() ? std::string() : ElapsedMinutes(start, stop)}) {
      fields.push_back(f);
    }
    out += Row(fields);
  }
  return out;
}

// ---- A small reader of journalctl's JSON lines ----------------------------
// Each line is one flat object; a field is a string, or an array of byte
// values when the journal holds bytes that are not UTF-8 text.

struct JsonReader {
  const std::string& text;
  size_t at = 0;

  void Blanks() {
    while (at < text.size() &&
           (text[at] == ' ' || text[at] == '\t' || text[at] == '\r')) {
      ++at;
    }
  }
  bool Take(char c) {
    Blanks();
    if (at < text.size() && text[at] == c) {
      ++at;
      return true;
    }
    return false;
  }
  bool Hex4(uint32_t* value) {
    if (at + 4 > text.size()) return false;
    *value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text[at++];
      int d = -1;
      if (IsDigit(c)) d = c - '0';
      if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      if (d < 0) return false;
      *value = *value * 16 + static_cast<uint32_t>(d);
    }
    return true;
  }
  bool String(std::string* out) {
    if (!Take('"')) return false;
    out->clear();
    while (at < text.size()) {
      const char c = text[at++];
      if (c == '"') return true;
      if (c != '\\') {
        *out += c;
        continue;
      }
      if (at >= text.size()) return false;
      const char e = text[at++];
      switch (e) {
        case 'n':
          *out += '\n';
          break;
        case 't':
          *out += '\t';
          break;
        case 'r':
          *out += '\r';
          break;
        case 'b':
          *out += '\b';
          break;
        case 'f':
          *out += '\f';
          break;
        case 'u': {
          uint32_t cp = 0;
          if (!Hex4(&cp)) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF && at + 1 < text.size() &&
              text[at] == '\\' && text[at + 1] == 'u') {
            at += 2;
            uint32_t low = 0;
            if (!Hex4(&low) || low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          *out += platform::Utf8(static_cast<char32_t>(cp));
          break;
        }
        default:
          *out += e;
          break;
      }
    }
    return false;
  }
  // A value: strings and byte arrays are kept in *out, others skipped.
  bool Value(std::string* out, int depth) {
    Blanks();
    out->clear();
    if (at >= text.size() || depth > 8) return false;
    const char c = text[at];
    if (c == '"') return String(out);
    if (c == '[' || c == '{') {
      const char close = c == '[' ? ']' : '}';
      ++at;
      if (Take(close)) return true;
      bool bytes = c == '[';
      do {
        std::string item;
        if (c == '{' && (!String(&item) || !Take(':'))) return false;
        const size_t before = at;
        if (!Value(&item, depth + 1)) return false;
        const std::string raw = text.substr(before, at - before);
        bool number = false;
        int byte = 0;
        if (bytes) {
          size_t i = 0;
          while (i < raw.size() && raw[i] == ' ') ++i;
          number = i < raw.size();
          for (; i < raw.size() && number; ++i) {
            if (!IsDigit(raw[i])) number = false;
            byte = byte * 10 + (raw[i] - '0');
            if (byte > 255) number = false;
          }
        }
        if (bytes && number) {
          *out += static_cast<char>(byte);
        } else {
          bytes = false;
        }
      } while (Take(','));
      if (!bytes) out->clear();
      return Take(close);
    }
    // A number, true, false or null: skipped to the next delimiter.
    const size_t start = at;
    while (at < text.size() && text[at] != ',' && text[at] != '}' &&
           text[at] != ']' && text[at] != ' ') {
      ++at;
    }
    return at > start;
  }
  bool Object(std::map<std::string, std::string>* fields) {
    fields->clear();
    if (!Take('{')) return false;
    if (Take('}')) return true;
    do {
      std::string key, value;
      if (!String(&key) || !Take(':') || !Value(&value, 0)) return false;
      (*fields)[key] = value;
    } while (Take(','));
    if (!Take('}')) return false;
    Blanks();
    return at == text.size();
  }
};

// The date and the time of "YYYY-MM-DDTHH:MM:SS".
void SplitMoment(const std::string& moment, std::string* date,
                 std::string* time) {
  const size_t t = moment.find('T');
  *date = t == std::string::npos ? moment : moment.substr(0, t);
  *time = t == std::string::npos ? "" : moment.substr(t + 1);
}

}  // namespace

std::string IsoDate(const std::string& log_date) {
  return shared::IsoLogDate(log_date);
}

std::string ElapsedMinutes(const std::string& start, const std::string& stop) {
  return shared::MinutesBetween(start, stop);
}

std::string CsvField(const std::string& text) {
  const bool quote =
      text.find_first_of(",\"\r\n") != std::string::npos ||
      (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Choice: lines end in a line feed alone, which every spreadsheet and the
// usual text tools read.
std::string UsageLogCsv(const std::string& log_bytes) {
  return kLogHeader + LogRows(log_bytes, {});
}

std::string InstallationUsageCsv(const std::vector<std::string>& logs) {
  std::string out = kLogHeader;
  for (const std::string& bytes : logs) out += LogRows(bytes, {});
  return out;
}

std::string SiteUsageCsv(const std::vector<InstallationLogs>& sites) {
  std::string out = kSiteHeader;
  for (const InstallationLogs& site : sites) {
    for (const std::string& bytes : site.logs)
      out += LogRows(bytes, {site.name});
  }
  return out;
}

// Choice: a record is known by its host, system directory, number and
// start, so that the finishing message written by a later shell (the stay
// at the prompt, the hand-over to setup) finds the starting one, and a log
// begun anew after archiving never mixes its records with the old ones.
std::string JournalUsageCsv(const std::string& json_lines, int* unread) {
  struct Entry {
    std::vector<std::string> fields;
    bool finished = false;
  };
  std::vector<Entry> entries;
  std::map<std::string, size_t> by_key;
  *unread = 0;
  size_t at = 0;
  while (at < json_lines.size()) {
    size_t end = json_lines.find('\n', at);
    if (end == std::string::npos) end = json_lines.size();
    const std::string line = json_lines.substr(at, end - at);
    at = end + 1;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::map<std::string, std::string> object;
    JsonReader reader{line};
    if (!reader.Object(&object)) {
      ++*unread;
      continue;
    }
    if (object["SYSLOG_IDENTIFIER"] != "talven") continue;
    std::map<std::string, std::string> f;
    if (!shared::ParseLogLine(object["MESSAGE"], &f) || f.count("user") == 0 ||
        f.count("record") == 0 || f.count("start") == 0) {
      continue;
    }
    std::string date, start, stop_date, stop;
    SplitMoment(f["start"], &date, &start);
    SplitMoment(f["stop"], &stop_date, &stop);
    const std::string installation = object["_HOSTNAME"] + ":" + f["sysdir"];
    const std::string key = installation + "\n" + f["record"] + "\n" +
                            f["start"] + "\n" + f["user"];
    const bool finished = f.count("stop") != 0;
    Entry e;
    e.fields = {installation,
                f["user"],
                f["app"],
                date,
                start,
                stop,
                finished ? f["minutes"] : ""};
    e.finished = finished;
    const auto known = by_key.find(key);
    if (known == by_key.end()) {
      by_key[key] = entries.size();
      entries.push_back(e);
    } else if (finished || !entries[known->second].finished) {
      entries[known->second] = e;
    }
  }
  std::string out = kSiteHeader;
  for (const Entry& e : entries) out += Row(e.fields);
  return out;
}

}  // namespace setup
