// The first half of the report run: the request settled, the confirmation
// screen, the selection of log records by user and date, the first two sort
// levels into the report order, and the runs of the third level.
#include <algorithm>
#include <cstring>
#include <memory>

#include "ruvak/report_run.h"
#include "shared/dos.h"
#include "shared/text.h"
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
  return std::string_view(run.log_bytes.get(), run.log_size)
      .substr(static_cast<size_t>(number - 1) * shared::kLogRecordSize,
              shared::kLogRecordSize);
}

// Whether two entries hold the same bytes in a key column's whole field.
bool SameField(const RunEntry& a, const RunEntry& b, int16_t key) {
  if (key == kSortUser) {
    return std::memcmp(a.user_name.data(), b.user_name.data(),
                       shared::kLogUserWidth) == 0;
  }
  if (key == kSortApplication) {
    return std::memcmp(a.application.data(), b.application.data(),
                       shared::kLogAppWidth) == 0;
  }
  return std::memcmp(a.date.data(), b.date.data(), shared::kLogDateWidth) == 0;
}

RunEntry ReadEntry(const ReportRun& run, int32_t number) {
  const std::string_view rec = Record(run, number);
  RunEntry e;
  e.user_name = UserField(rec);
  e.application = ApplicationField(rec);
  e.date = DateField(rec);
  e.start_time = rec.substr(shared::kLogStartOffset, shared::kLogStartWidth);
  e.stop_time = rec.substr(shared::kLogStopOffset, shared::kLogStopWidth);
  return e;
}

// DateKey of an 8-byte date field, into buf.
std::string_view DateKeyOf8(std::string_view date, char (&buf)[6]) {
  buf[0] = date[6];
  buf[1] = date[7];
  buf[2] = date[0];
  buf[3] = date[1];
  buf[4] = date[3];
  buf[5] = date[4];
  return std::string_view(buf, 6);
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
  const size_t want =
      std::min(static_cast<size_t>(size > 0 ? size : 0), shared::kLogFileLimit);
  // Not cleared first: only the bytes read are ever looked at.
  std::unique_ptr<char[]> bytes(new char[want > 0 ? want : 1]);
  const long got = want == 0 ? 0 : file->ReadAt(0, bytes.get(), want);
  if (got < 0) {
    *error = "TALVEN.LOG cannot be read";
    return false;
  }
  run->log_size = static_cast<size_t>(got);
  run->record_count =
      static_cast<int32_t>(run->log_size / shared::kLogRecordSize);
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

// "03-15-94" gives "94" + "03" + "15", that is "940315", so comparing keys as text compares year,
// month, day. Texts too short for a part are taken as far as they go, without an exception.
std::string DateKey(std::string_view text) {
  const size_t n = text.size();
  std::string key;
  key.reserve(6);
  key.append(n >= 2 ? text.substr(n - 2) : text);
  key.append(text.substr(0, 2));
  if (n > 3) key.append(text.substr(3, 2));
  return key;
}

// The inverse of DateKey: "940315" becomes "03-15-94". A part beyond the end of the key stays
// empty, so an empty key gives "--".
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
      x = shared::UpperLetter(x);
      y = shared::UpperLetter(y);
    }
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// From 2 upwards, gap / 3 + 1 is smaller than gap, so the loop ends, and the last gap is 1, which
// completes the sort. Counts of 0 and 1 give no gaps, as there is nothing to sort.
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

// A key of up to 8 * W bytes as W numbers and its length, whose order is
// the order of CompareKeys: the bytes beyond its end count as 0 and a tie
// then goes to the shorter key.
template <size_t W>
struct PackedKey {
  std::array<uint64_t, W> word{};
  uint32_t size = 0;
  bool operator<(const PackedKey& o) const {
    for (size_t i = 0; i < W; ++i) {
      if (word[i] != o.word[i]) return word[i] < o.word[i];
    }
    return size < o.size;
  }
  bool operator==(const PackedKey& o) const {
    for (size_t i = 0; i < W; ++i) {
      if (word[i] != o.word[i]) return false;
    }
    return size == o.size;
  }
};

