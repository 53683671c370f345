// The first half of the report run: the request settled, the confirmation
// screen, the selection of log records by user and date, the first two sort
// levels into the report order, and the runs of the third level.
#include <algorithm>

#include "ruvak/report_run.h"
#include "shared/dos.h"
#include "shared/trim.h"
#include "shared/usage_log.h"

namespace ruvak {
namespace {

constexpr int kCountRow = 21;
constexpr int kCountCol = 24;  // the sign blank; the digits follow
constexpr int kUserSortWidth = 10, kApplicationSortWidth = 14;
constexpr int kPollEveryCalls = 4096;
constexpr int64_t kPollEveryMs = 4;

std::string_view UserField(std::string_view rec) {
  return rec.substr(shared::kLogUserOffset, shared::kLogUserWidth);
}
std::string_view ApplicationField(std::string_view rec) {
  return rec.substr(shared::kLogAppOffset, shared::kLogAppWidth);
}
std::string_view DateField(std::string_view rec) {
  return rec.substr(shared::kLogDateOffset, shared::kLogDateWidth);
}

std::string_view Record(const ReportRun& run, int32_t number) {
  return std::string_view(run.log_bytes)
      .substr(static_cast<size_t>(number - 1) * shared::kLogRecordSize,
              shared::kLogRecordSize);
}

uint8_t Fold(uint8_t ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - 32) : ch;
}

// Whole value of a key column: the field itself for run boundaries.
const std::string& WholeField(const RunEntry& e, int16_t key) {
  if (key == kSortUser) return e.user_name;
  if (key == kSortApplication) return e.application;
  return e.date;
}

// Value of a key column for the third-level sort.
const std::string& ThirdValue(const RunEntry& e, int16_t key) {
  return key == kSortDate ? e.date_key : WholeField(e, key);
}

RunEntry ReadEntry(const ReportRun& run, int32_t number) {
  const std::string_view rec = Record(run, number);
  RunEntry e;
  e.user_name = std::string(UserField(rec));
  e.application = std::string(ApplicationField(rec));
  e.date = std::string(DateField(rec));
  e.date_key = DateKey(e.date);
  e.start_time =
      std::string(rec.substr(shared::kLogStartOffset, shared::kLogStartWidth));
  e.stop_time =
      std::string(rec.substr(shared::kLogStopOffset, shared::kLogStopWidth));
  return e;
}

// Opens the log and reads it whole; a missing log has no records.
// Choice: a log that is there but cannot be read is named as a failure,
// not reported as an empty log.
bool OpenReportLog(const shared::Settings& s, ReportRun* run,
                   std::string* error) {
  const std::string dos_path = shared::LogPath(s);
  const std::string path = platform::LinuxPath(dos_path);
  if (shared::FileExists(dos_path) == 0 && !platform::PathExists(path)) {
    return true;
  }
  std::string why;
  auto file = platform::File::Open(path, platform::File::Mode::kRead, &why);
  if (!file) {
    *error = "TALVEN.LOG cannot be opened: " + why;
    return false;
  }
  // One read of the whole file: the log is never larger than 32,767 records
  // of 76 bytes, and the passes then work in memory; bytes beyond them
  // (a file made larger from outside) are not read.
  const int64_t size = file->Size();
  std::string bytes(
      std::min(static_cast<size_t>(size > 0 ? size : 0), shared::kLogFileLimit),
      '\0');
  const long got =
      bytes.empty() ? 0 : file->ReadAt(0, bytes.data(), bytes.size());
  if (got < 0) {
    *error = "TALVEN.LOG cannot be read";
    return false;
  }
  bytes.resize(static_cast<size_t>(got));
  run->record_count =
      static_cast<int32_t>(bytes.size() / shared::kLogRecordSize);
  run->log_bytes = std::move(bytes);
  run->log = std::move(file);
  return true;
}

void ShowCount(ReportState& st, int32_t count) {
  PutText(st, kCountRow, kCountCol, st.settings.colors.text,
          SignedNumber(count) + " ");
}

int DigitCount(int32_t value) {
  return static_cast<int>(std::to_string(value).size());
}

}  // namespace

