// The sums behind `talven-setup log --totals`: records grouped by the keys
// asked for, their time worked out from start and stop as the report
// program does (a stop earlier than the start is on the next day), and the
// three ways to show them.
#include "setup/usage_totals.h"

#include <algorithm>
#include <cstdio>

#include "setup/usage_csv.h"

namespace setup {
namespace {

// Collects usage records into a map keyed by the texts of the requested keys, then prints that map
// as a table, as CSV or as a bar chart. AddToTotals takes one record at a time and also copies the
// request's key list into UsageTotals, where the printing functions take their headings and column
// counts from. The table and the CSV build their group rows with the same GroupRow and differ in
// the time formatter they hand it; the chart walks the groups itself. Since the groups lie in a
// std::map, they come out in ascending order of their key texts, whatever order the records came
// in.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Checks nothing itself: callers must have tested the length and that the n characters are digits.
// "07" gives 0 * 10 + 0, then 0 * 10 + 7 = 7.
int Number(const std::string& text, size_t at, size_t n) {
  int value = 0;
  for (size_t i = at; i < at + n; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// The seconds of "HH:MM:SS"; -1 when it is not a time of day.
int ClockSeconds(const std::string& t) {
  // The length is tested first, so the fixed positions used below are in range.
  if (t.size() != 8 || t[2] != ':' || t[5] != ':') return -1;
  for (size_t i : {0u, 1u, 3u, 4u, 6u, 7u}) {
    if (!IsDigit(t[i])) return -1;
  }
  const int h = Number(t, 0, 2), m = Number(t, 3, 2), s = Number(t, 6, 2);
  // "24:00:00" and "23:59:60" are refused too, and AddToTotals then counts their record as
  // unfinished.
  if (h > 23 || m > 59 || s > 59) return -1;
  // "01:02:03" gives 3600 + 120 + 3 = 3723. Valid results run from 0 to 86399, so -1 cannot be
  // mistaken for a time.
  return h * 3600 + m * 60 + s;
}

// The width of a UTF-8 text on the terminal: one column a character.
size_t Columns(const std::string& text) {
  size_t n = 0;
  for (char c : text) {
    // Bytes of the form 10xxxxxx continue a character and are not counted: a two-byte "é" adds
    // one.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

std::string PadRight(const std::string& text, size_t width) {
  const size_t w = Columns(text);
  // A text that is already wide enough is returned uncut; the test also keeps the unsigned width -
  // w from wrapping.
  return w >= width ? text : text + std::string(width - w, ' ');
}

std::string PadLeft(const std::string& text, size_t width) {
  const size_t w = Columns(text);
  return w >= width ? text : std::string(width - w, ' ') + text;
}

std::string Minutes(int64_t seconds) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(seconds) / 60.0);
  return buf;
}

// An empty first or last means that no dated record has reached the group yet. The dates compare
// as plain strings because year, month and day stand in that order at fixed widths.
void Merge(GroupTotals& into, const GroupTotals& g) {
  into.runs += g.runs;
  into.seconds += g.seconds;
  into.unfinished += g.unfinished;
  if (!g.first.empty() && (into.first.empty() || g.first < into.first)) {
    into.first = g.first;
  }
  // Needs no test for empty, since an empty string sorts before every date.
  if (g.last > into.last) into.last = g.last;
}

std::string UnfinishedNote(long unfinished) {
  return "  +" + std::to_string(unfinished) + " unfinished";
}

// A group's row: its keys, then runs, time (in the form given), first and
// last date and the unfinished count.
std::vector<std::string> GroupRow(std::vector<std::string> keys,
                                  const GroupTotals& g,
                                  std::string (*time_text)(int64_t)) {
  keys.push_back(std::to_string(g.runs));
  keys.push_back(time_text(g.seconds));
  keys.push_back(g.first);
  keys.push_back(g.last);
  keys.push_back(std::to_string(g.unfinished));
  return keys;
}

// The table's rows as texts: a header, the groups, the totals.
std::vector<std::vector<std::string>> TableRows(const UsageTotals& totals) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> header;
  for (TotalsKey k : totals.by) header.push_back(TotalsKeyName(k));
  for (const char* h : {"runs", "time", "first", "last", "unfinished"}) {
    header.push_back(h);
  }
  rows.push_back(header);
  GroupTotals all;
  for (const auto& [keys, g] : totals.groups) {
    rows.push_back(GroupRow(keys, g, TotalTime));
    // The totals line is summed from the same groups that are printed, so the two cannot disagree.
    Merge(all, g);
  }
  std::vector<std::string> total_keys(totals.by.size());
  // The word goes into the first key column and the other key cells stay blank, so totals.by must
  // hold at least one key.
  total_keys[0] = "total";
  rows.push_back(GroupRow(std::move(total_keys), all, TotalTime));
  return rows;
}

}  // namespace

// Compares with the names TotalsKeyName gives, so the spellings live in one place. The match is
// exact, including case, and *key is left alone when nothing matches. A new key must be added to
// this list as well as to the switch.
bool TotalsKeyNamed(const std::string& name, TotalsKey* key) {
  for (TotalsKey k :
       {TotalsKey::kInstallation, TotalsKey::kUser, TotalsKey::kApplication,
        TotalsKey::kMonth, TotalsKey::kDay}) {
    if (name == TotalsKeyName(k)) {
      *key = k;
      return true;
    }
  }
  return false;
}

const char* TotalsKeyName(TotalsKey key) {
  switch (key) {
    case TotalsKey::kInstallation:
      return "installation";
    case TotalsKey::kUser:
      return "user";
    case TotalsKey::kApplication:
      return "application";
    case TotalsKey::kMonth:
      return "month";
    case TotalsKey::kDay:
      return "day";
  }
  return "";
}

bool IsIsoDate(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
    if (!IsDigit(text[i])) return false;
  }
  const int year = Number(text, 0, 4), month = Number(text, 5, 2),
            day = Number(text, 8, 2);
  if (month < 1 || month > 12 || day < 1) return false;
  // By the Gregorian rule 2000 is a leap year and 1900 is not, so "2000-02-29" passes and
  // "1900-02-29" fails.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int days[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30,
                      31};
  // The month was checked to be 1 to 12 above, which keeps this index inside the array.
  return day <= days[month - 1];
}

