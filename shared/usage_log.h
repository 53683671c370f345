// The usage log TALVEN.LOG: 76-byte records, record 1 the header, usage
// records from record 3. Every operation opens, locks and closes the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "shared/settings.h"

namespace shared {

inline constexpr int kLogRecordSize = 76;
inline constexpr int kLogUserOffset = 0, kLogUserWidth = 20;
inline constexpr int kLogAppOffset = 20, kLogAppWidth = 32;
inline constexpr int kLogDateOffset = 52, kLogDateWidth = 8;
inline constexpr int kLogStartOffset = 60, kLogStartWidth = 8;
inline constexpr int kLogStopOffset = 68, kLogStopWidth = 8;
inline constexpr int16_t kLastLogRecord = 32767;
// The most bytes a log can hold: records beyond the last number are never
// read.
inline constexpr size_t kLogFileLimit =
    static_cast<size_t>(kLastLogRecord) * kLogRecordSize;

struct LogRecord {
  std::string user_name;    // 20
  std::string application;  // 32
  std::string date;         // 8, "MM-DD-YY"
  std::string start_time;   // 8, "HH:MM:SS"
  std::string stop_time;    // 8
};

std::string EncodeLogRecord(const LogRecord& r);
// Bytes beyond those given read as zero bytes.
LogRecord DecodeLogRecord(const std::string& bytes);
// "MM-DD-YY" and "HH:MM:SS" of a moment.
std::string DateText(const platform::DateTime& t);
std::string TimeText(const platform::DateTime& t);

std::string LogPath(const Settings& s);  // DOS path

// Creates the log with a new header (replacing any file at that path).
bool CreateLog(const Settings& s, std::string* error);
// Blanks the header's user name, closes the last record if unfinished; the
// user name when that record was a stay at the DOS prompt.
std::optional<std::string> CloseLastRecord(const Settings& s);
// Appends an unfinished record for user and application.
void WriteStartRecord(const Settings& s, const std::string& user,
                      const std::string& application);
void ClearLogUser(const Settings& s);

}  // namespace shared