std::string DateKey(std::string_view text) {
  const size_t n = text.size();
  std::string key;
  key.reserve(6);
  key.append(n >= 2 ? text.substr(n - 2) : text);
  key.append(text.substr(0, 2));
  if (n > 3) key.append(text.substr(3, 2));
  return key;
}

std::string DateOfKey(const std::string& key) {
  auto part = [&](size_t pos) {
    return pos < key.size() ? key.substr(pos, 2) : std::string();
  };
  return part(2) + "-" + part(4) + "-" + part(0);
}

int CompareKeys(std::string_view a, std::string_view b, int16_t case_flag) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    uint8_t x = static_cast<uint8_t>(a[i]);
    uint8_t y = static_cast<uint8_t>(b[i]);
    if (case_flag == 0) {
      x = Fold(x);
      y = Fold(y);
    }
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::vector<int32_t> SortGaps(int32_t count) {
  std::vector<int32_t> gaps;
  int32_t gap = count;
  while (gap > 1) {
    gap = gap / 3 + 1;
    gaps.push_back(gap);
  }
  return gaps;
}

namespace {

// A key of up to 16 bytes as two numbers and its length, whose order is the
// order of the bytes: the bytes beyond its end count as 0 and a tie then goes
// to the shorter key, as in CompareKeys.
struct PackedKey {
  uint64_t high = 0;
  uint64_t low = 0;
  size_t size = 0;
  bool operator<(const PackedKey& o) const {
    if (high != o.high) return high < o.high;
    if (low != o.low) return low < o.low;
    return size < o.size;
  }
};

constexpr size_t kPackedBytes = 16;

PackedKey Pack(const std::string& key, int16_t case_flag) {
  PackedKey p;
  p.size = key.size();
  for (size_t c = 0; c < kPackedBytes; ++c) {
    uint8_t ch = c < key.size() ? static_cast<uint8_t>(key[c]) : 0;
    if (case_flag == 0) ch = Fold(ch);
    uint64_t& half = c < 8 ? p.high : p.low;
    half = half << 8 | ch;
  }
  return p;
}

// The insertion passes of SortIndex over any table with a less-than.
template <typename Table>
void ShellPasses(const Table& table, std::vector<int32_t>& index,
                 int32_t count) {
  auto less = [&](int32_t a, int32_t b) {
    return table[static_cast<size_t>(a)] < table[static_cast<size_t>(b)];
  };
  for (const int32_t gap : SortGaps(count)) {
    for (int32_t t = gap + 1; t <= count; ++t) {
      if (!less(index[t], index[t - gap])) continue;
      const int32_t v = index[t];
      int32_t k = t - gap;
      do {
        index[k + gap] = index[k];
        k -= gap;
      } while (k >= 1 && less(v, index[k]));
      index[k + gap] = v;
    }
  }
}

}  // namespace

void SortIndex(const std::vector<std::string>& keys,
               std::vector<int32_t>& index, int32_t count, int16_t case_flag) {
  // The keys are brought once into a form that compares as CompareKeys
  // does, so that each of the many comparisons is cheap: short keys packed
  // into numbers, longer ones folded when case does not count.
  bool short_keys = true;
  for (int32_t i = 1; i <= count && short_keys; ++i) {
    short_keys = keys[static_cast<size_t>(index[i])].size() <= kPackedBytes;
  }
  if (short_keys) {
    // The packed keys travel with their index entries, so that the passes
    // read memory in order.
    struct Slot {
      PackedKey key;
      int32_t entry = 0;
    };
    std::vector<Slot> slots(static_cast<size_t>(count) + 1);
    for (int32_t i = 1; i <= count; ++i) {
      const int32_t e = index[i];
      slots[static_cast<size_t>(i)] =
          Slot{Pack(keys[static_cast<size_t>(e)], case_flag), e};
    }
    for (const int32_t gap : SortGaps(count)) {
      for (int32_t t = gap + 1; t <= count; ++t) {
        if (!(slots[t].key < slots[t - gap].key)) continue;
        const Slot v = slots[t];
        int32_t k = t - gap;
        do {
          slots[k + gap] = slots[k];
          k -= gap;
        } while (k >= 1 && v.key < slots[k].key);
        slots[k + gap] = v;
      }
    }
    for (int32_t i = 1; i <= count; ++i)
      index[i] = slots[static_cast<size_t>(i)].entry;
    return;
  }
  std::vector<std::string_view> views(keys.begin(), keys.end());
  std::vector<std::string> folded;
  if (case_flag == 0) {
    folded.resize(keys.size());
    for (int32_t i = 1; i <= count; ++i) {
      const size_t k = static_cast<size_t>(index[i]);
      folded[k] = keys[k];
      for (char& ch : folded[k])
        ch = static_cast<char>(Fold(static_cast<uint8_t>(ch)));
      views[k] = folded[k];
    }
  }
  ShellPasses(views, index, count);
}

