// The usage log TALVEN.LOG: record layout, the header, and the operations of
// the shell and the report program. Each operation opens the log, holds an
// exclusive lock on it while it runs, and closes it.
#include "shared/usage_log.h"

#include <cstdio>

#include "platform/file_system.h"
#include "shared/dos.h"
#include "shared/trim.h"
#include "shared/usage_syslog.h"

namespace shared {
namespace {

// The log as one operation holds it open, with both of its names for
// messages.
struct OpenedLog {
  platform::File file;
  std::string dos_path;
  std::string linux_path;
};

[[noreturn]] void LogFailure(const std::string& linux_path, const char* verb,
                             const std::string& why) {
  platform::Fatal(std::string("cannot ") + verb + " " + linux_path + ": " +
                  why);
}

std::string NewHeader() {
  LogRecord header;
  header.application = "TALVEN";
  header.date = DateText(platform::Now());
  header.start_time = "2";
  return EncodeLogRecord(header);
}

// Byte offset of record n; a header that names no possible record ends the
// program, since nothing sound can be written then.
int64_t RecordOffset(const OpenedLog& log, int n) {
  if (n < 1) {
    LogFailure(log.linux_path, "use",
               "its header names record " + std::to_string(n));
  }
  return static_cast<int64_t>(n - 1) * kLogRecordSize;
}

// Record n; bytes past the end of the file read as zero bytes.
LogRecord ReadRecord(const OpenedLog& log, int n) {
  std::string bytes(kLogRecordSize, '\0');
  const long got =
      log.file.ReadAt(RecordOffset(log, n), bytes.data(), bytes.size());
  if (got < 0) {
    LogFailure(log.linux_path, "read", "read error");
  }
  return DecodeLogRecord(bytes);
}

// Writes record n; a failed write that began past the end of the file (a
// full disk) is cut off again, so no part of a record is left behind.
void WriteRecord(OpenedLog& log, int n, const LogRecord& r) {
  const std::string bytes = EncodeLogRecord(r);
  const int64_t offset = RecordOffset(log, n);
  const int64_t old_size = log.file.Size();
  std::string why;
  if (!log.file.WriteAt(offset, bytes.data(), bytes.size(), &why)) {
    if (old_size >= 0 && offset >= old_size) log.file.Truncate(old_size);
    LogFailure(log.linux_path, "write", why);
  }
}

// Opens the log for reading and writing, creating it first when it is
// missing, and locks it.
// Choice: a missing log is made under a temporary name and moved into place
// only if no log has appeared meanwhile, so two shells starting at once
// never replace each other's log; a log of zero bytes is given its header,
// so the first usage record cannot land on record 1.
OpenedLog OpenLog(const Settings& s) {
  OpenedLog log;
  log.dos_path = LogPath(s);
  log.linux_path = platform::LinuxPath(log.dos_path);
  std::string why;
  if (FileExists(log.dos_path) == 0) {
    const std::string temp = platform::TempNameBeside(log.linux_path);
    auto created =
        platform::File::Open(temp, platform::File::Mode::kCreate, &why);
    if (!created) LogFailure(log.linux_path, "create", why);
    const std::string header = NewHeader();
    if (!created->WriteAt(0, header.data(), header.size(), &why)) {
      created->Close();
      platform::RemoveFile(temp, nullptr);
      LogFailure(log.linux_path, "write", why);
    }
    created->Close();
    if (!platform::RenameNoReplace(temp, log.linux_path, &why)) {
      platform::RemoveFile(temp, nullptr);
    }
  }
  auto file = platform::File::Open(log.linux_path,
                                   platform::File::Mode::kReadWrite, &why);
  if (!file) LogFailure(log.linux_path, "open", why);
  log.file = std::move(*file);
  if (!log.file.Lock()) {
    LogFailure(log.linux_path, "lock", "lock refused");
  }
  if (log.file.Size() == 0) {
    const std::string header = NewHeader();
    if (!log.file.WriteAt(0, header.data(), header.size(), &why)) {
      LogFailure(log.linux_path, "write", why);
    }
  }
  return log;
}

}  // namespace

std::string EncodeLogRecord(const LogRecord& r) {
  return PadRight(r.user_name, kLogUserWidth) +
         PadRight(r.application, kLogAppWidth) +
         PadRight(r.date, kLogDateWidth) +
         PadRight(r.start_time, kLogStartWidth) +
         PadRight(r.stop_time, kLogStopWidth);
}

// Splits 76 bytes into the five fields at their full widths.
LogRecord DecodeLogRecord(const std::string& bytes) {
  std::string b = bytes.substr(0, kLogRecordSize);
  b.resize(kLogRecordSize, '\0');
  LogRecord r;
  r.user_name = b.substr(kLogUserOffset, kLogUserWidth);
  r.application = b.substr(kLogAppOffset, kLogAppWidth);
  r.date = b.substr(kLogDateOffset, kLogDateWidth);
  r.start_time = b.substr(kLogStartOffset, kLogStartWidth);
  r.stop_time = b.substr(kLogStopOffset, kLogStopWidth);
  return r;
}

std::string DateText(const platform::DateTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%02d", t.month % 100,
                t.day % 100, t.year % 100);
  return buf;
}

