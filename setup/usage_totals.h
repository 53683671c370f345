// Totals of the usage log for the people who run the machine: for each
// user, application, month or day (or a combination), the runs, the time
// they took and the first and last date, with the unfinished records
// counted apart; as a table, as CSV, or as a bar chart.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "shared/usage_log.h"

namespace setup {

enum class TotalsKey { kInstallation, kUser, kApplication, kMonth, kDay };

// "installation", "user", "application", "month", "day".
bool TotalsKeyNamed(const std::string& name, TotalsKey* key);
const char* TotalsKeyName(TotalsKey key);

// True for a date "YYYY-MM-DD" that the calendar has.
bool IsIsoDate(const std::string& text);

struct TotalsRequest {
  std::vector<TotalsKey> by;  // groups, in this order; never empty
  std::string from, to;       // ISO dates, both ends counted; empty: open
};

struct GroupTotals {
  long runs = 0;            // finished records
  int64_t seconds = 0;      // their time, start to stop
  long unfinished = 0;      // records without a stop time that can be read
  std::string first, last;  // ISO dates of the group's records
};

struct UsageTotals {
  std::vector<TotalsKey> by;
  std::map<std::vector<std::string>, GroupTotals> groups;
};

// Adds one usage record of the named installation when its date lies in
// the request's range. A record that was never written (all blank) is
// passed over; one whose stop time is blank or cannot be read counts as
// unfinished, its time never guessed.
void AddToTotals(const TotalsRequest& request, const std::string& installation,
                 const shared::LogRecord& record, UsageTotals* totals);

// "H:MM:SS" of a number of seconds, hours as many digits as they need.
std::string TotalTime(int64_t seconds);

// A table for the terminal: a column for each key, then runs, time, first
// and last date and unfinished, and a line of the totals at the end.
std::string TotalsTable(const UsageTotals& totals);
// The same for spreadsheets, the time in minutes with two decimals.
std::string TotalsCsv(const UsageTotals& totals);
// A bar for each group, its length the group's time against the longest,
// the whole line within columns.
std::string TotalsChart(const UsageTotals& totals, int columns);

}  // namespace setup