void AddToTotals(const TotalsRequest& request, const std::string& installation,
                 const shared::LogRecord& record, UsageTotals* totals) {
  const UsageRow row = UsageRowOf(record);
  if (row.user.empty() && row.application.empty() && row.date.empty() &&
      row.start.empty()) {
    return;
  }
  const bool dated = IsIsoDate(row.date);
  // Once either bound is set, a record without a valid date is left out, as it cannot be placed in
  // the range. With both ends open it is still counted.
  if ((!request.from.empty() || !request.to.empty()) && !dated) return;
  // String order is date order for this form; a record dated exactly on either bound stays in.
  if (!request.from.empty() && row.date < request.from) return;
  if (!request.to.empty() && row.date > request.to) return;
  std::vector<std::string> keys;
  for (TotalsKey k : request.by) {
    switch (k) {
      case TotalsKey::kInstallation:
        keys.push_back(installation);
        break;
      case TotalsKey::kUser:
        keys.push_back(row.user);
        break;
      case TotalsKey::kApplication:
        keys.push_back(row.application);
        break;
      case TotalsKey::kMonth:
        // "2024-03-15" falls under "2024-03". A date that is not valid keeps its whole text as the
        // key and so forms a group apart.
        keys.push_back(dated ? row.date.substr(0, 7) : row.date);
        break;
      case TotalsKey::kDay:
        keys.push_back(row.date);
        break;
    }
  }
  totals->by = request.by;
  // Creates a zeroed group at the first record with these keys. It comes after the range tests so
  // that a record left out adds no empty group.
  GroupTotals& g = totals->groups[keys];
  const int start = ClockSeconds(row.start), stop = ClockSeconds(row.stop);
  if (start < 0 || stop < 0) {
    ++g.unfinished;
  } else {
    ++g.runs;
    // From 23:50:00 to 00:10:00 is 600 + 86400 - 85800 = 1200 seconds. Equal times count as 0, so
    // a single run always comes to less than a day.
    g.seconds += stop >= start ? stop - start : stop + 24 * 3600 - start;
  }
  if (dated) {
    if (g.first.empty() || row.date < g.first) g.first = row.date;
    if (row.date > g.last) g.last = row.date;
  }
}

// 3661 gives "1:01:01" and 360000 gives "100:00:00"; hours are not folded into days.
std::string TotalTime(int64_t seconds) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld",
                static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60),
                static_cast<long long>(seconds % 60));
  return buf;
}

