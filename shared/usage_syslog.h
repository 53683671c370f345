// The usage records in the system log: each record the shell starts or
// finishes also goes out as one line of key=value fields, as the
// installation's TALVEN.SYS asks (no file: on, facility user). The same
// lines are read back by talven-setup from the system log's export.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shared/settings.h"
#include "shared/usage_log.h"

namespace shared {

inline constexpr char kSystemLogFileName[] = "TALVEN.SYS";
// TALVEN.SYS is two short lines; nothing past this is read.
inline constexpr size_t kSystemLogFileLimit = 4096;

// Whether records go to the system log, and with which facility.
struct SystemLogSetting {
  bool enabled = true;
  int facility = 1;  // syslog's number: 1 user, 16..23 local0..local7
};

// "user", "local0" .. "local7" and their numbers.
std::optional<int> FacilityNumber(const std::string& name);
std::string FacilityName(int facility);

// TALVEN.SYS: "system_log=on" or "off", then "facility=NAME", each line
// ended by a line feed.
std::string EncodeSystemLogSetting(const SystemLogSetting& setting);
// False with a reason for a line it does not know or a value out of place.
bool DecodeSystemLogSetting(const std::string& bytes, SystemLogSetting* setting,
                            std::string* error);
// The installation's setting; the default when TALVEN.SYS is missing or
// cannot be read as written.
SystemLogSetting ReadSystemLogSetting(const Settings& s);

// One value of a line: as it stands when it is plain, else in double quotes
// with \" \\ and \xHH (control bytes, bytes that are not UTF-8) escaped.
std::string LogValue(const std::string& text);
// The fields of a line in order of appearance; false when the line is not
// of key=value fields.
bool ParseLogLine(const std::string& line,
                  std::map<std::string, std::string>* fields);
// The same reading, keeping only the values of the names asked for:
// (*values)[n] holds the last value given for names[n], if any.
using LogFieldNames = std::vector<const char*>;
bool ParseLogFields(const std::string& line, const LogFieldNames& names,
                    std::vector<std::optional<std::string>>* values);

// "YYYY-MM-DD" of a log date "MM-DD-YY" (years 70-99 are 1900s, 00-69
// 2000s); the text as it stands when it is not of that form.
std::string IsoLogDate(const std::string& log_date);
// The minutes from start to stop ("HH:MM:SS") with two decimals, a stop
// earlier than the start counting as the next day; empty when either time
// is not of that form.
std::string MinutesBetween(const std::string& start, const std::string& stop);

// What a line tells about one usage record.
struct UsageLogEvent {
  LogRecord record;  // as written to TALVEN.LOG
  int record_number = 0;
  std::string stop_date;         // ISO date of the stop; empty while unfinished
  std::string system_directory;  // the Linux path
  std::string terminal;
};
// "user=... app=... start=YYYY-MM-DDTHH:MM:SS [stop=... minutes=...]
// record=N sysdir=... tty=..." with the texts in UTF-8.
std::string UsageLogLine(const UsageLogEvent& event);

// Sends the record just started (no stop time) or just finished to the
// system log when the installation asks for it; a system log that cannot
// take it changes nothing.
void SendUsageRecord(const Settings& s, const LogRecord& record,
                     int record_number);

}  // namespace shared
