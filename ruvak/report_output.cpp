// The second half of the report run: the report written run by run to the
// screen (pages that wait for [RETURN]), a text file or a printer port, with
// page headers, blanked repeats, elapsed times and footers.
#include <algorithm>
#include <cstring>

#include "platform/cp437.h"
#include "platform/file_system.h"
#include "platform/system_services.h"
#include "ruvak/elapsed.h"
#include "ruvak/printer_config.h"
#include "ruvak/report_run.h"
#include "shared/text.h"
#include "shared/trim.h"
#include "shared/usage_log.h"

namespace ruvak {
namespace {

constexpr int kScreenRowsWithTitle = 19, kScreenRowsWithoutTitle = 21;
constexpr int kPrinterMargin = 3;
constexpr int kPrinterFixedLines = 10, kTitleLines = 2;
constexpr int kMessageRow = 22;
constexpr size_t kFlushBytes = 1 << 16;
constexpr char kTimeHeadings[] = "START STOP  TOTAL";

const char* Heading(int16_t key) {
  if (key == kSortUser) return "USER NAME            ";
  if (key == kSortApplication) return "APPLICATION NAME                 ";
  return "DATE     ";
}

size_t ColumnWidth(int16_t key) {
  if (key == kSortUser) return shared::kLogUserWidth;
  if (key == kSortApplication) return shared::kLogAppWidth;
  return shared::kLogDateWidth;
}

bool ToFile(const ReportOutput& out) {
  return out.destination != kOutputScreen;
}

bool ToQueue(const ReportOutput& out) { return !out.queue.empty(); }

bool IsBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char ch) { return ch == ' '; });
}

// Sends the bytes gathered so far to the file; the first failure is kept.
void Flush(ReportOutput& out) {
  if (ToQueue(out)) {
    out.job += out.pending;
    out.pending.clear();
    return;
  }
  if (out.pending.empty() || !out.file) return;
  if (out.error.empty()) {
    std::string why;
    if (!out.file->Write(out.pending, &why))
      out.error = why.empty() ? "write failed" : why;
  }
  out.pending.clear();
}

// One line of the file or printer, ended with CR LF.
void Line(ReportOutput& out, const std::string& text) {
  out.pending += text;
  out.pending += "\r\n";
  if (out.pending.size() >= kFlushBytes) Flush(out);
}

std::string DateText10(const platform::DateTime& t) {
  const std::string short_date = shared::DateText(t);
  return short_date.substr(0, 6) + std::to_string(t.year);
}

// The value of a key column for a record of the run buffer; the date as
// MM-DD-YY (DateOfKey of its key: dashes between the parts), put into date.
std::string_view KeyValue(const RunEntry& e, int16_t key,
                          std::array<char, 8>& date) {
  if (key == kSortUser) return e.user_name;
  if (key == kSortApplication) return e.application;
  std::copy(e.date.begin(), e.date.end(), date.begin());
  date[2] = '-';
  date[5] = '-';
  return std::string_view(date.data(), date.size());
}

void PageHeader(ReportState& st, ReportOutput& out, const ReportRun& run) {
  const shared::Colors& c = st.settings.colors;
  const std::string& title = st.request.report_title;
  ++out.page_number;
  if (ToFile(out)) {
    for (int i = 0; i < out.margin; ++i) Line(out, "");
  } else {
    shared::SetColor(st.screen, c.text, c.background);
    shared::Cls(st.screen);
  }
  const int heading_row = title.empty() ? 1 : 3;
  if (!title.empty()) {
    const int x = 40 - static_cast<int>(title.size()) / 2;
    const std::string line = std::string(static_cast<size_t>(x), ' ') + title;
    if (ToFile(out)) {
      Line(out, line);
      Line(out, "");
    } else {
      PutText(st, 1, 1, c.title, line);
    }
  }
  const std::string headings = std::string(Heading(run.primary)) +
                               Heading(run.secondary) + Heading(run.third) +
                               kTimeHeadings;
  if (ToFile(out)) {
    Line(out, headings);
    Line(out, std::string(80, '='));
    return;
  }
  PutText(st, 25, 1, c.title, "Page:");
  PutTextHere(st, c.text, SignedNumber(out.page_number));
  shared::Locate(st.screen, heading_row, 1);
  shared::ShowCursor(st.screen, false);
  PutTextHere(st, c.title, headings);
  std::string rule;
  for (const int16_t key : {run.primary, run.secondary, run.third}) {
    rule += std::string(ColumnWidth(key), '\xCD') + "\xD1";
  }
  rule += std::string(5, '\xCD') + "\xD1" + std::string(5, '\xCD') + "\xD1" +
          std::string(5, '\xCD');
  PutTextHere(st, c.frame, rule);
  shared::SetColor(st.screen, c.text, c.background);
}