// Choice: texts to the left and numbers to the right, two blanks between
// columns, and the totals under a rule, as `ac` and `sa` lay theirs out.
std::string TotalsTable(const UsageTotals& totals) {
  const std::vector<std::vector<std::string>> rows = TableRows(totals);
  const size_t keys = totals.by.size();
  std::vector<size_t> widths(rows[0].size(), 0);
  for (const auto& row : rows) {
    for (size_t c = 0; c < row.size(); ++c) {
      widths[c] = std::max(widths[c], Columns(row[c]));
    }
  }
  auto line = [&](const std::vector<std::string>& row) {
    std::string text;
    for (size_t c = 0; c < row.size(); ++c) {
      if (c != 0) text += "  ";
      // With two keys, columns 2, 3 and 6 (runs, time, unfinished) go to the right; the keys and
      // the dates in 4 and 5 go to the left.
      const bool number =
          c >= keys && (c == keys || c == keys + 1 || c == keys + 4);
      text += number ? PadLeft(row[c], widths[c]) : PadRight(row[c], widths[c]);
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text + "\n";
  };
  std::string out;
  size_t total_width = 0;
  for (size_t w : widths) total_width += w;
  // Adds the two blanks between neighbouring columns, so the rule spans the full table.
  total_width += 2 * (widths.size() - 1);
  for (size_t r = 0; r < rows.size(); ++r) {
    // TableRows puts the totals last, so the rule is drawn just before the final row.
    if (r + 1 == rows.size()) out += std::string(total_width, '-') + "\n";
    out += line(rows[r]);
  }
  return out;
}

std::string TotalsCsv(const UsageTotals& totals) {
  std::vector<std::string> header;
  for (TotalsKey k : totals.by) header.push_back(TotalsKeyName(k));
  for (const char* h : {"runs", "minutes", "first", "last", "unfinished"}) {
    header.push_back(h);
  }
  std::string out;
  auto row = [&](const std::vector<std::string>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
      out += (i == 0 ? "" : ",") + CsvField(fields[i]);
    }
    out += "\n";
  };
  row(header);
  for (const auto& [keys, g] : totals.groups) {
    // The formatter must agree with the "minutes" heading above: 90 seconds are written as "1.50".
    // Unlike the table, no totals row follows.
    row(GroupRow(keys, g, Minutes));
  }
  return out;
}

// Choice: the bars are of "#", which every terminal and printer shows; the
// longest fills what the labels and times leave of the line, and any group
// with time has at least one.
std::string TotalsChart(const UsageTotals& totals, int columns) {
  constexpr size_t kLeastBar = 10;
  std::string names;
  for (TotalsKey k : totals.by) {
    names += (names.empty() ? "" : ", ") + std::string(TotalsKeyName(k));
  }
  // Past this point there is a group, so AddToTotals has set by and widths has an entry for each
  // of its keys.
  if (totals.groups.empty()) return "time by " + names + ": no usage records\n";
  std::vector<size_t> widths(totals.by.size(), 0);
  size_t value_width = 0, note_width = 0;
  int64_t longest = 0;
  for (const auto& [keys, g] : totals.groups) {
    for (size_t c = 0; c < keys.size(); ++c) {
      widths[c] = std::max(widths[c], Columns(keys[c]));
    }
    value_width = std::max(value_width, TotalTime(g.seconds).size());
    if (g.unfinished > 0) {
      note_width = std::max(note_width, UnfinishedNote(g.unfinished).size());
    }
    longest = std::max(longest, g.seconds);
  }
  size_t label_width = 0;
  for (size_t w : widths) label_width += w;
  label_width += 2 * (widths.size() - 1);
  // The two twos are the gaps before and after the bar; UnfinishedNote brings its own leading
  // blanks.
  const size_t used = label_width + 2 + 2 + value_width + note_width;
  // Comparing before subtracting keeps the unsigned difference from wrapping. With used at 30, 80
  // columns leave a bar of 50, while 35 columns get the least bar of 10 and the line runs past
  // them.
  const size_t bar_width =
      columns > 0 && static_cast<size_t>(columns) > used + kLeastBar
          ? static_cast<size_t>(columns) - used
          : kLeastBar;
  std::string out = "time by " + names;
  if (longest > 0) {
    const auto width = static_cast<int64_t>(bar_width);
    // Adding half the width rounds to the nearest second: 3600 seconds over 50 marks is 3625 / 50
    // = 72, shown as 0:01:12.
    out += " (each # about " + TotalTime((longest + width / 2) / width) + ")";
  }
  out += "\n";
  for (const auto& [keys, g] : totals.groups) {
    std::string label;
    for (size_t c = 0; c < keys.size(); ++c) {
      if (c != 0) label += "  ";
      label += PadRight(keys[c], widths[c]);
    }
    size_t bar = 0;
    if (longest > 0 && g.seconds > 0) {
      // Rounded to the nearest mark. With a longest of 3600 and a width of 50, 1800 seconds give
      // 91800 / 3600 = 25, and the longest itself gives exactly 50, so bar_width - bar below
      // cannot wrap.
      bar = static_cast<size_t>(
          (g.seconds * static_cast<int64_t>(bar_width) + longest / 2) /
          longest);
      // In that same chart 10 seconds would round to 0 marks; this lifts them to 1.
      bar = std::max<size_t>(bar, 1);
    }
    std::string text = label + "  " + std::string(bar, '#') +
                       std::string(bar_width - bar, ' ') + "  " +
                       PadLeft(TotalTime(g.seconds), value_width);
    if (g.unfinished > 0) text += UnfinishedNote(g.unfinished);
    out += text + "\n";
  }
  return out;
}

}  // namespace setup