int16_t ThirdKey(int16_t primary, int16_t secondary) {
  for (int16_t key = 0; key < 3; ++key) {
    if (key != primary && key != secondary) return key;
  }
  return kSortDate;
}

void SettleRequest(ReportRequest& r) {
  if (r.secondary_sort == r.primary_sort) {
    r.secondary_sort = static_cast<int16_t>((r.primary_sort + 1) % 3);
  }
  if (r.from_user > r.to_user) std::swap(r.from_user, r.to_user);
  if (DateKey(r.from_date) > DateKey(r.to_date)) {
    std::swap(r.from_date, r.to_date);
  }
}

std::string LevelSortKey(std::string_view record, int16_t key) {
  if (key == kSortUser) {
    return std::string(UserField(record).substr(0, kUserSortWidth));
  }
  if (key == kSortApplication) {
    return std::string(
        ApplicationField(record).substr(0, kApplicationSortWidth));
  }
  return DateKey(DateField(record));
}

bool InRanges(std::string_view record, const ReportRequest& r,
              const std::string& from_key, const std::string& to_key) {
  const std::string user = shared::TrimRight(UserField(record));
  if (user < std::string_view(r.from_user) ||
      user > std::string_view(r.to_user)) {
    return false;
  }
  const std::string key = DateKey(DateField(record));
  return key >= from_key && key <= to_key;
}

void DrawConfirmation(ReportState& st) {
  const shared::Colors& c = st.settings.colors;
  const ReportRequest& r = st.request;
  shared::DrawScreenFrame(st.screen, c, "P R I N T   R E P O R T");
  PutText(st, 24, 32, c.title, "[ESC] - ABORT/EXIT");
  shared::ShowCursor(st.screen, false);
  const int w =
      std::max(static_cast<int>(r.report_title.size()) + 20,
               static_cast<int>(r.from_user.size() + r.to_user.size()) + 24);
  const int x = std::min(40 - w / 2, 20);
  const int inner = 79 - 2 * x;
  const std::string across(static_cast<size_t>(inner), '\xCD');
  PutText(st, 7, x, c.frame, "\xC9" + across + "\xBB");
  for (int row = 8; row <= 18; ++row) {
    PutText(st, row, x, c.frame, "\xBA");
    PutText(st, row, 80 - x, c.frame, "\xBA");
  }
  PutText(st, 19, x, c.frame, "\xC8" + across + "\xBC");

  PutText(st, 8, x + 4, c.title, "Report Title: ");
  PutTextHere(st, c.text, r.report_title);
  PutText(st, 10, x + 3, c.title, "From USERNAME: ");
  PutTextHere(st, c.text, r.from_user);
  PutTextHere(st, c.title, " to ");
  PutTextHere(st, c.text, r.to_user);
  PutText(st, 12, x + 7, c.title, "From DATE: ");
  PutTextHere(st, c.text, r.from_date);
  PutTextHere(st, c.title, " to ");
  PutTextHere(st, c.text, r.to_date);
  PutText(st, 14, x + 4, c.title, "Primary Sort: ");
  PutTextHere(st, c.text, kOptionLabels[r.primary_sort]);
  PutText(st, 16, x + 2, c.title, "Secondary Sort: ");
  PutTextHere(st, c.text, kOptionLabels[r.secondary_sort]);
  PutText(st, 18, x + 7, c.title, "Output to: ");
  PutTextHere(st, c.text, kOptionLabels[3 + r.output_to]);
  PutText(st, kCountRow, 10, c.title, "Records found: ");
  PutTextHere(st, c.text, "0");
}