void PageFooter(ReportOutput& out) {
  Line(out, "");
  Line(out, FooterLine(out.report_time, out.page_number, platform::Now()));
  for (int i = 0; i < out.margin; ++i) Line(out, "");
  out.row_counter = 0;
}

enum class RowResult { kWritten, kAbort };

constexpr size_t kTimeCellsWidth = 17;  // "HH:MM HH:MM HH:MM"
bool ClockTimeCells(std::string_view start_time, std::string_view stop_time,
                    char (&cells)[kTimeCellsWidth]);

RowResult WriteRow(ReportState& st, ReportOutput& out, const ReportRun& run,
                   const RunEntry& e) {
  const shared::Colors& c = st.settings.colors;
  ++out.row_counter;
  std::array<char, 8> dates[3];
  const std::array<std::string_view, 3> values = {
      KeyValue(e, run.primary, dates[0]), KeyValue(e, run.secondary, dates[1]),
      KeyValue(e, run.third, dates[2])};
  const std::array<bool, 3> blank = RepeatsToBlank(out.previous, values);
  char cells[kTimeCellsWidth];
  if (ToFile(out)) {
    // Straight into the output buffer, without a line of its own.
    for (size_t i = 0; i < values.size(); ++i) {
      if (blank[i]) {
        out.pending.append(values[i].size(), ' ');
      } else {
        out.pending += values[i];
      }
      out.pending += ' ';
    }
    if (ClockTimeCells(e.start_time, e.stop_time, cells)) {
      out.pending.append(cells, kTimeCellsWidth);
    } else {
      const std::array<std::string, 3> times =
          TimeColumns(e.start_time, e.stop_time);
      out.pending += times[0];
      out.pending += ' ';
      out.pending += times[1];
      out.pending += ' ';
      out.pending += times[2];
    }
    out.pending += "\r\n";
    if (out.pending.size() >= kFlushBytes) Flush(out);
  } else {
    const std::array<std::string, 3> times =
        TimeColumns(e.start_time, e.stop_time);
    for (size_t i = 0; i < values.size(); ++i) {
      PutTextHere(st, c.text,
                  blank[i] ? std::string(values[i].size(), ' ')
                           : std::string(values[i]));
      PutTextHere(st, c.frame, "\xB3");
    }
    PutTextHere(st, c.text, times[0]);
    PutTextHere(st, c.frame, "\xB3");
    PutTextHere(st, c.text, times[1]);
    PutTextHere(st, c.frame, "\xB3");
    PutTextHere(st, c.text, times[2]);
  }
  if (out.row_counter != out.rows_per_page) return RowResult::kWritten;

  out.previous = {};
  if (ToFile(out)) {
    PageFooter(out);
    PageHeader(st, out, run);
    return RowResult::kWritten;
  }
  shared::ShowCursor(st.screen, false);
  PutText(st, 25, 55, c.text, "Press ");
  PutTextHere(st, c.title, "[RETURN] ");
  PutTextHere(st, c.text, "to continue");
  while (true) {
    const Key k = GetKey(st);
    if (IsChar(k, kReturn)) break;
    if (IsChar(k, kEscape)) return RowResult::kAbort;
    ErrorBeep(st);
  }
  PageHeader(st, out, run);
  out.row_counter = 0;
  return RowResult::kWritten;
}

// An aborted report: what was written stays, the channel and log close.
// Choice: a report to a print queue that is aborted is never handed to
// the queue, so nothing of it is printed.
ReportStep EndAborted(ReportOutput& out, ReportRun& run) {
  Flush(out);
  out.file.reset();
  run.log.reset();
  return ReportStep::ShowReportMenu;
}

// Hands the gathered report to its print queue as one job, titled with
// the report's title; a refusal becomes the output's error.
void SubmitJob(const ReportState& st, ReportOutput& out) {
  std::string title;
  for (const char c : st.request.report_title) {
    const auto b = static_cast<uint8_t>(c);
    title += b >= 32 && b < 127 ? std::string(1, c) : platform::Cp437ToUtf8(b);
  }
  std::string why;
  if (!platform::SubmitPrintJob(
          out.queue, title.empty() ? "Usage report" : title, out.job, &why)) {
    out.error = why;
  }
  out.job.clear();
}

