// The usage log as comma-separated values for spreadsheets: one line per
// usage record with user, application, ISO date, start, stop and minutes.
#pragma once

#include <string>

namespace setup {

// "YYYY-MM-DD" of a log date "MM-DD-YY"; the text as it stands when it is
// not of that form.
std::string IsoDate(const std::string& log_date);

// The minutes from start to stop ("HH:MM:SS"), two decimals; a stop earlier
// in the day than the start counts as the next day. Empty when either time
// is not of that form.
std::string ElapsedMinutes(const std::string& start, const std::string& stop);

// One CSV field: quoted when it holds a comma, a quote, a line end or an
// outer blank, quotes doubled.
std::string CsvField(const std::string& text);

// The header line and one line per usage record (record 3 onward) of the
// log's bytes.
std::string UsageLogCsv(const std::string& log_bytes);

}  // namespace setup