// The third-level values (up to 32 bytes).
using ThirdKeyValue = PackedKey<4>;

// A key of levels 1 and 2 (10, 14 or 6 bytes, the same length for every
// record of a level) as two numbers whose order is the order of its bytes.
struct LevelKey {
  uint64_t high = 0;
  uint64_t low = 0;
  bool operator<(const LevelKey& o) const {
    return high != o.high ? high < o.high : low < o.low;
  }
  bool operator==(const LevelKey& o) const {
    return high == o.high && low == o.low;
  }
};

// N bytes (at most 8) as the high bytes of a number, the rest 0.
template <size_t N>
uint64_t LoadHigh(const char* p) {
  static_assert(N <= 8);
  uint64_t v = 0;
  std::memcpy(&v, p, N);
  return __builtin_bswap64(v);
}

// a-z to A-Z in each byte of a word at once; other bytes as they are.
uint64_t FoldWord(uint64_t x) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  const uint64_t low7 = x & (0x7f * kOnes);
  const uint64_t from_a = low7 + (0x80 - 'a') * kOnes;  // bit 7: >= 'a'
  const uint64_t past_z = low7 + (0x7f - 'z') * kOnes;  // bit 7: > 'z'
  const uint64_t lower = from_a & ~past_z & ~x & (0x80 * kOnes);
  return x - (lower >> 2);  // bit 7 becomes 0x20 in the same byte
}

// Packs a key of at most 8 * W bytes; case flag 0 folds a-z to A-Z.
template <size_t W>
PackedKey<W> Pack(std::string_view key, int16_t case_flag) {
  PackedKey<W> p;
  p.size = static_cast<uint32_t>(key.size());
  for (size_t c = 0; c < W * 8; ++c) {
    uint8_t ch = c < key.size() ? static_cast<uint8_t>(key[c]) : 0;
    if (case_flag == 0) ch = shared::UpperLetter(ch);
    p.word[c / 8] = p.word[c / 8] << 8 | ch;
  }
  return p;
}

// An index entry with its key beside it, so that the passes read memory in
// order.
template <typename Key>
struct Slot {
  Key key;
  int32_t entry = 0;
  bool operator<(const Slot& o) const { return key < o.key; }
};

// A level key with its entry (1 to 32,765) in the low 16 bits, which every
// level key leaves 0 (it has at most 14 of the 16 bytes): half the bytes of
// a Slot for the passes to move. It orders by the key alone.
struct LevelSlot {
  uint64_t high = 0;
  uint64_t low = 0;
  LevelSlot() = default;
  LevelSlot(const LevelKey& key, int32_t entry)
      : high(key.high), low(key.low | static_cast<uint16_t>(entry)) {}
  int32_t Entry() const { return static_cast<int32_t>(low & 0xFFFF); }
  bool operator<(const LevelSlot& o) const {
    return high != o.high ? high < o.high : (low >> 16) < (o.low >> 16);
  }
};
static_assert(shared::kLastLogRecord < 0x10000);

// The insertion passes of SortIndex over slots[1..count].
template <typename T>
void ShellPasses(std::vector<T>& slots, int32_t count) {
  for (const int32_t gap : SortGaps(count)) {
    for (int32_t t = gap + 1; t <= count; ++t) {
      if (!(slots[t] < slots[t - gap])) continue;
      const T v = slots[t];
      int32_t k = t - gap;
      do {
        slots[k + gap] = slots[k];
        k -= gap;
      } while (k >= 1 && v < slots[k]);
      slots[k + gap] = v;
    }
  }
}