// True when path is the usage log, or would be created as it: the same
// file, or the log's name in any case spelling in the log's directory.
bool IsUsageLog(const shared::Settings& s, const std::string& path) {
  const std::string log = platform::LinuxPath(shared::LogPath(s));
  if (platform::SameFile(path, log)) return true;
  const size_t slash = path.rfind('/');
  const std::string base =
      slash == std::string::npos ? path : path.substr(slash + 1);
  return shared::UpperCase(base) == "TALVEN.LOG" &&
         platform::SameFile(shared::DirectoryOf(path),
                            shared::DirectoryOf(log));
}

// True for the name (in capitals) of a file the installation keeps: the
// configuration, the log and its archives, the printer file, the batch
// files of "Startup-Sequence" entries and the setup program.
bool IsInstallationName(const std::string& upper) {
  static const char* const kNames[] = {
      "TALVEN.SET", "TALVEN.MAN",  "TALVEN.SUB", "TALVEN.USR", "TALVEN.LOG",
      "TALVEN.PIF", "TALVEN.TOML", "TALVEN.SYS", "LOGO.TXT",   "SETUP.EXE"};
  for (const char* name : kNames) {
    if (upper == name) return true;
  }
  auto digits = [&](size_t from, size_t n) {
    for (size_t i = from; i < from + n; ++i) {
      if (upper[i] < '0' || upper[i] > '9') return false;
    }
    return true;
  };
  if (upper.size() == 10 && upper.compare(0, 7, "TALVEN.") == 0 &&
      digits(7, 3)) {
    return true;
  }
  return upper.size() == 12 && upper.compare(0, 5, "START") == 0 &&
         upper.compare(8, 4, ".BAT") == 0;
}

// The name of the installation's file that path is or would be created as,
// or empty: its name in any case spelling in the system directory or the
// directory the settings came from, or the same file (links followed, so
// SETUP.EXE's target counts) wherever path lies.
std::string InstallationFileAt(const shared::Settings& s,
                               const std::string& path) {
  const std::string system_dir = shared::LinuxSystemDirectory(s);
  const size_t slash = path.rfind('/');
  std::string base = shared::UpperCase(
      slash == std::string::npos ? path : path.substr(slash + 1));
  for (const std::string& dir : {system_dir, platform::CurrentDir()}) {
    if (IsInstallationName(base) &&
        platform::SameFile(shared::DirectoryOf(path), dir)) {
      return base;
    }
    for (const std::string& name : platform::DirectoryNames(dir)) {
      if (IsInstallationName(shared::UpperCase(name)) &&
          platform::SameFile(path, dir + "/" + name)) {
        return shared::UpperCase(name);
      }
    }
  }
  return "";
}

// Opens the file or printer of the request; false with a reason.
bool OpenChannel(ReportState& st, ReportOutput& out, std::string* error) {
  const bool titled = !st.request.report_title.empty();
  std::string why;
  if (out.destination == kOutputScreen) {
    shared::ShowCursor(st.screen, false);
    out.rows_per_page = titled ? kScreenRowsWithTitle : kScreenRowsWithoutTitle;
    return true;
  }
  if (out.destination == kOutputDisk) {
    // Choice: blanks at the end of the name are dropped, as DOS drops them.
    const std::string name = shared::TrimRight(st.request.output_file);
    out.path = platform::LinuxPath(name);
    // Choice: a name that is the usage log itself is refused; creating the
    // report would empty the log that is being reported.
    if (IsUsageLog(st.settings, out.path)) {
      *error =
          "The output file would replace the usage log TALVEN.LOG; "
          "choose another name";
      return false;
    }
    // Choice: nor may the report replace any other file of the
    // installation (through a link, SETUP.EXE would be the setup program).
    const std::string own = InstallationFileAt(st.settings, out.path);
    if (!own.empty()) {
      *error = "The output file would replace " + own +
               ", a file of the installation";
      return false;
    }
    out.file =
        platform::File::Open(out.path, platform::File::Mode::kCreate, &why);
    if (!out.file) {
      *error = "Cannot create " + name + ": " + why;
      return false;
    }
    return true;
  }
  PrinterInfo info;
  if (!ReadPrinterInfo(st.settings, &info, &why)) {
    ShowMessageRow(st, kMessageRow,
                   why + "; printing to LPT1 with 66 lines per page");
  }
  // Choice: "(none)" names no device, so the report stops with a message
  // instead of opening anything.
  if (info.port == kNoPort) {
    *error = "No printer port is configured (see Printer Configuration)";
    return false;
  }
  if (IsPcPortText(info.port)) {
    out.file = platform::OpenPort(info.port, &why);
    if (!out.file) {
      *error = "Cannot open printer port " + info.port + ": " + why;
      return false;
    }
  } else {
    out.queue = info.port;
  }
  out.margin = kPrinterMargin;
  out.rows_per_page =
      info.lines_per_page - kPrinterFixedLines - (titled ? kTitleLines : 0);
  return true;
}

}  // namespace

