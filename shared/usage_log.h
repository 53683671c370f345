// The usage log TALVEN.LOG: 76-byte records, record 1 the header, usage
// records from record 3. Every operation opens, locks and closes the file;
// each shell finishes only the records it started.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// A full log is kept as TALVEN.001, TALVEN.002, ... TALVEN.999 beside it.
inline constexpr int kLastLogArchive = 999;
// The DOS path of archive number n.
std::string LogArchivePath(const Settings& s, int n);
struct LogArchive {
  int number = 0;
  std::string linux_path;
};
// The archives in a Linux directory, names matched without regard to case,
// in the order of their numbers.
std::vector<LogArchive> ListLogArchives(const std::string& linux_dir);

// The record a shell started, as it wrote it: where to find it again and
// the bytes that show it is still the same record.
struct StartedRecord {
  int number = 0;
  std::string bytes;       // the 76 bytes written
  platform::FileId log;    // the log file they went into
  std::string linux_path;  // the log's path then
};

// How one program uses the log across its operations. No failure of the
// log ends the program: after one that is the log's own (a damaged header,
// a full disk, a file that cannot be opened) the file is left alone for the
// rest of the run and the records go to the system log only; a full log
// that cannot be archived is tried again at the next run. The first
// problem is kept for the program to show once.
struct LogUse {
  bool off = false;     // the file failed: records go to the system log only
  bool told = false;    // a problem has been noted (and kept or shown)
  bool full = false;    // that problem is a full log no archive could take
  std::string problem;  // waiting to be shown; cleared when shown
};

// Gives the log a new header, emptying it in place under its lock (owner,
// group and mode stay), or creates it when it is missing.
[[nodiscard]] bool CreateLog(const Settings& s, std::string* error);
// Blanks the header's user name and, when given the record this shell
// started, writes its stop time into it if it still holds what was written
// (in the log, or in the archive the log became). The user name when that
// record was a stay at the DOS prompt. A record the log could not take
// (number 0) has its stop sent to the system log only.
std::optional<std::string> CloseLastRecord(
    const Settings& s, const std::optional<StartedRecord>& started,
    LogUse* use = nullptr);
// Appends an unfinished record for user and application and returns it;
// nothing when logging is off. A full log is archived first. When the log
// cannot take the record it goes to the system log only and comes back as
// record 0.
std::optional<StartedRecord> WriteStartRecord(const Settings& s,
                                              const std::string& user,
                                              const std::string& application,
                                              LogUse* use = nullptr);
void ClearLogUser(const Settings& s, LogUse* use = nullptr);

}  // namespace shared