bool AbortPrompt(ReportState& st) {
  const shared::Colors& c = st.settings.colors;
  shared::Locate(st.screen, 24, 2);
  shared::Print(st.screen, std::string(78, ' '));
  PutText(st, 24, 33, c.title, "ABORT (Y/N)?  ");
  CursorBack(st);
  shared::ShowCursor(st.screen, true);
  const Key k = GetKey(st);
  Click(st);
  if (IsChar(k, 'Y') || IsChar(k, 'y')) {
    PutTextHere(st, c.title, "YES");
    shared::ShowCursor(st.screen, false);
    return true;
  }
  PutTextHere(st, c.title, "NO");
  shared::ShowCursor(st.screen, false);
  PutText(st, 24, 30, c.title, "  [ESC] - ABORT/EXIT  ");
  return false;
}

bool EscWaiting(ReportState& st) {
  // Choice: the terminal is asked at most every few milliseconds (or every
  // few thousand records), not for every record: each question costs system
  // calls, and [ESC] still acts at once for the person at the keyboard.
  const int64_t now = RunClockMs(st);
  if (++st.polls_skipped < kPollEveryCalls &&
      now - st.last_poll_ms < kPollEveryMs) {
    return false;
  }
  st.polls_skipped = 0;
  st.last_poll_ms = now;
  return IsChar(platform::ConsoleReadKey(0), kEscape);
}

NextRunResult NextRun(ReportState& st, ReportRun& run) {
  NextRunResult result;
  run.run.assign(1, RunEntry{});
  while (run.next_position <= run.selected) {
    RunEntry e = ReadEntry(run, run.report_order[run.next_position]);
    if (EscWaiting(st)) {
      result.abort = true;
      return result;
    }
    if (run.run.size() > 1) {
      const RunEntry& first = run.run[1];
      if (WholeField(e, run.primary) != WholeField(first, run.primary) ||
          WholeField(e, run.secondary) != WholeField(first, run.secondary)) {
        break;
      }
    }
    run.run.push_back(std::move(e));
    ++run.next_position;
  }
  const int32_t m = static_cast<int32_t>(run.run.size()) - 1;
  std::vector<std::string> values(static_cast<size_t>(m) + 1);
  run.run_index.assign(static_cast<size_t>(m) + 1, 0);
  for (int32_t e = 1; e <= m; ++e) {
    values[e] = ThirdValue(run.run[e], run.third);
    run.run_index[e] = e;
  }
  SortIndex(values, run.run_index, m, 0);
  result.count = m;
  result.exhausted = run.next_position > run.selected;
  return result;
}

