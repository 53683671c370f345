// The usage log as comma-separated values for spreadsheets: one line per
// usage record with user, application, ISO date, start, stop and minutes;
// for a site, the records of several installations (their archives
// included) or of the system log's export, with a column naming each
// installation. Every export streams: lines go out in blocks as they are
// made, and only the records still open are held.
#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "shared/usage_log.h"

namespace setup {

// "YYYY-MM-DD" of a log date "MM-DD-YY"; the text as it stands when it is
// not of that form.
std::string IsoDate(const std::string& log_date);

// The minutes from start to stop ("HH:MM:SS"), two decimals; a stop earlier
// in the day than the start counts as the next day. Empty when either time
// is not of that form.
std::string ElapsedMinutes(const std::string& start, const std::string& stop);

// One CSV field. A cell that a spreadsheet would take for a formula (one
// that begins with "=", "+", "-", "@", a tab or a carriage return) gets an
// apostrophe in front, so that it is shown as text; then it is quoted when
// it holds a comma, a quote, a line end or an outer blank, quotes doubled.
std::string CsvField(const std::string& text);

// Where CSV lines go: gathered into blocks and written to out.
struct CsvWriter {
  std::ostream& out;
  std::string block;
};
// One line of fields.
void WriteCsvRow(CsvWriter& w, const std::vector<std::string>& fields);
// A line as it stands (a header, or a row already made).
void WriteCsvText(CsvWriter& w, const std::string& text);
void FlushCsv(CsvWriter& w);

inline constexpr char kLogCsvHeader[] =
    "user,application,date,start,stop,minutes\n";
inline constexpr char kSiteCsvHeader[] =
    "installation,user,application,date,start,stop,minutes\n";

// The texts of a usage record as the CSV shows them: user, application,
// ISO date, start, stop (empty while unfinished), in UTF-8.
struct UsageRow {
  std::string user, application, date, start, stop;
};
UsageRow UsageRowOf(const shared::LogRecord& r);

// ---- The logs of an installation -------------------------------------------

// The paths of the logs of the installation in dir (a Linux path) in the
// order they were written: the archives, then TALVEN.LOG (which may be
// missing when there are archives). False with a reason when one cannot be
// opened for reading, or there is no log at all.
bool InstallationLogPaths(const std::string& dir,
                          std::vector<std::string>* paths, std::string* error);
// Calls each with every usage record (record 3 onward) of the log at path,
// read in blocks of records; false with a reason when it cannot be read.
bool ForEachUsageRecord(
    const std::string& path,
    const std::function<void(const shared::LogRecord&)>& each,
    std::string* error);

// The CSV line of a usage record, behind the installation column when
// installation is given; the minutes are empty while it is unfinished.
// Lines end in a line feed alone, which every spreadsheet and the usual
// text tools read.
void WriteUsageRow(const shared::LogRecord& r, const std::string* installation,
                   CsvWriter& w);

// ---- The system log's export -----------------------------------------------

// Whether the account with uid may write the log of the installation at
// the Linux directory sysdir: empty when it may, else why it is not
// believed ("uid 1005 (eve) may not write /srv/talven/TALVEN.LOG").
using LogWriterCheck =
    std::function<std::string(const std::string& sysdir, unsigned uid)>;
// The check against this machine's files and accounts: root, the owner of
// SYSDIR/TALVEN.LOG and the members of its group may write it.
LogWriterCheck LocalLogWriters();
// Whether a system directory is, links resolved, one of dirs (Linux paths
// of existing directories, links resolved).
std::function<bool(const std::string& sysdir)> LocalInstallations(
    const std::vector<std::string>& dirs);

// One line of journalctl -o json, as far as the import reads it.
struct JournalEntry {
  std::string identifier;          // SYSLOG_IDENTIFIER
  std::string host;                // _HOSTNAME
  std::string message;             // MESSAGE
  std::optional<std::string> uid;  // _UID, set by the journal itself
};
// False when the line is not one JSON object.
bool ReadJournalEntry(const char* line, size_t size, JournalEntry* entry);

// What a usage record line of the journal says, in the CSV's columns; and
// the key that pairs a record's starting and finishing lines.
struct JournalRecord {
  std::vector<std::string> fields;  // the site CSV's seven columns
  std::string key;
  std::string sysdir;
  bool finished = false;
  std::vector<std::optional<std::string>> values;  // kept from line to line
};
// False when the entry is not one of the shell's usage records.
bool ReadJournalRecord(const JournalEntry& entry, JournalRecord* record);

// What the import left out or wrote early, for standard error.
struct JournalCounts {
  long unread = 0;      // lines that were not journalctl JSON
  long untrusted = 0;   // records not sent by an account that may write
  long refinished = 0;  // finishing lines of records already finished
  long early = 0;       // records written unfinished while too many were open
  // "INSTALLATION: why" and how many records each, in order of the text.
  std::map<std::string, long> left_out;
  long left_out_unnamed = 0;  // beyond the named ones
};

// The import of journalctl's JSON lines as it reads them. Each record is
// one CSV line: from its first finishing message, written when that comes,
// or from its starting message while it is unfinished, written at the end
// (or early, when more than max_open records, or max_open_bytes of them,
// are open at once). Finished records are remembered (the last
// max_finished of them, within max_finished_bytes), so that a later line
// never makes a second one.
struct JournalImport {
  LogWriterCheck may_write;
  // When set, the records of other system directories are passed over.
  std::function<bool(const std::string& sysdir)> wanted;
  size_t max_open = 65536;
  size_t max_open_bytes = size_t{24} << 20;
  size_t max_finished = 65536;
  size_t max_finished_bytes = size_t{8} << 20;
  size_t max_line = size_t{1} << 20;  // longer lines are passed over
  size_t max_notes = 100;             // reasons named on standard error
  JournalCounts counts;

  // A line read in part, and whether the rest of an overlong one is being
  // passed over.
  std::string partial;
  bool overlong = false;
  // The open records in order of their start, each as its CSV line.
  struct Open {
    std::string key;
    std::string row;
  };
  std::list<Open> open;
  std::unordered_map<std::string, std::list<Open>::iterator> open_by_key;
  size_t open_bytes = 0;
  std::list<std::string> finished;
  std::unordered_set<std::string> finished_keys;
  size_t finished_bytes = 0;
  // Buffers kept from line to line.
  JournalEntry entry;
  JournalRecord record;
};
// The header line.
void StartJournalImport(JournalImport& j, CsvWriter& w);
// The next bytes of the export, in any blocks.
void FeedJournal(JournalImport& j, const char* data, size_t size, CsvWriter& w);
// The last line, if it has no line end, and the records still unfinished.
void EndJournalImport(JournalImport& j, CsvWriter& w);
// The lines of standard error that name what was left out.
std::vector<std::string> JournalNotes(const JournalImport& j);

// The whole import of a text at once.
std::string JournalUsageCsv(const std::string& json_lines,
                            const LogWriterCheck& may_write,
                            JournalCounts* counts);

}  // namespace setup
