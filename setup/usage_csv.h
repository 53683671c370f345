// The usage log as comma-separated values for spreadsheets: one line per
// usage record with user, application, ISO date, start, stop and minutes;
// for a site, the records of several installations (their archives
// included) or of the system log's export, with a column naming each
// installation.
#pragma once

#include <string>
#include <vector>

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

// The same for all the logs of one installation, oldest first.
std::string InstallationUsageCsv(const std::vector<std::string>& logs);

// The logs of one installation in the order they were written: the
// archives, then TALVEN.LOG (each as its bytes).
struct InstallationLogs {
  std::string name;               // what the installation column holds
  std::vector<std::string> logs;  // bytes of each log file
};

// "installation,user,application,date,start,stop,minutes" and one line per
// usage record of every log of every installation, in the order given.
std::string SiteUsageCsv(const std::vector<InstallationLogs>& sites);

// The same CSV from the system log's export: `journalctl -o json` lines.
// Each record is one line, from its finishing message, or from its
// starting message while it is unfinished; the installation is the host
// and the system directory ("HOST:/DIR"). Lines that are not the shell's
// records are passed over; *unread counts the lines that were not JSON.
std::string JournalUsageCsv(const std::string& json_lines, int* unread);

}  // namespace setup
