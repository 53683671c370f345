// The report run: the log held open from the selection to the end of the
// output, the report order of the first two sort levels, the run buffer of
// the third level, and the output channel with its page state.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "ruvak/report.h"

namespace ruvak {

// One record of the run buffer: its whole fields, as they lie in the log
// the run holds.
struct RunEntry {
  std::string_view user_name;    // 20
  std::string_view application;  // 32
  std::string_view date;         // 8, MM-DD-YY
  std::string_view start_time;   // 8
  std::string_view stop_time;    // 8
};

struct ReportRun {
  std::optional<platform::File> log;  // open from the selection to the end
  std::unique_ptr<char[]> log_bytes;  // the log, read once
  size_t log_size = 0;                // bytes of it read
  int32_t record_count = 0;           // whole records in the log
  int16_t primary = 0, secondary = 1, third = 2;
  // Log record numbers in report order, positions from 1 (entry 0 unused).
  std::vector<int32_t> report_order;
  int32_t selected = 0;
  int32_t next_position = 1;  // first position NextRun has not taken
  std::vector<RunEntry> run;  // entries from 1
  std::vector<int32_t> run_index;
  int done_col = 0;  // column of the last blank of "done.     Printing... "
};

// The channel and page state of one report.
struct ReportOutput {
  int16_t destination = kOutputScreen;
  std::optional<platform::File> file;  // disk or printer
  std::string path;                    // Linux path of the report file (disk)
  std::string pending;                 // bytes not yet written to the file
  std::string queue;                   // print queue: the job is gathered
  std::string job;                     // the bytes of the queue's job
  std::string error;                   // why the channel failed
  int rows_per_page = 0;               // 0: no page breaks
  int margin = 0;                      // empty lines above and below a page
  int page_number = 0;
  int row_counter = 0;
  std::array<std::string, 3> previous;
  std::string report_time;
};

// ---- Keys and order (select_sort.cpp) -------------------------------------

// Last two characters, first two, then characters 4 and 5: YYMMDD.
std::string DateKey(std::string_view text);
// Compares as SortIndex does: -1, 0 or 1. Case flag 0 folds a-z to A-Z.
int CompareKeys(std::string_view a, std::string_view b, int16_t case_flag);
// The gaps SortIndex passes through for count keys (34, 12, 5, 2, 1 for 100).
std::vector<int32_t> SortGaps(int32_t count);
// Shell sort of index[1..count] by keys[index[i]], gap = gap / 3 + 1.
void SortIndex(const std::vector<std::string>& keys,
               std::vector<int32_t>& index, int32_t count, int16_t case_flag);
// The lowest sort-key code that is neither of the two.
int16_t ThirdKey(int16_t primary, int16_t secondary);
// Secondary off the primary, ranges in ascending order.
void SettleRequest(ReportRequest& r);
// The sort key of levels 1 and 2 of a 76-byte record.
std::string LevelSortKey(std::string_view record, int16_t key);
// Whether a 76-byte record lies in the ranges of the request; from_key and
// to_key are the date keys of the range.
bool InRanges(std::string_view record, const ReportRequest& r,
              const std::string& from_key, const std::string& to_key);
// "MM-DD-YY" of a date key.
std::string DateOfKey(const std::string& key);

// The confirmation screen of a settled request.
void DrawConfirmation(ReportState& st);
// Asks on the status line whether to abort; true to abort.
bool AbortPrompt(ReportState& st);
// True when [ESC] was waiting; other waiting keys are thrown away.
bool EscWaiting(ReportState& st);

struct NextRunResult {
  int32_t count = 0;
  bool exhausted = false;
  bool abort = false;
};
// Fills the run buffer with the next run and orders it by the third key.
NextRunResult NextRun(ReportState& st, ReportRun& run);

// ---- Output (report_output.cpp) -------------------------------------------

// Writes the report run by run to its destination; ends in the main menu.
ReportStep WriteReport(ReportState& st, ReportRun& run);
// A time of whole minutes; a blank time unchanged.
std::string WholeMinutes(const std::string& time);
// The key-column texts of one row: a value that repeats the row above is
// blanked while every key column to its left is blanked too.
std::array<std::string, 3> BlankRepeats(
    std::array<std::string, 3>& previous,
    const std::array<std::string, 3>& values);
// The same rule without copies: which columns are blanked; previous takes
// the values.
std::array<bool, 3> RepeatsToBlank(
    std::array<std::string, 3>& previous,
    const std::array<std::string_view, 3>& values);
// Start, stop and total columns (5 characters each) of a record.
std::array<std::string, 3> TimeColumns(std::string_view start_time,
                                       std::string_view stop_time);
// The footer line of a page: time, "- N -", the date MM-DD-YYYY.
std::string FooterLine(const std::string& report_time, int page,
                       const platform::DateTime& today);
// A failure of the run: a message, [RETURN], then the main menu.
ReportStep ShowRunFailure(ReportState& st, const std::string& text);

}  // namespace ruvak