// The same passes over any table of keys with a less-than.
template <typename Table>
void ShellPassesOver(const Table& table, std::vector<int32_t>& index,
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

// The key bytes of levels 1 and 2 of a 76-byte record: the first 10 of the
// user name, the first 14 of the application, or the date key.
std::string_view LevelKeyBytes(std::string_view record, int16_t key,
                               char (&date_key)[6]) {
  if (key == kSortUser) return UserField(record).substr(0, kUserSortWidth);
  if (key == kSortApplication) {
    return ApplicationField(record).substr(0, kApplicationSortWidth);
  }
  return DateKeyOf8(DateField(record), date_key);
}

// The level key of a record, folded when case_flag is 0: the same order as
// CompareKeys gives LevelSortKey's texts.
LevelKey PackLevel(std::string_view record, int16_t key, int16_t case_flag) {
  static_assert(kUserSortWidth == 10 && kApplicationSortWidth == 14);
  LevelKey k;
  if (key == kSortUser) {
    const char* p = record.data() + shared::kLogUserOffset;
    k.high = LoadHigh<8>(p);
    k.low = LoadHigh<2>(p + 8);
  } else if (key == kSortApplication) {
    const char* p = record.data() + shared::kLogAppOffset;
    k.high = LoadHigh<8>(p);
    k.low = LoadHigh<6>(p + 8);
  } else {
    char date_key[6];
    k.high = LoadHigh<6>(DateKeyOf8(DateField(record), date_key).data());
  }
  if (case_flag == 0) {
    k.high = FoldWord(k.high);
    k.low = FoldWord(k.low);
  }
  return k;
}

// The third-level value of an entry, folded: the date key or the whole user
// name or application, packed as Pack<4> packs it.
ThirdKeyValue PackThird(const RunEntry& e, int16_t third) {
  static_assert(shared::kLogUserWidth == 20 && shared::kLogAppWidth == 32);
  ThirdKeyValue k;
  if (third == kSortUser) {
    const char* p = e.user_name.data();
    k.word = {LoadHigh<8>(p), LoadHigh<8>(p + 8), LoadHigh<4>(p + 16), 0};
    k.size = shared::kLogUserWidth;
  } else if (third == kSortApplication) {
    const char* p = e.application.data();
    k.word = {LoadHigh<8>(p), LoadHigh<8>(p + 8), LoadHigh<8>(p + 16),
              LoadHigh<8>(p + 24)};
    k.size = shared::kLogAppWidth;
  } else {
    char date_key[6];
    k.word = {LoadHigh<6>(DateKeyOf8(e.date, date_key).data()), 0, 0, 0};
    k.size = 6;
  }
  for (uint64_t& w : k.word) w = FoldWord(w);
  return k;
}

}  // namespace

void SortIndex(const std::vector<std::string>& keys,
               std::vector<int32_t>& index, int32_t count, int16_t case_flag) {
  // The keys are brought once into a form that compares as CompareKeys
  // does, so that each of the many comparisons is cheap: short keys packed
  // into numbers, longer ones folded when case does not count.
  bool short_keys = true;
  for (int32_t i = 1; i <= count && short_keys; ++i) {
    short_keys = keys[static_cast<size_t>(index[i])].size() <= 32;
  }
  if (short_keys) {
    std::vector<Slot<ThirdKeyValue>> slots(static_cast<size_t>(count) + 1);
    for (int32_t i = 1; i <= count; ++i) {
      const int32_t e = index[i];
      slots[static_cast<size_t>(i)] = {
          Pack<4>(keys[static_cast<size_t>(e)], case_flag), e};
    }
    ShellPasses(slots, count);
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
        ch = static_cast<char>(shared::UpperLetter(static_cast<uint8_t>(ch)));
      views[k] = folded[k];
    }
  }
  ShellPassesOver(views, index, count);
}

// Keys run from 0 to 2, so levels 0 and 2 leave 1 for the third.
int16_t ThirdKey(int16_t primary, int16_t secondary) {
  for (int16_t key = 0; key < 3; ++key) {
    if (key != primary && key != secondary) return key;
  }
  return kSortDate;
}

