// The log command reads each log in blocks of records and the journal's
// export in blocks of bytes, and writes the CSV as it goes, so that a site
// of many installations or years of the system log take little memory.
#include "setup/log_command.h"

#include <cstdio>
#include <iostream>
#include <vector>

#include "platform/file_system.h"
#include "platform/platform.h"
#include "setup/usage_csv.h"
#include "setup/usage_totals.h"

namespace setup {
namespace {

// Bytes of standard input read at a time.
constexpr size_t kInputBlock = size_t{64} << 10;
// The chart's width when the output is no terminal and COLUMNS is not set.
constexpr int kDefaultColumns = 80;

// The system log's export on standard input; with dirs, only the records of
// those installations.
int RunJournal(const std::vector<std::string>& dirs, std::ostream& out,
               std::ostream& err) {
  std::vector<std::string> installations;
  for (const std::string& d : dirs) {
    const std::string dir = AbsoluteLexical(d);
    const std::string real = platform::RealPath(dir);
    if (real.empty() || !platform::IsDirectory(real)) {
      err << "talven-setup: " << dir << " is not a directory\n";
      return 1;
    }
    installations.push_back(real);
  }
  CsvWriter w{out, {}};
  JournalImport j;
  j.may_write = LocalLogWriters();
  if (!installations.empty()) j.wanted = LocalInstallations(installations);
  StartJournalImport(j, w);
  std::vector<char> block(kInputBlock);
  std::streambuf* in = std::cin.rdbuf();
  while (true) {
    const std::streamsize n =
        in->sgetn(block.data(), static_cast<std::streamsize>(block.size()));
    if (n <= 0) break;
    FeedJournal(j, block.data(), static_cast<size_t>(n), w);
  }
  EndJournalImport(j, w);
  out.flush();
  for (const std::string& note : JournalNotes(j)) {
    err << "talven-setup: " << note << "\n";
  }
  if (std::ferror(stdin)) {
    err << "talven-setup: cannot read standard input\n";
    return 1;
  }
  return 0;
}

// Choice: one installation keeps the columns it always had; several get
// the installation column in front. An installation that cannot be read
// is named, left out, and makes the status 1.
int RunLogCsv(const std::vector<std::string>& dirs, std::ostream& out,
              std::ostream& err) {
  CsvWriter w{out, {}};
  const bool several = dirs.size() > 1;
  int status = 0;
  for (const std::string& d : dirs) {
    const std::string dir = AbsoluteLexical(d);
    std::vector<std::string> paths;
    std::string error;
    const bool found = InstallationLogPaths(dir, &paths, &error);
    // A single installation that cannot be read prints nothing at all.
    if (&d == &dirs.front() && (found || several)) {
      WriteCsvText(w, several ? kSiteCsvHeader : kLogCsvHeader);
    }
    if (!found) {
      FlushCsv(w);
      err << "talven-setup: " << error << "\n";
      status = 1;
      continue;
    }
    for (const std::string& path : paths) {
      const bool read = ForEachUsageRecord(
          path,
          [&](const shared::LogRecord& r) {
            WriteUsageRow(r, several ? &dir : nullptr, w);
          },
          &error);
      if (!read) {
        FlushCsv(w);
        err << "talven-setup: " << error << "\n";
        status = 1;
        break;
      }
    }
  }
  FlushCsv(w);
  return status;
}

// The last value given for an option, or empty.
std::string LastValue(const CommandLine& line, const std::string& option) {
  const std::vector<std::string> values = OptionValues(line, option);
  return values.empty() ? std::string() : values.back();
}

int RunTotals(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const bool csv = HasOption(line, "--csv");
  const bool chart = HasOption(line, "--chart");
  if (HasOption(line, "--journal")) {
    return WrongUse(err, "log: --totals reads installations, not --journal");
  }
  if (csv && chart)
    return WrongUse(err, "log: give --csv or --chart, not both");
  if (line.operands.empty()) return WrongUse(err, "log: missing DIR");
  TotalsRequest request;
  for (const std::string& name : OptionValues(line, "--by")) {
    TotalsKey key;
    if (!TotalsKeyNamed(name, &key)) {
      return WrongUse(err, "log: --by \"" + name +
                               "\": give user, application, month, day or "
                               "installation");
    }
    request.by.push_back(key);
  }
  if (request.by.empty()) request.by.push_back(TotalsKey::kUser);
  request.from = LastValue(line, "--from");
  request.to = LastValue(line, "--to");
  for (const auto& [option, date] :
       {std::pair<const char*, std::string>{"--from", request.from},
        {"--to", request.to}}) {
    if (!date.empty() && !IsIsoDate(date)) {
      return WrongUse(err, std::string("log: ") + option + " \"" + date +
                               "\" is not a date YYYY-MM-DD");
    }
  }
  if (!request.from.empty() && !request.to.empty() &&
      request.from > request.to) {
    return WrongUse(
        err, "log: --from " + request.from + " is after --to " + request.to);
  }
  UsageTotals totals;
  totals.by = request.by;
  int status = 0;
  for (const std::string& d : line.operands) {
    const std::string dir = AbsoluteLexical(d);
    std::vector<std::string> paths;
    std::string error;
    if (!InstallationLogPaths(dir, &paths, &error)) {
      err << "talven-setup: " << error << "\n";
      status = 1;
      continue;
    }
    for (const std::string& path : paths) {
      if (!ForEachUsageRecord(
              path,
              [&](const shared::LogRecord& r) {
                AddToTotals(request, dir, r, &totals);
              },
              &error)) {
        err << "talven-setup: " << error << "\n";
        status = 1;
      }
    }
  }
  if (csv) {
    out << TotalsCsv(totals);
  } else if (chart) {
    const int columns = platform::OutputColumns();
    out << TotalsChart(totals, columns > 0 ? columns : kDefaultColumns);
  } else {
    out << TotalsTable(totals);
  }
  return status;
}

// Log: the usage records as CSV, of one or more installations or of the
// system log's export on standard input; or their totals.
int RunLogCommand(const CommandLine& line, std::ostream& out,
                  std::ostream& err) {
  if (HasOption(line, "--totals")) return RunTotals(line, out, err);
  for (const char* option : {"--by", "--from", "--to", "--chart"}) {
    if (HasOption(line, option) || !OptionValues(line, option).empty()) {
      return WrongUse(err,
                      std::string("log: ") + option + " goes with --totals");
    }
  }
  const std::vector<std::string>& dirs = line.operands;
  const bool journal = HasOption(line, "--journal");
  // Choice: the format is always named, so that others can follow.
  if (!HasOption(line, "--csv")) {
    return WrongUse(err,
                    "log: name the format of the output (--csv or --totals)");
  }
  if (!journal && dirs.empty()) return WrongUse(err, "log: missing DIR");
  if (journal) return RunJournal(dirs, out, err);
  return RunLogCsv(dirs, out, err);
}

}  // namespace

// An output that could not be written (a full disk) is a failure.
int RunLog(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const int status = RunLogCommand(line, out, err);
  out.flush();
  if (!out && status != 2) {
    err << "talven-setup: cannot write the output\n";
    return 1;
  }
  return status;
}

}  // namespace setup
