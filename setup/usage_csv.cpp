// Turns the usage log's 76-byte records into CSV lines: the texts in UTF-8,
// the date in ISO form, and the elapsed minutes worked out as the report
// program works out elapsed time. The same lines come from several
// installations at once, or from the records the shell sent to the system
// log, read back from journalctl's JSON export.
#include "setup/usage_csv.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <sstream>

#include "platform/cp437.h"
#include "platform/file_system.h"
#include "platform/platform.h"
#include "setup/text.h"
#include "shared/trim.h"
#include "shared/usage_syslog.h"

namespace setup {
namespace {

// Records count from 1, so reading starts at byte (3 - 1) * 76 = 152 of the file;
// ForEachUsageRecord works this out from the record size.
constexpr int kFirstUsageRecord = 3;
// Records read from a log at a time.
constexpr size_t kRecordsPerBlock = 1024;
// A block of CSV is written out when it holds this much.
constexpr size_t kCsvBlock = size_t{64} << 10;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsFormula(char c) {
  return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

// Whether a text looks like a formula and whether it needs quotes are settled separately, and
// either, both or neither may hold. The text -5 becomes '-5, the text a"b becomes "a""b", and =1,2
// becomes "'=1,2", with the apostrophe inside the quotes so that it is part of the cell.
void AppendField(std::string& line, const std::string& text) {
  const bool formula = !text.empty() && StartsFormula(text.front());
  bool quote = !text.empty() && (text.front() == ' ' || text.back() == ' ');
  for (size_t i = 0; i < text.size() && !quote; ++i) {
    const char c = text[i];
    quote = c == ',' || c == '"' || c == '\r' || c == '\n';
  }
  if (!quote && !formula) {
    line += text;
    return;
  }
  if (!quote) {
    line += '\'';
    line += text;
    return;
  }
  line += '"';
  if (formula) line += '\'';
  for (char c : text) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

void AppendRow(std::string& line, const std::vector<std::string>& fields) {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i != 0) line += ',';
    AppendField(line, fields[i]);
  }
  line += '\n';
}

// ---- A reader of journalctl's JSON lines -----------------------------------
// Each line is one flat object; a field is a string, or an array of byte
// values when the journal holds bytes that are not UTF-8 text. Only the
// fields the import reads are decoded; the others are stepped over.

struct JsonLine {
  // Borrowed from the caller, with no terminator assumed: the text may lie in the middle of a
  // larger block, so each read is held back by size.
  const char* text;
  size_t size;
  size_t at = 0;