// Must run before the confirmation is drawn and the third key is chosen, as both use the settled
// values. Equal sort levels move the secondary to the next code, with 2 wrapping round to 0.
void SettleRequest(ReportRequest& r) {
  if (r.secondary_sort == r.primary_sort) {
    r.secondary_sort = static_cast<int16_t>((r.primary_sort + 1) % 3);
  }
  if (r.from_user > r.to_user) std::swap(r.from_user, r.to_user);
  // The dates compare by key, not as text: 12-31-93 to 01-01-94 is already in order and stays,
  // though its text order is the reverse.
  if (DateKey(r.from_date) > DateKey(r.to_date)) {
    std::swap(r.from_date, r.to_date);
  }
}

std::string LevelSortKey(std::string_view record, int16_t key) {
  char date_key[6];
  return std::string(LevelKeyBytes(record, key, date_key));
}

bool InRanges(std::string_view record, const ReportRequest& r,
              const std::string& from_key, const std::string& to_key) {
  std::string_view user = UserField(record);
  const size_t end = user.find_last_not_of(' ');
  user = end == std::string_view::npos ? std::string_view()
                                       : user.substr(0, end + 1);
  if (user < std::string_view(r.from_user) ||
      user > std::string_view(r.to_user)) {
    return false;
  }
  char buf[6];
  const std::string_view key = DateKeyOf8(DateField(record), buf);
  return key >= std::string_view(from_key) && key <= std::string_view(to_key);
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
    // The records come in report order, from all over the log: the one a
    // few places ahead is asked for now, so that it is at hand by then.
    constexpr int32_t kAhead = 8;
    if (run.next_position + kAhead <= run.selected) {
      __builtin_prefetch(
          Record(run, run.report_order[run.next_position + kAhead]).data());
    }
    const RunEntry e = ReadEntry(run, run.report_order[run.next_position]);
    if (EscWaiting(st)) {
      result.abort = true;
      return result;
    }
    if (run.run.size() > 1) {
      const RunEntry& first = run.run[1];
      if (!SameField(e, first, run.primary) ||
          !SameField(e, first, run.secondary)) {
        break;
      }
    }
    run.run.push_back(e);
    ++run.next_position;
  }
  // The third level: the date key, or the whole user name or application.
  const int32_t m = static_cast<int32_t>(run.run.size()) - 1;
  std::vector<Slot<ThirdKeyValue>> slots(static_cast<size_t>(m) + 1);
  for (int32_t e = 1; e <= m; ++e) {
    slots[static_cast<size_t>(e)] = {
        PackThird(run.run[static_cast<size_t>(e)], run.third), e};
  }
  ShellPasses(slots, m);
  run.run_index.assign(static_cast<size_t>(m) + 1, 0);
  for (int32_t e = 1; e <= m; ++e) {
    run.run_index[static_cast<size_t>(e)] = slots[static_cast<size_t>(e)].entry;
  }
  result.count = m;
  result.exhausted = run.next_position > run.selected;
  return result;
}

