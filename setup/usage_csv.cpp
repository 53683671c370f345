// Turns the usage log's 76-byte records into CSV lines: the texts in UTF-8,
// the date in ISO form, and the elapsed minutes worked out as the report
// program works out elapsed time.
#include "setup/usage_csv.h"

#include <cstdio>

#include "setup/text.h"
#include "shared/trim.h"
#include "shared/usage_log.h"

namespace setup {
namespace {

constexpr int kFirstUsageRecord = 3;
constexpr int kSecondsPerDay = 24 * 60 * 60;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int TwoDigits(const std::string& text, size_t at) {
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// Seconds since midnight of "HH:MM:SS", or -1.
int Seconds(const std::string& time) {
  if (time.size() != 8 || time[2] != ':' || time[5] != ':') return -1;
  for (size_t i : {0u, 1u, 3u, 4u, 6u, 7u}) {
    if (!IsDigit(time[i])) return -1;
  }
  const int h = TwoDigits(time, 0), m = TwoDigits(time, 3),
            s = TwoDigits(time, 6);
  if (h > 23 || m > 59 || s > 59) return -1;
  return h * 3600 + m * 60 + s;
}

}  // namespace

// Choice: two-digit years 70 to 99 are 1970 to 1999 and 00 to 69 are 2000
// to 2069, the rule POSIX gives for two-digit years.
std::string IsoDate(const std::string& log_date) {
  const std::string d = shared::TrimRightBlanksAndZeros(log_date);
  if (d.size() != 8 || d[2] != '-' || d[5] != '-') return d;
  for (size_t i : {0u, 1u, 3u, 4u, 6u, 7u}) {
    if (!IsDigit(d[i])) return d;
  }
  const int yy = TwoDigits(d, 6);
  const int year = yy < 70 ? 2000 + yy : 1900 + yy;
  return std::to_string(year) + "-" + d.substr(0, 2) + "-" + d.substr(3, 2);
}

std::string ElapsedMinutes(const std::string& start, const std::string& stop) {
  const int from = Seconds(start), to = Seconds(stop);
  if (from < 0 || to < 0) return "";
  int seconds = to - from;
  if (seconds < 0) seconds += kSecondsPerDay;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", seconds / 60.0);
  return buf;
}

std::string CsvField(const std::string& text) {
  const bool quote = text.find_first_of(",\"\r\n") != std::string::npos ||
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
  std::string out = "user,application,date,start,stop,minutes\n";
  const size_t size = static_cast<size_t>(shared::kLogRecordSize);
  for (size_t n = kFirstUsageRecord; n * size <= log_bytes.size(); ++n) {
    const shared::LogRecord r =
        shared::DecodeLogRecord(log_bytes.substr((n - 1) * size, size));
    const std::string start = shared::TrimRightBlanksAndZeros(r.start_time);
    const std::string stop = shared::TrimRightBlanksAndZeros(r.stop_time);
    out +=
        CsvField(ScreenText(shared::TrimRightBlanksAndZeros(r.user_name))) +
        "," +
        CsvField(ScreenText(shared::TrimRightBlanksAndZeros(r.application))) +
        "," + CsvField(ScreenText(IsoDate(r.date))) + "," +
        CsvField(ScreenText(start)) + "," + CsvField(ScreenText(stop)) + "," +
        (stop.empty() ? "" : ElapsedMinutes(start, stop)) + "\n";
  }
  return out;
}

}  // namespace setup