  void Blanks() {
    while (at < size &&
           (text[at] == ' ' || text[at] == '\t' || text[at] == '\r')) {
      ++at;
    }
  }
  // Blanks are passed over even when c is not there, but no other character is consumed on a
  // failure. This lets callers try one delimiter after another, as Value does with the closing
  // bracket.
  bool Take(char c) {
    Blanks();
    if (at < size && text[at] == c) {
      ++at;
      return true;
    }
    return false;
  }
  // On failure the digits already read stay consumed, so a caller has to give up the line and not
  // try again from here. The digits 00e9 give 233.
  bool Hex4(uint32_t* value) {
    if (at + 4 > size) return false;
    *value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text[at++];
      int d = -1;
      if (IsDigit(c)) d = c - '0';
      if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      if (d < 0) return false;
      *value = *value * 16 + static_cast<uint32_t>(d);
    }
    return true;
  }
  // A string, its escapes decoded into *out.
  bool String(std::string* out) {
    if (!Take('"')) return false;
    out->clear();
    while (at < size) {
      // The plain run up to the next quote or escape, in one piece.
      const size_t run = at;
      while (at < size && text[at] != '"' && text[at] != '\\') ++at;
      out->append(text + run, at - run);
      if (at >= size) return false;
      if (text[at++] == '"') return true;
      if (at >= size) return false;
      const char e = text[at++];
      switch (e) {
        case 'n':
          *out += '\n';
          break;
        case 't':
          *out += '\t';
          break;
        case 'r':
          *out += '\r';
          break;
        case 'b':
          *out += '\b';
          break;
        case 'f':
          *out += '\f';
          break;
        case 'u': {
          uint32_t cp = 0;
          if (!Hex4(&cp)) return false;
          // Characters beyond 16 bits come as two escapes. For D83D followed by DE00 the sum is
          // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The test of at + 1 keeps the look ahead
          // inside the line, and a second escape outside the low range fails the whole line.
          if (cp >= 0xD800 && cp <= 0xDBFF && at + 1 < size &&
              text[at] == '\\' && text[at + 1] == 'u') {
            at += 2;
            uint32_t low = 0;
            if (!Hex4(&low) || low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          *out += platform::Utf8(static_cast<char32_t>(cp));
          break;
        }
        // Covers the quote, the backslash and the slash, which stand for themselves; any other
        // letter after a backslash is kept the same way.
        default:
          *out += e;
          break;
      }
    }
    return false;
  }
  // A string stepped over: to the first quote not escaped.
  bool SkipString() {
    if (!Take('"')) return false;
    while (at < size) {
      const void* q = std::memchr(text + at, '"', size - at);
      if (q == nullptr) return false;
      const size_t quote =
          static_cast<size_t>(static_cast<const char*>(q) - text);
      // A quote is escaped when an odd number of backslashes stands right before it, since an even
      // number is made of escaped backslashes. Two backslashes and a quote end the string, one or
      // three do not. The count stops at the position where this search began, so it cannot run
      // back past the opening quote.
      size_t backslashes = 0;
      while (quote - backslashes > at && text[quote - backslashes - 1] == '\\')
        ++backslashes;
      at = quote + 1;
      if (backslashes % 2 == 0) return true;
    }
    return false;
  }
  // A number, true, false or null: up to the next delimiter.
  bool Scalar() {
    const size_t start = at;
    while (at < size && text[at] != ',' && text[at] != '}' && text[at] != ']' &&
           text[at] != ' ') {
      ++at;
    }
    return at > start;
  }
  // A value: with out, a string or an array of byte values is kept in it
  // (anything else leaves it empty); without, it is stepped over.
  bool Value(std::string* out, int depth) {
    Blanks();
    if (out != nullptr) out->clear();
    // Each level of nesting is a recursive call, so the limit bounds the stack whatever the input
    // holds. A field's own value is depth 0; anything nested deeper than 8 makes the whole line
    // unreadable.
    if (at >= size || depth > 8) return false;
    const char c = text[at];
    if (c == '"') return out != nullptr ? String(out) : SkipString();
    if (c != '[' && c != '{') return Scalar();
    const char close = c == '[' ? ']' : '}';
    ++at;
    if (Take(close)) return true;
    bool bytes = c == '[' && out != nullptr;
    do {
      if (c == '{' && (!SkipString() || !Take(':'))) return false;
      Blanks();
      // Elements are first stepped over as ordinary values, and their span is then read again as
      // digits. So [72,105] gives "Hi", while an element such as "x" or 300 ends the collecting.
      // Stopping as soon as the number passes 255 also keeps the int from overflowing on a long
      // run of digits.
      const size_t before = at;
      if (!Value(nullptr, depth + 1)) return false;
      // In a do loop, continue goes on to the test at the bottom, so the comma is still taken.
      // Turning this into another kind of loop would need that step done separately.
      if (!bytes) continue;
      int byte = 0;
      bool number = at > before;
      for (size_t i = before; i < at && number; ++i) {
        number = IsDigit(text[i]);
        byte = byte * 10 + (text[i] - '0');
        if (byte > 255) number = false;
      }
      if (number) {
        *out += static_cast<char>(byte);
      } else {
        bytes = false;
      }
    } while (Take(','));
    // One element that is no byte spoils the whole array, so the bytes gathered before it are
    // dropped too and no half text is passed on.
    if (!bytes && out != nullptr) out->clear();
    return Take(close);
  }
};

// Who can write each installation's log, as this machine's files say.
struct LogOwner {
  bool found = false;
  unsigned uid = 0;
  unsigned gid = 0;
  std::string path;
  std::string why;  // when not found
};

// The caches stay small: an export that names many directories or senders
// starts them afresh.
constexpr size_t kCacheLimit = 4096;
// Linux takes no path longer than this (PATH_MAX).
constexpr size_t kLongestPath = 4096;

// The uid and gid mean something only when found is true; otherwise they keep their initial 0,
// which would read as root. One trailing slash is dropped, so /srv/talven and /srv/talven/ give
// the same path, and the root directory alone is left as it is.
LogOwner FindLogOwner(const std::string& sysdir) {
  LogOwner owner;
  owner.path = (sysdir.size() > 1 && sysdir.back() == '/'
                    ? sysdir.substr(0, sysdir.size() - 1)
                    : sysdir) +
               "/TALVEN.LOG";
  if (sysdir.empty() || sysdir[0] != '/') {
    owner.why = "names no absolute system directory";
    return owner;
  }
  owner.path = platform::LinuxPath(owner.path);
  const std::optional<platform::Ownership> o =
      platform::OwnershipOf(owner.path);
  if (!o) {
    owner.why = "there is no " + owner.path + " on this host";
  } else if (o->link || o->directory) {
    owner.why = owner.path + " is not a regular file";
  } else {
    owner.found = true;
    owner.uid = o->uid;
    owner.gid = o->gid;
  }
  return owner;
}

// The date and the time of "YYYY-MM-DDTHH:MM:SS".
void SplitMoment(const std::string& moment, std::string* date,
                 std::string* time) {
  // Text without a T goes whole into the date. Empty text leaves both parts empty, which is how
  // the stop column of an unfinished record comes out empty.
  const size_t t = moment.find('T');
  *date = t == std::string::npos ? moment : moment.substr(0, t);
  *time = t == std::string::npos ? "" : moment.substr(t + 1);
}

// A uid as the journal writes it: decimal digits, within 32 bits.
bool ReadUid(const std::string& text, unsigned* uid) {
  // Ten digits are at most 9999999999, which fits in 64 bits, so the sum cannot wrap before the
  // range test. 4294967295 is accepted and 4294967296 refused.
  if (text.empty() || text.size() > 10) return false;
  uint64_t value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > 0xFFFFFFFFu) return false;
  *uid = static_cast<unsigned>(value);
  return true;
}

// What a held record costs: its texts and about what the list and the
// table spend on it.
constexpr size_t kHeldOverhead = 160;
// The installation as a note names it, cut short when it is long.
constexpr size_t kNoteInstallation = 200;

// The limit max_notes holds back new notes only; one already in the map goes on counting after the
// map is full. Long installation names that share their first 200 bytes and the reason are counted
// under one note.
void NoteLeftOut(JournalImport& j, const std::string& installation,
                 const std::string& why) {
  std::string note = installation.size() > kNoteInstallation
                         ? installation.substr(0, kNoteInstallation) + "..."
                         : installation;
  note += ": " + why;
  auto known = j.counts.left_out.find(note);
  if (known != j.counts.left_out.end()) {
    ++known->second;
  } else if (j.counts.left_out.size() < j.max_notes) {
    j.counts.left_out[note] = 1;
  } else {
    ++j.counts.left_out_unnamed;
  }
}

// The key counts twice because both the list and the table hold a copy. A key of 60 bytes and a
// row of 80 cost 120 + 80 + 160 = 360. The same sum is taken off again in DropOpen, so key and row
// must not change while the record is held, or open_bytes would drift.
size_t OpenCost(const JournalImport::Open& o) {
  return 2 * o.key.size() + o.row.size() + kHeldOverhead;
}

size_t FinishedCost(const std::string& key) {
  return 2 * key.size() + kHeldOverhead;
}

// The list element goes last because the two steps before it still read its key and row. The
// iterator is passed by value on purpose: TakeLine hands over the one stored in the table, and the
// table entry is erased here.
void DropOpen(JournalImport& j, std::list<JournalImport::Open>::iterator at) {
  j.open_bytes -= OpenCost(*at);
  j.open_by_key.erase(at->key);
  j.open.erase(at);
}

// The key must not be remembered already, which TakeLine makes sure of by returning earlier for
// such keys. With a key twice in the list, dropping the older copy would take it out of the set
// while the newer was still listed. The oldest go first, and a single key above the byte limit is
// dropped at once.
void RememberFinished(JournalImport& j, const std::string& key) {
  j.finished.push_back(key);
  j.finished_keys.insert(key);
  j.finished_bytes += FinishedCost(key);
  while (!j.finished.empty() && (j.finished.size() > j.max_finished ||
                                 j.finished_bytes > j.max_finished_bytes)) {
    j.finished_bytes -= FinishedCost(j.finished.front());
    j.finished_keys.erase(j.finished.front());
    j.finished.pop_front();
  }
}

void TakeLine(JournalImport& j, const char* line, size_t size, CsvWriter& w) {
  size_t first = 0;
  while (first < size &&
         (line[first] == ' ' || line[first] == '\t' || line[first] == '\r')) {
    ++first;
  }
  if (first == size) return;
  if (!ReadJournalEntry(line, size, &j.entry)) {
    ++j.counts.unread;
    return;
  }
  JournalRecord& r = j.record;
  // Entries that are good JSON but no usage record are passed over without being counted, since an
  // export can hold messages of other programs.
  if (!ReadJournalRecord(j.entry, &r)) return;
  if (j.wanted && !j.wanted(r.sysdir)) return;
  const std::string& installation = r.fields[0];
  unsigned uid = 0;
  std::string why;
  // The sender is judged before the finished and open tables are looked at, so a refused line can
  // neither finish a record nor block a later one with the same key. A missing or malformed uid is
  // refused even when no may_write is set.
  if (!j.entry.uid || !ReadUid(*j.entry.uid, &uid)) {
    why = "sent without the journal's own record of the sender (_UID)";
  } else if (j.may_write) {
    why = j.may_write(r.sysdir, uid);
  }
  if (!why.empty()) {
    ++j.counts.untrusted;
    NoteLeftOut(j, installation, why);
    return;
  }
  // A starting line that turns up after its record was finished is dropped silently; a second
  // finishing line is counted and noted, and the first one's CSV line stands.
  if (j.finished_keys.count(r.key) != 0) {
    if (r.finished) {
      ++j.counts.refinished;
      NoteLeftOut(j, installation,
                  "a later finishing line of a record already finished");
    }
    return;
  }
  const auto open = j.open_by_key.find(r.key);
  if (!r.finished) {
    if (open != j.open_by_key.end()) return;
    std::string row;
    AppendRow(row, r.fields);
    j.open.push_back({r.key, std::move(row)});
    // List iterators stay valid while other elements are added or removed, so the table can keep
    // them and reach a record in the middle of the list directly.
    j.open_by_key[r.key] = std::prev(j.open.end());
    j.open_bytes += OpenCost(j.open.back());
    // The newest record is kept even when it alone exceeds the byte limit, hence the test for more
    // than one. A record written early is not put among the finished ones, so its finishing line
    // is still accepted later.
    while (j.open.size() > 1 &&
           (j.open.size() > j.max_open || j.open_bytes > j.max_open_bytes)) {
      WriteCsvText(w, j.open.front().row);
      ++j.counts.early;
      DropOpen(j, j.open.begin());
    }
    return;
  }
  // The held row is thrown away unwritten, because the finishing line carries all the columns
  // itself. A finishing line whose start was not seen is therefore written just the same.
  if (open != j.open_by_key.end()) DropOpen(j, open->second);
  WriteCsvRow(w, r.fields);
  RememberFinished(j, r.key);
}

}  // namespace

std::string IsoDate(const std::string& log_date) {
  return shared::IsoLogDate(log_date);
}

std::string ElapsedMinutes(const std::string& start, const std::string& stop) {
  return shared::MinutesBetween(start, stop);
}

std::string CsvField(const std::string& text) {
  std::string out;
  AppendField(out, text);
  return out;
}

void WriteCsvRow(CsvWriter& w, const std::vector<std::string>& fields) {
  AppendRow(w.block, fields);
  if (w.block.size() >= kCsvBlock) FlushCsv(w);
}

void WriteCsvText(CsvWriter& w, const std::string& text) {
  w.block += text;
  if (w.block.size() >= kCsvBlock) FlushCsv(w);
}

// Rows reach the stream only when the block has grown to 64 KB, so whoever writes rows directly
// must call this after the last one. EndJournalImport does so for the import. Blocks are cut
// between rows, so one may exceed the limit by part of a row.
void FlushCsv(CsvWriter& w) {
  w.out.write(w.block.data(), static_cast<std::streamsize>(w.block.size()));
  w.block.clear();
}

UsageRow UsageRowOf(const shared::LogRecord& r) {
  UsageRow row;
  row.user = ScreenText(shared::TrimRightBlanksAndZeros(r.user_name));
  row.application = ScreenText(shared::TrimRightBlanksAndZeros(r.application));
  row.date = ScreenText(IsoDate(r.date));
  row.start = ScreenText(shared::TrimRightBlanksAndZeros(r.start_time));
  row.stop = ScreenText(shared::TrimRightBlanksAndZeros(r.stop_time));
  return row;
}

void WriteUsageRow(const shared::LogRecord& r, const std::string* installation,
                   CsvWriter& w) {
  const UsageRow row = UsageRowOf(r);
  std::vector<std::string> fields;
  if (installation != nullptr) fields.push_back(*installation);
  fields.push_back(row.user);
  fields.push_back(row.application);
  fields.push_back(row.date);
  fields.push_back(row.start);
  fields.push_back(row.stop);
  fields.push_back(row.stop.empty() ? std::string()
                                    : ElapsedMinutes(row.start, row.stop));
  WriteCsvRow(w, fields);
}

bool InstallationLogPaths(const std::string& dir,
                          std::vector<std::string>* paths, std::string* error) {
  paths->clear();
  for (const shared::LogArchive& archive :
       shared::ListLogArchives(platform::LinuxPath(dir))) {
    paths->push_back(archive.linux_path);
  }
  const std::string log = platform::LinuxPath(dir + "/TALVEN.LOG");
  // With neither archives nor a log, the path is added all the same, so that the opening below
  // fails on it and supplies the reason.
  if (platform::PathExists(log) || paths->empty()) paths->push_back(log);
  for (const std::string& path : *paths) {
    std::string why;
    if (!platform::File::Open(path, platform::File::Mode::kRead, &why)) {
      *error = "cannot open " + path + ": " + why;
      return false;
    }
  }
  return true;
}

bool ForEachUsageRecord(
    const std::string& path,
    const std::function<void(const shared::LogRecord&)>& each,
    std::string* error) {
  std::string why;
  auto file = platform::File::Open(path, platform::File::Mode::kRead, &why);
  if (!file) {
    *error = "cannot open " + path + ": " + why;
    return false;
  }
  const size_t size = static_cast<size_t>(shared::kLogRecordSize);
  // The block is a whole number of records, 1024 * 76 = 77824 bytes, so after a full read the next
  // offset again falls on the start of a record.
  std::string block(kRecordsPerBlock * size, '\0');
  int64_t offset = (kFirstUsageRecord - 1) * static_cast<int64_t>(size);
  const auto limit = static_cast<int64_t>(shared::kLogFileLimit);
  while (offset < limit) {
    const size_t want =
        std::min(block.size(), static_cast<size_t>(limit - offset));
    const long got = file->ReadAt(offset, block.data(), want);
    if (got < 0) {
      *error = "cannot read " + path;
      return false;
    }
    // An incomplete record at the end is left out: 200 bytes hold two records and 48 bytes that
    // are ignored. Records of earlier blocks have already been passed to each if a later read
    // fails, so a false result does not mean that nothing was delivered.
    const size_t whole = static_cast<size_t>(got) / size;
    for (size_t n = 0; n < whole; ++n) {
      each(shared::DecodeLogRecord(block.substr(n * size, size)));
    }
    if (static_cast<size_t>(got) < want) break;
    offset += static_cast<int64_t>(got);
  }
  return true;
}

LogWriterCheck LocalLogWriters() {
  struct Cache {
    std::unordered_map<std::string, LogOwner> owners;
    std::unordered_map<uint64_t, bool> members;
    std::unordered_map<unsigned, std::string> users, groups;
  };
  // Copies of the returned function share this one cache through the pointer. It has no lock, so
  // they must not run at the same time, and an ownership or membership once looked up is used
  // until its table is emptied.
  auto cache = std::make_shared<Cache>();
  return [cache](const std::string& sysdir, unsigned uid) -> std::string {
    // Root passes before the directory is examined, so even a record with no usable system
    // directory is accepted from it.
    if (uid == 0) return "";
    if (sysdir.size() > kLongestPath) {
      return "names a system directory longer than a path can be";
    }
    auto known = cache->owners.find(sysdir);
    if (known == cache->owners.end()) {
      // Emptying comes before the insertion, so the iterator and the reference taken from it stay
      // good for the rest of the call.
      if (cache->owners.size() >= kCacheLimit) cache->owners.clear();
      known = cache->owners.emplace(sysdir, FindLogOwner(sysdir)).first;
    }
    const LogOwner& owner = known->second;
    if (!owner.found) return owner.why;
    if (uid == owner.uid) return "";
    // Group and user share one 64-bit key, with the group in the upper half: gid 100 and uid 1005
    // give 429496730605. The gid is widened first because shifting a 32-bit value by 32 is
    // undefined.
    const uint64_t pair = (uint64_t{owner.gid} << 32) | uid;
    auto member = cache->members.find(pair);
    if (member == cache->members.end()) {
      if (cache->members.size() >= kCacheLimit) cache->members.clear();
      member =
          cache->members.emplace(pair, platform::IsGroupMember(uid, owner.gid))
              .first;
    }
    if (member->second) return "";
    auto name = [](std::unordered_map<unsigned, std::string>& names,
                   unsigned id, std::string (*look_up)(unsigned)) {
      auto n = names.find(id);
      if (n == names.end()) {
        if (names.size() >= kCacheLimit) names.clear();
        n = names.emplace(id, look_up(id)).first;
      }
      // Returned as a copy, since the users table serves two lookups in one message and the second
      // may empty it.
      return n->second;
    };
    return "sent by uid " + std::to_string(uid) + " (" +
           name(cache->users, uid, platform::UserName) +
           "), who may not write " + owner.path + " (owner " +
           name(cache->users, owner.uid, platform::UserName) + ", group " +
           name(cache->groups, owner.gid, platform::GroupName) + ")";
  };
}

std::function<bool(const std::string& sysdir)> LocalInstallations(
    const std::vector<std::string>& dirs) {
  struct Cache {
    std::vector<std::string> dirs;
    std::unordered_map<std::string, bool> known;
  };
  auto cache = std::make_shared<Cache>();
  cache->dirs = dirs;
  return [cache](const std::string& sysdir) {
    if (sysdir.empty() || sysdir[0] != '/' || sysdir.size() > kLongestPath) {
      return false;
    }
    auto known = cache->known.find(sysdir);
    if (known == cache->known.end()) {
      if (cache->known.size() >= kCacheLimit) cache->known.clear();
      const std::string real = platform::RealPath(sysdir);
      bool asked = false;
      // The comparison is exact, text against text, so the entries of dirs must be spelled as
      // RealPath spells them. An empty result matches nothing, even if dirs holds an empty entry.
      for (const std::string& d : cache->dirs) asked = asked || real == d;
      known = cache->known.emplace(sysdir, !real.empty() && asked).first;
    }
    return known->second;
  };
}

bool ReadJournalEntry(const char* line, size_t size, JournalEntry* entry) {
  // The entry is reused from line to line, so the fields of the line before must go first;
  // otherwise a line without _UID would inherit the last sender.
  entry->identifier.clear();
  entry->host.clear();
  entry->message.clear();
  entry->uid.reset();
  JsonLine json{line, size};
  if (!json.Take('{')) return false;
  if (!json.Take('}')) {
    std::string key;
    do {
      if (!json.String(&key) || !json.Take(':')) return false;
      // A null target makes Value step over the field without decoding it. When a name occurs
      // twice, the later value replaces the earlier one.
      std::string* into = nullptr;
      if (key == "MESSAGE") into = &entry->message;
      if (key == "SYSLOG_IDENTIFIER") into = &entry->identifier;
      if (key == "_HOSTNAME") into = &entry->host;
      // The uid counts as present as soon as its name is seen. A value that is neither a string
      // nor a byte array leaves it empty, and ReadUid then refuses it.
      if (key == "_UID") into = &entry->uid.emplace();
      if (!json.Value(into, 0)) return false;
    } while (json.Take(','));
    if (!json.Take('}')) return false;
  }
  json.Blanks();
  return json.at == size;
}

// Choice: a record is known by its host, system directory, number, start
// and user, so that the finishing message written by a later shell (the
// stay at the prompt, the hand-over to setup) finds the starting one, and a
// log begun anew after archiving never mixes its records with the old ones.
bool ReadJournalRecord(const JournalEntry& entry, JournalRecord* record) {
  if (entry.identifier != "talven") return false;
  static const shared::LogFieldNames kNames = {
      "user", "app", "start", "stop", "minutes", "record", "sysdir"};
  std::vector<std::optional<std::string>>& v = record->values;
  // The indexes follow the order of kNames: user, start and record number are required, and the
  // others may be missing. A missing sysdir becomes an empty text, which the check from
  // LocalLogWriters refuses for senders other than root.
  if (!shared::ParseLogFields(entry.message, kNames, &v) || !v[0] || !v[2] ||
      !v[5]) {
    return false;
  }
  auto text = [&](size_t n) { return v[n] ? *v[n] : std::string(); };
  std::string date, start, stop_date, stop;
  SplitMoment(text(2), &date, &start);
  SplitMoment(text(3), &stop_date, &stop);
  record->sysdir = text(6);
  // The presence of the stop field decides, not its content, so a stop field that is there but
  // empty still marks a finishing line.
  record->finished = v[3].has_value();
  const std::string installation = entry.host + ":" + record->sysdir;
  // The full start text is part of the key, so a finishing message has to repeat the start, user
  // and number exactly as the starting one gave them, or the two are taken for different records.
  record->key = installation + "\n" + text(5) + "\n" + text(2) + "\n" + text(0);
  record->fields = {installation,
                    text(0),
                    text(1),
                    date,
                    start,
                    stop,
                    record->finished ? text(4) : ""};
  return true;
}

void StartJournalImport(JournalImport& /*j*/, CsvWriter& w) {
  WriteCsvText(w, kSiteCsvHeader);
}

void FeedJournal(JournalImport& j, const char* data, size_t size,
                 CsvWriter& w) {
  size_t at = 0;
  while (at < size) {
    const void* nl = std::memchr(data + at, '\n', size - at);
    const size_t end =
        nl == nullptr
            ? size
            : static_cast<size_t>(static_cast<const char*>(nl) - data);
    const size_t piece = end - at;
    if (j.overlong) {
      // The rest of a line too long to read: up to its end.
    } else if (j.partial.size() + piece > j.max_line) {
      // The line is counted here once; the flag then swallows its further pieces, over several
      // calls if need be, until a line end clears it. With the default limit of 1048576, a held
      // part of 1000000 bytes and a piece of 50000 are too much together.
      j.overlong = true;
      j.partial.clear();
      ++j.counts.unread;
    } else if (nl != nullptr && j.partial.empty()) {
      TakeLine(j, data + at, piece, w);
    } else {
      j.partial.append(data + at, piece);
      if (nl != nullptr) {
        TakeLine(j, j.partial.data(), j.partial.size(), w);
        j.partial.clear();
      }
    }
    if (nl == nullptr) break;
    j.overlong = false;
    at = end + 1;
  }
}

void EndJournalImport(JournalImport& j, CsvWriter& w) {
  // The last line must be handled before the open records are written, because it may finish one
  // of them. An overlong last line was already counted when it passed the limit.
  if (!j.overlong && !j.partial.empty()) {
    TakeLine(j, j.partial.data(), j.partial.size(), w);
  }
  j.partial.clear();
  j.overlong = false;
  for (const JournalImport::Open& o : j.open) WriteCsvText(w, o.row);
  j.open.clear();
  j.open_by_key.clear();
  j.open_bytes = 0;
  FlushCsv(w);
}

std::vector<std::string> JournalNotes(const JournalImport& j) {
  std::vector<std::string> notes;
  const JournalCounts& c = j.counts;
  if (c.unread > 0) {
    notes.push_back(std::to_string(c.unread) +
                    " input lines were not journalctl JSON and were passed "
                    "over");
  }
  for (const auto& [note, count] : c.left_out) {
    notes.push_back("left out " + std::to_string(count) + " record line" +
                    (count == 1 ? "" : "s") + " of " + note);
  }
  if (c.left_out_unnamed > 0) {
    notes.push_back("left out " + std::to_string(c.left_out_unnamed) +
                    " more record lines for other reasons or installations");
  }
  if (c.early > 0) {
    notes.push_back(std::to_string(c.early) +
                    " records were written as unfinished before the end, "
                    "while more than " +
                    std::to_string(j.max_open) + " (or more than " +
                    std::to_string(j.max_open_bytes >> 20) +
                    " MB of them) were open at once; a finishing line that "
                    "came later made a line of its own");
  }
  return notes;
}

std::string JournalUsageCsv(const std::string& json_lines,
                            const LogWriterCheck& may_write,
                            JournalCounts* counts) {
  std::ostringstream out;
  // The writer holds a reference to out, so out must be declared before it and outlive it. The
  // limits keep their defaults, and with wanted unset no system directory is passed over.
  CsvWriter w{out, {}};
  JournalImport j;
  j.may_write = may_write;
  StartJournalImport(j, w);
  FeedJournal(j, json_lines.data(), json_lines.size(), w);
  EndJournalImport(j, w);
  if (counts != nullptr) *counts = j.counts;
  return out.str();
}

}  // namespace setup