namespace {

// A selected record with its keys of levels 1 and 2, packed once.
struct Selected {
  int32_t record = 0;
  LevelKey primary;        // folded, for the sort
  LevelKey primary_exact;  // as stored, for the group boundaries
  LevelKey secondary;      // folded
};

// The records a run selects (from entry 1) and, after the first level, the
// order of their primary keys: position i holds entry order[i].
struct Selection {
  int32_t count = 0;
  std::vector<Selected> records{Selected{}};
  std::vector<int32_t> order{0};
};

void ShowSelectedCount(ReportState& st, const Selection& sel) {
  if (sel.count > 0) ShowCount(st, sel.count);
}

// Selects every record in the ranges, counting them on the screen, and
// sorts them on the primary key; false when [ESC] aborts.
// Choice: the tables grow with the log, so every record in the ranges is
// selected and a run may hold any number of records. The count is put on
// the screen whenever the screen is shown, and at the end.
bool SelectRecords(ReportState& st, ReportRun& run, Selection* sel) {
  const ReportRequest& r = st.request;
  const std::string from_key = DateKey(r.from_date);
  const std::string to_key = DateKey(r.to_date);
  sel->records.reserve(static_cast<size_t>(std::max(run.record_count, 0)) + 1);
  for (int32_t number = 3; number <= run.record_count; ++number) {
    const std::string_view rec = Record(run, number);
    if (InRanges(rec, r, from_key, to_key)) {
      ++sel->count;
      sel->records.push_back({number, PackLevel(rec, run.primary, 0),
                              PackLevel(rec, run.primary, 1),
                              PackLevel(rec, run.secondary, 0)});
      if (PresentDue(st)) {
        ShowCount(st, sel->count);
        PresentSometimes(st);
      }
    }
    if (EscWaiting(st)) {
      ShowSelectedCount(st, *sel);
      if (AbortPrompt(st)) return false;
    }
  }
  ShowSelectedCount(st, *sel);
  run.selected = sel->count;
  std::vector<LevelSlot> slots(static_cast<size_t>(sel->count) + 1);
  for (int32_t i = 1; i <= sel->count; ++i) {
    slots[static_cast<size_t>(i)] =
        LevelSlot(sel->records[static_cast<size_t>(i)].primary, i);
  }
  ShellPasses(slots, sel->count);
  sel->order.resize(static_cast<size_t>(sel->count) + 1);
  for (int32_t i = 1; i <= sel->count; ++i) {
    sel->order[static_cast<size_t>(i)] = slots[static_cast<size_t>(i)].Entry();
  }
  return true;
}

// Sorts the group at positions first..end of the primary order on the
// secondary key into the same positions of the report order.
void PlaceGroup(ReportRun& run, const Selection& sel, int32_t first,
                int32_t end, std::vector<LevelSlot>& slots) {
  const int32_t n = end - first + 1;
  slots.resize(static_cast<size_t>(n) + 1);
  for (int32_t j = 1; j <= n; ++j) {
    const int32_t entry = sel.order[static_cast<size_t>(first + j - 1)];
    slots[static_cast<size_t>(j)] =
        LevelSlot(sel.records[static_cast<size_t>(entry)].secondary, entry);
  }
  ShellPasses(slots, n);
  for (int32_t j = 1; j <= n; ++j) {
    run.report_order[static_cast<size_t>(first + j - 1)] =
        sel.records[static_cast<size_t>(slots[static_cast<size_t>(j)].Entry())]
            .record;
  }
}

// Second level: each group of equal primary keys (as stored) sorted by the
// secondary key into the report order; false when [ESC] aborts.
bool SortGroups(ReportState& st, ReportRun& run, const Selection& sel) {
  const int32_t count = sel.count;
  run.report_order.assign(static_cast<size_t>(count) + 1, 0);
  std::vector<LevelSlot> slots;
  int32_t first = 1;
  for (int32_t i = 1; i <= count + 1; ++i) {
    const LevelKey* key = nullptr;
    // The entries come in the order of the first level, from all over the
    // selection: the one a few places ahead is asked for now.
    constexpr int32_t kAhead = 8;
    if (i + kAhead <= count) {
      __builtin_prefetch(&sel.records[static_cast<size_t>(
          sel.order[static_cast<size_t>(i) + kAhead])]);
    }
    if (i <= count) {
      if (EscWaiting(st) && AbortPrompt(st)) return false;
      key = &sel.records[static_cast<size_t>(sel.order[static_cast<size_t>(i)])]
                 .primary_exact;
    }
    if (i > first &&
        (key == nullptr ||
         !(*key == sel.records[static_cast<size_t>(
                                   sel.order[static_cast<size_t>(first)])]
                       .primary_exact))) {
      PlaceGroup(run, sel, first, i - 1, slots);
      first = i;
    }
    if (i > count) break;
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