std::string TimeText(const platform::DateTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour % 100,
                t.minute % 100, t.second % 100);
  return buf;
}

std::string LogPath(const Settings& s) { return SystemFile(s, "TALVEN.LOG"); }

// Writes a new header into a temporary file beside the log and renames it
// over the log, so a failure leaves the old log as it was.
bool CreateLog(const Settings& s, std::string* error) {
  const std::string dos_path = LogPath(s);
  const std::string path = platform::LinuxPath(dos_path);
  const std::string temp = platform::TempNameBeside(path);
  std::string why;
  auto fail = [&](const char* verb) {
    if (error != nullptr) {
      *error = std::string("cannot ") + verb + " " + path + ": " + why;
    }
    return false;
  };
  auto file = platform::File::Open(temp, platform::File::Mode::kCreate, &why);
  if (!file) return fail("create");
  const std::string header = NewHeader();
  if (!file->WriteAt(0, header.data(), header.size(), &why)) {
    file->Close();
    platform::RemoveFile(temp, nullptr);
    return fail("write");
  }
  if (!file->Sync()) {
    why = "cannot flush to disk";
    file->Close();
    platform::RemoveFile(temp, nullptr);
    return fail("write");
  }
  file->Close();
  if (!platform::RenameFile(temp, path, &why)) {
    platform::RemoveFile(temp, nullptr);
    return fail("replace");
  }
  return true;
}

// Blanks the header's user, gives an unfinished last record its stop time,
// and names its user when it was a stay at the DOS prompt.
std::optional<std::string> CloseLastRecord(const Settings& s) {
  if (s.logging == 0) return std::nullopt;
  OpenedLog log = OpenLog(s);
  LogRecord header = ReadRecord(log, 1);
  const int n = NumberValue(header.start_time);
  header.user_name = "";
  WriteRecord(log, 1, header);

  LogRecord last = ReadRecord(log, n);
  std::optional<std::string> dos_user;
  bool finished = false;
  if (last.user_name != std::string(kLogUserWidth, ' ') &&
      last.stop_time == std::string(kLogStopWidth, ' ')) {
    last.stop_time = TimeText(platform::Now());
    finished = true;
    if (TrimRight(last.application) == "DOS") {
      dos_user = TrimRight(last.user_name);
    }
  }
  WriteRecord(log, n, last);
  if (finished) SendUsageRecord(s, last, n);
  return dos_user;
}

// Appends an unfinished record and names it in the header.
// Choice: when the header already names record 32,767 nothing is written,
// since the format has no record number beyond it; the log stays as it was
// and the program runs unlogged.
void WriteStartRecord(const Settings& s, const std::string& user,
                      const std::string& application) {
  if (s.logging != 1) return;
  OpenedLog log = OpenLog(s);
  const LogRecord header = ReadRecord(log, 1);
  const int last = NumberValue(header.start_time);
  if (last >= kLastLogRecord) return;
  const int n = last + 1;

  const platform::DateTime now = platform::Now();
  LogRecord record;
  record.user_name = user;
  record.application = application;
  record.date = DateText(now);
  record.start_time = TimeText(now);
  WriteRecord(log, n, record);

  LogRecord new_header;
  new_header.user_name = user;
  new_header.application = header.application;
  new_header.date = header.date;
  new_header.start_time = " " + std::to_string(n);
  WriteRecord(log, 1, new_header);
  SendUsageRecord(s, record, n);
}

// Blanks the header's user name.
// Choice: the log is opened as the other operations open it, so a log that
// went missing meanwhile comes back with a proper header.
void ClearLogUser(const Settings& s) {
  if (s.logging != 1) return;
  OpenedLog log = OpenLog(s);
  LogRecord header = ReadRecord(log, 1);
  header.user_name = "";
  WriteRecord(log, 1, header);
}

static_assert(kLogUserWidth + kLogAppWidth + kLogDateWidth + kLogStartWidth +
                  kLogStopWidth ==
              kLogRecordSize);

}  // namespace shared