namespace {

// The records a run selects, in the order of their primary keys: slot i of
// the order is record record_numbers[slot_index[i]] (1-based, as SortIndex
// orders).
struct Selection {
  int32_t count = 0;
  std::vector<int32_t> slot_index{0};
  std::vector<int32_t> record_numbers{0};
};

// One group of equal primary keys on its way into the report order.
struct KeyGroup {
  std::vector<std::string> keys{std::string()};
  std::vector<int32_t> index{0};
  std::vector<int32_t> slots{0};
  std::string key;
  int32_t n = 0;
};

// Selects every record in the ranges, counting them on the screen, and
// sorts them on the primary key; false when [ESC] aborts.
// Choice: the tables grow with the log, so every record in the ranges is
// selected and a run may hold any number of records.
bool SelectRecords(ReportState& st, ReportRun& run, Selection* sel) {
  const ReportRequest& r = st.request;
  const std::string from_key = DateKey(r.from_date);
  const std::string to_key = DateKey(r.to_date);
  std::vector<std::string> sort_keys(1);
  for (int32_t number = 3; number <= run.record_count; ++number) {
    const std::string_view rec = Record(run, number);
    if (InRanges(rec, r, from_key, to_key)) {
      ++sel->count;
      sort_keys.push_back(LevelSortKey(rec, run.primary));
      sel->slot_index.push_back(sel->count);
      sel->record_numbers.push_back(number);
      ShowCount(st, sel->count);
      PresentSometimes(st);
    }
    if (EscWaiting(st) && AbortPrompt(st)) return false;
  }
  run.selected = sel->count;
  SortIndex(sort_keys, sel->slot_index, sel->count, 0);
  return true;
}

// Sorts a finished group on the secondary key into the report order, which
// it fills up to position end, and empties it.
void PlaceGroup(ReportRun& run, const Selection& sel, KeyGroup& g,
                int32_t end) {
  SortIndex(g.keys, g.index, g.n, 0);
  for (int32_t j = 1; j <= g.n; ++j) {
    run.report_order[end - g.n + j] = sel.record_numbers[g.slots[g.index[j]]];
  }
  g.n = 0;
  g.keys.resize(1);
  g.index.resize(1);
  g.slots.resize(1);
}

// Second level: each group of equal primary keys sorted by the secondary
// key into the report order; false when [ESC] aborts.
bool SortGroups(ReportState& st, ReportRun& run, const Selection& sel) {
  const int32_t count = sel.count;
  run.report_order.assign(static_cast<size_t>(count) + 1, 0);
  KeyGroup g;
  for (int32_t i = 1; i <= count + 1; ++i) {
    std::string_view rec;
    std::string key;
    if (i <= count) {
      rec = Record(run, sel.record_numbers[sel.slot_index[i]]);
      if (EscWaiting(st) && AbortPrompt(st)) return false;
      key = LevelSortKey(rec, run.primary);
    }
    if (g.n > 0 && (i > count || key != g.key)) PlaceGroup(run, sel, g, i - 1);
    if (i > count) break;
    if (g.n == 0) g.key = key;
    ++g.n;
    g.keys.push_back(LevelSortKey(rec, run.secondary));
    g.index.push_back(g.n);
    g.slots.push_back(sel.slot_index[i]);
    PresentSometimes(st);
  }
  return true;
}

// A word of progress on the count row with the cursor after it; returns
// the column of its closing blank, where the next word goes.
int ShowProgress(ReportState& st, int col, const std::string& text) {
  PutText(st, kCountRow, col, st.settings.colors.title, text);
  CursorBack(st);
  shared::ShowCursor(st.screen, true);
  PresentNow(st);
  return col + static_cast<int>(text.size()) - 1;
}

}  // namespace

// Steps 1 to 5 of the run: settle, confirm, select, sort on two levels; then
// the output.
ReportStep RunReport(ReportState& st) {
  ReportRequest& r = st.request;
  SettleRequest(r);
  DrawConfirmation(st);
  PresentNow(st);

  st.polls_skipped = kPollEveryCalls;  // the first record asks at once
  st.clock_reads_left = 0;
  ReportRun run;
  run.primary = r.primary_sort;
  run.secondary = r.secondary_sort;
  run.third = ThirdKey(run.primary, run.secondary);
  std::string why;
  if (!OpenReportLog(st.settings, &run, &why)) return ShowRunFailure(st, why);

  Selection sel;
  if (!SelectRecords(st, run, &sel)) return ReportStep::ShowReportMenu;
  const int sorting_col = 26 + (sel.count == 0 ? 0 : DigitCount(sel.count));
  const int done_col = ShowProgress(st, sorting_col, "     Sorting... ");
  if (!SortGroups(st, run, sel)) return ReportStep::ShowReportMenu;
  run.done_col = ShowProgress(st, done_col, "done.     Printing... ");
  return WriteReport(st, run);
}

}  // namespace ruvak