std::string WholeMinutes(const std::string& time) {
  if (shared::TrimRight(time).empty()) return time;
  // Choice: the seconds are dropped, so that the elapsed time is always the
  // difference of the start and stop shown beside it.
  return shared::PadRight(time.substr(0, 5), 5) + ":00";
}

std::array<bool, 3> RepeatsToBlank(
    std::array<std::string, 3>& previous,
    const std::array<std::string_view, 3>& values) {
  std::array<bool, 3> blank{};
  bool cascade = false;
  for (size_t i = 0; i < values.size(); ++i) {
    if (cascade || values[i] != previous[i]) {
      previous[i].assign(values[i]);
      cascade = true;
    } else {
      blank[i] = true;
    }
  }
  return blank;
}

std::array<std::string, 3> BlankRepeats(
    std::array<std::string, 3>& previous,
    const std::array<std::string, 3>& values) {
  const std::array<bool, 3> blank =
      RepeatsToBlank(previous, {values[0], values[1], values[2]});
  std::array<std::string, 3> shown;
  for (size_t i = 0; i < values.size(); ++i) {
    shown[i] = blank[i] ? std::string(values[i].size(), ' ') : values[i];
  }
  return shown;
}

namespace {

// Minutes since midnight of a clock time "HH:MM:SS" (HH 00-23, MM 00-59,
// two digits of seconds); -1 for anything else.
int ClockMinutes(std::string_view t) {
  if (t.size() != 8 || t[2] != ':' || t[5] != ':') return -1;
  auto digit = [&](size_t i) {
    return static_cast<unsigned>(static_cast<uint8_t>(t[i])) - '0';
  };
  const unsigned h1 = digit(0), h2 = digit(1), m1 = digit(3), m2 = digit(4);
  // One test for all six: a byte that is no digit gives a value above 9.
  if ((h1 > 9) | (h2 > 9) | (m1 > 9) | (m2 > 9) | (digit(6) > 9) |
      (digit(7) > 9)) {
    return -1;
  }
  const unsigned h = h1 * 10 + h2, m = m1 * 10 + m2;
  return h > 23 || m > 59 ? -1 : static_cast<int>(h * 60 + m);
}

// The three time columns, blank-separated, of two clock times, as nearly
// every record holds them: the minutes shown and the whole minutes between
// them, a stop earlier than the start counting as the next day, which is
// what the general rule of TimeColumns gives for them. False for any other
// pair of times.
bool ClockTimeCells(std::string_view start_time, std::string_view stop_time,
                    char (&cells)[kTimeCellsWidth]) {
  const int from = ClockMinutes(start_time);
  const int to = ClockMinutes(stop_time);
  if (from < 0 || to < 0) return false;
  const int minutes = (to - from + 1440) % 1440;
  std::memcpy(cells, start_time.data(), 5);
  cells[5] = ' ';
  std::memcpy(cells + 6, stop_time.data(), 5);
  cells[11] = ' ';
  cells[12] = static_cast<char>('0' + minutes / 600);
  cells[13] = static_cast<char>('0' + minutes / 60 % 10);
  cells[14] = ':';
  cells[15] = static_cast<char>('0' + minutes % 60 / 10);
  cells[16] = static_cast<char>('0' + minutes % 10);
  return true;
}

}  // namespace

std::array<std::string, 3> TimeColumns(std::string_view start_time,
                                       std::string_view stop_time) {
  char cells[kTimeCellsWidth];
  if (ClockTimeCells(start_time, stop_time, cells)) {
    return {std::string(cells, 5), std::string(cells + 6, 5),
            std::string(cells + 12, 5)};
  }
  std::string start = WholeMinutes(std::string(start_time));
  std::string stop = WholeMinutes(std::string(stop_time));
  std::string total = ElapsedTime(start, stop);
  if (IsBlank(start)) {
    start = " --- ";
    total = " N/A ";
  }
  if (IsBlank(stop)) {
    stop = " --- ";
    total = " N/A ";
  }
  total = WholeMinutes(total);
  return {shared::PadRight(start, 5), shared::PadRight(stop, 5),
          shared::PadRight(total, 5)};
}

std::string FooterLine(const std::string& report_time, int page,
                       const platform::DateTime& today) {
  std::string number = std::to_string(page);
  // Choice: a page number of three digits or more grows to the left, so the
  // closing " -" and the date keep their columns.
  const size_t extra = number.size() > 2 ? number.size() - 2 : 0;
  if (number.size() < 2) number.insert(0, 2 - number.size(), ' ');
  std::string line =
      shared::PadRight(report_time, 36 - extra) + "- " + number + " -";
  return shared::PadRight(line, 70) + DateText10(today);
}

ReportStep ShowRunFailure(ReportState& st, const std::string& text) {
  const shared::Colors& c = st.settings.colors;
  ShowMessageRow(st, kMessageRow, text);
  PutText(st, 24, 2, c.title, std::string(78, ' '));
  PutText(st, 24, 31, c.title, "[RETURN] - CONTINUE");
  shared::ShowCursor(st.screen, false);
  while (true) {
    const Key k = GetKey(st);
    if (IsChar(k, kReturn) || IsChar(k, kEscape))
      return ReportStep::ShowReportMenu;
    ErrorBeep(st);
  }
}

ReportStep WriteReport(ReportState& st, ReportRun& run) {
  const shared::Colors& c = st.settings.colors;
  ReportOutput out;
  out.destination = st.request.output_to;
  std::string why;
  // Choice: a file that cannot be created or a port that cannot be opened
  // is named on the screen; nothing is left open.
  if (!OpenChannel(st, out, &why)) {
    run.log.reset();
    return ShowRunFailure(st, why);
  }
  out.report_time = shared::TimeText(platform::Now());
  PageHeader(st, out, run);
  while (true) {
    const NextRunResult next = NextRun(st, run);
    if (next.abort) return EndAborted(out, run);
    for (int32_t j = 1; j <= next.count; ++j) {
      if (EscWaiting(st)) return EndAborted(out, run);
      if (WriteRow(st, out, run, run.run[run.run_index[j]]) ==
          RowResult::kAbort) {
        return EndAborted(out, run);
      }
      if (!out.error.empty()) break;
    }
    if (!out.error.empty() || next.exhausted) break;
  }

  if (ToFile(out)) {
    while (out.error.empty() && out.row_counter < out.rows_per_page) {
      Line(out, "");
      ++out.row_counter;
    }
    PageFooter(out);
    Flush(out);
    const bool regular = out.file && out.file->IsRegular();
    out.file.reset();
    run.log.reset();
    if (ToQueue(out)) SubmitJob(st, out);
    if (!out.error.empty()) {
      // Choice: a report file that could not be written whole is removed,
      // so that no part of a report passes for all of it.
      std::string removed;
      if (out.destination == kOutputDisk && regular &&
          platform::RemoveFile(out.path, nullptr)) {
        removed = "; file removed";
      }
      if (ToQueue(out)) {
        return ShowRunFailure(
            st, "Cannot print on " + out.queue + ": " + out.error);
      }
      return ShowRunFailure(
          st, "The report could not be written: " + out.error + removed);
    }
    PutText(st, 21, run.done_col, c.title, "done.");
    PutText(st, 24, 31, c.title, "[RETURN] - CONTINUE");
    shared::ShowCursor(st.screen, false);
  } else {
    run.log.reset();
    PutText(st, 25, 39, c.text, "End of report.  Press ");
    PutTextHere(st, c.title, "[RETURN] ");
    PutTextHere(st, c.text, "to continue");
  }
  while (true) {
    const Key k = GetKey(st);
    if (IsChar(k, kReturn) || IsChar(k, kEscape))
      return ReportStep::ShowReportMenu;
    ErrorBeep(st);
  }
}

}  // namespace ruvak
