// The usage log TALVEN.LOG: record layout, the header, and the operations of
// the shell and the report program. Each operation opens the log, holds an
// exclusive lock on it while it runs, and closes it.
#include "shared/usage_log.h"

#include <algorithm>
#include <cstdio>

#include "platform/file_system.h"
#include "shared/dos.h"
#include "shared/text.h"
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

// Why an operation on the log failed: "cannot VERB PATH: WHY".
bool Failed(std::string* problem, const std::string& linux_path,
            const char* verb, const std::string& why) {
  if (problem != nullptr) {
    *problem = std::string("cannot ") + verb + " " + linux_path + ": " + why;
  }
  return false;
}

std::string NewHeader() {
  LogRecord header;
  header.application = "TALVEN";
  header.date = DateText(platform::Now());
  header.start_time = "2";
  return EncodeLogRecord(header);
}

// Byte offset of record n; false for a header that names no possible
// record, since nothing sound can be written then.
bool RecordOffset(const OpenedLog& log, int n, int64_t* offset,
                  std::string* problem) {
  if (n < 1) {
    return Failed(problem, log.linux_path, "use",
                  "its header names record " + std::to_string(n));
  }
  *offset = static_cast<int64_t>(n - 1) * kLogRecordSize;
  return true;
}

// Record n; bytes past the end of the file read as zero bytes.
bool ReadRecord(const OpenedLog& log, int n, LogRecord* record,
                std::string* problem) {
  int64_t offset = 0;
  if (!RecordOffset(log, n, &offset, problem)) return false;
  std::string bytes(kLogRecordSize, '\0');
  if (log.file.ReadAt(offset, bytes.data(), bytes.size()) < 0) {
    return Failed(problem, log.linux_path, "read", "read error");
  }
  *record = DecodeLogRecord(bytes);
  return true;
}

// Writes record n; a failed write that began past the end of the file (a
// full disk) is cut off again, so no part of a record is left behind.
bool WriteRecord(OpenedLog& log, int n, const LogRecord& r,
                 std::string* problem) {
  const std::string bytes = EncodeLogRecord(r);
  int64_t offset = 0;
  if (!RecordOffset(log, n, &offset, problem)) return false;
  const int64_t old_size = log.file.Size();
  std::string why;
  if (!log.file.WriteAt(offset, bytes.data(), bytes.size(), &why)) {
    if (old_size >= 0 && offset >= old_size && !log.file.Truncate(old_size)) {
      why += "; the part written could not be cut off again";
    }
    return Failed(problem, log.linux_path, "write", why);
  }
  return true;
}

// Opens the log for reading and writing, creating it first when it is
// missing, and locks it; the lock is taken on the file the path names once
// the wait is over.
// Choice: a missing log is created only if no log has appeared meanwhile,
// so two shells starting at once never replace each other's log; a log of
// zero bytes is given its header, so the first usage record cannot land on
// record 1.
bool OpenLog(const Settings& s, OpenedLog* log, std::string* problem) {
  log->dos_path = LogPath(s);
  log->linux_path = platform::LinuxPath(log->dos_path);
  std::string why;
  if (FileExists(log->dos_path) == 0 &&
      !platform::PathExists(log->linux_path)) {
    platform::WriteOptions options;
    options.replace = false;
    if (!platform::WriteWholeFile(log->linux_path, NewHeader(), options,
                                  &why) &&
        !platform::PathExists(log->linux_path)) {
      return Failed(problem, log->linux_path, "create", why);
    }
  }
  auto file = platform::OpenLocked(log->linux_path, &why);
  if (!file) return Failed(problem, log->linux_path, "open", why);
  log->file = std::move(*file);
  if (log->file.Size() == 0) {
    const std::string header = NewHeader();
    if (!log->file.WriteAt(0, header.data(), header.size(), &why)) {
      return Failed(problem, log->linux_path, "write", why);
    }
  }
  return true;
}

// The three-digit name of archive n ("TALVEN.007").
std::string ArchiveName(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "TALVEN.%03d", n % 1000);
  return buf;
}

// Keeps the full log under the next archive name and puts a new log in its
// place, with the old log's owner, group and mode. The archive is a second
// name of the old file, made before the new log replaces the first, so the
// log's name never goes missing. False (the log as it was) when no archive
// can be made.
bool ArchiveFullLog(const OpenedLog& log) {
  const std::string dir = DirectoryOf(log.linux_path);
  const std::vector<LogArchive> archives = ListLogArchives(dir);
  int n = archives.empty() ? 1 : archives.back().number + 1;
  std::string archive, why;
  for (; n <= kLastLogArchive; ++n) {
    archive = (dir == "/" ? "" : dir) + "/" + ArchiveName(n);
    if (platform::LinkNoReplace(log.linux_path, archive, &why)) break;
    if (platform::PathExists(archive)) continue;
    return false;
  }
  if (n > kLastLogArchive) return false;
  if (!platform::WriteWholeFile(log.linux_path, NewHeader(),
                                platform::WriteOptions{}, &why)) {
    // Best effort: the log keeps its records under its own name either way.
    static_cast<void>(platform::RemoveFile(archive, nullptr));
    return false;
  }
  return true;
}

// The file that holds a record this shell started: the log, or the archive
// it became. Nothing when neither is that file any more.
std::optional<OpenedLog> FileOfRecord(const OpenedLog& log,
                                      const StartedRecord& started) {
  if (started.log == log.file.Id()) return std::nullopt;
  for (const LogArchive& a : ListLogArchives(DirectoryOf(log.linux_path))) {
    if (platform::FileIdOf(a.linux_path) != started.log) continue;
    auto file = platform::OpenLocked(a.linux_path, nullptr);
    if (!file || !(file->Id() == started.log)) return std::nullopt;
    OpenedLog archive;
    archive.file = std::move(*file);
    archive.linux_path = a.linux_path;
    archive.dos_path = a.linux_path;
    return archive;
  }
  return std::nullopt;
}

// A finished record for the system log, sent once the log's lock is given
// up, so that other shells do not wait for the send.
struct PendingSend {
  LogRecord record;
  int number = 0;
};

// Writes the stop time into a record this shell started, only when it
// still holds the bytes written; the user when it was a DOS stay, and the
// finished record in *send. False when the log failed.
bool FinishRecord(OpenedLog& file, const StartedRecord& started,
                  std::optional<std::string>* dos_user,
                  std::optional<PendingSend>* send, std::string* problem) {
  if (started.number < 3) return true;
  LogRecord record;
  if (!ReadRecord(file, started.number, &record, problem)) return false;
  if (EncodeLogRecord(record) != started.bytes) return true;
  if (record.user_name == std::string(kLogUserWidth, ' ') ||
      record.stop_time != std::string(kLogStopWidth, ' ')) {
    return true;
  }
  record.stop_time = TimeText(platform::Now());
  if (!WriteRecord(file, started.number, record, problem)) return false;
  *send = PendingSend{record, started.number};
  if (TrimRight(record.application) == "DOS") {
    *dos_user = TrimRight(record.user_name);
  }
  return true;
}

// The stop of a record that the log could not take, for the system log;
// the user when it was a DOS stay.
std::optional<std::string> SendStopOnly(const Settings& s,
                                        const StartedRecord& started) {
  LogRecord record = DecodeLogRecord(started.bytes);
  if (record.stop_time != std::string(kLogStopWidth, ' ')) return std::nullopt;
  record.stop_time = TimeText(platform::Now());
  SendUsageRecord(s, record, started.number);
  if (TrimRight(record.application) != "DOS") return std::nullopt;
  return TrimRight(record.user_name);
}

// Notes a failure of the log: it is left alone from now on, and the
// problem waits to be shown.
void NoteFailure(LogUse* use, const std::string& problem, bool full) {
  if (use == nullptr) return;
  if (!full) use->off = true;
  if (!use->told) {
    use->problem = problem;
    use->full = full;
    use->told = true;
  }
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
  std::snprintf(buf, sizeof buf, "%02d-%02d-%02d", t.month % 100, t.day % 100,
                t.year % 100);
  return buf;
}

std::string TimeText(const platform::DateTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour % 100, t.minute % 100,
                t.second % 100);
  return buf;
}

std::string LogPath(const Settings& s) { return SystemFile(s, "TALVEN.LOG"); }

std::string LogArchivePath(const Settings& s, int n) {
  return SystemFile(s, ArchiveName(n));
}

std::vector<LogArchive> ListLogArchives(const std::string& linux_dir) {
  std::vector<LogArchive> archives;
  for (const std::string& name : platform::DirectoryNames(linux_dir)) {
    if (name.size() != 10) continue;
    const std::string upper = UpperCase(name);
    if (upper.compare(0, 7, "TALVEN.") != 0) continue;
    int n = 0;
    bool digits = true;
    for (size_t k = 7; k < 10; ++k) {
      if (upper[k] < '0' || upper[k] > '9') digits = false;
      n = n * 10 + (upper[k] - '0');
    }
    if (!digits || n < 1) continue;
    archives.push_back({n, (linux_dir == "/" ? "" : linux_dir) + "/" + name});
  }
  std::sort(archives.begin(), archives.end(),
            [](const LogArchive& a, const LogArchive& b) {
              return a.number < b.number;
            });
  return archives;
}

// Empties the log in place under its lock, so whatever waited for the lock
// finds the emptied log and the file keeps its owner, group and mode; a
// missing log is created.
bool CreateLog(const Settings& s, std::string* error) {
  const std::string dos_path = LogPath(s);
  const std::string path = platform::LinuxPath(dos_path);
  std::string why;
  auto fail = [&](const char* verb) {
    if (error != nullptr) {
      *error = std::string("cannot ") + verb + " " + path + ": " + why;
    }
    return false;
  };
  for (int tries = 0; tries < 10; ++tries) {
    if (!platform::PathExists(path)) {
      platform::WriteOptions options;
      options.replace = false;
      if (platform::WriteWholeFile(path, NewHeader(), options, &why)) {
        return true;
      }
      if (!platform::PathExists(path)) return fail("create");
    }
    auto file = platform::OpenLocked(path, &why);
    if (!file) {
      if (!platform::PathExists(path)) continue;
      return fail("open");
    }
    if (!file->ReplaceContents(NewHeader(), &why)) return fail("write");
    return true;
  }
  return fail("create");
}

// Blanks the header's user; then finishes the record this shell started.
// Choice: the record the header names is written back as read, as it
// always was (the first start of a new log gives record 2 its zero bytes),
// but only the shell that started a record gives it a stop time.
std::optional<std::string> CloseLastRecord(
    const Settings& s, const std::optional<StartedRecord>& started,
    LogUse* use) {
  if (s.logging == 0) return std::nullopt;
  const bool file_off = use != nullptr && use->off;
  std::optional<std::string> dos_user;
  if (file_off || (started.has_value() && started->number == 0)) {
    if (started.has_value()) dos_user = SendStopOnly(s, *started);
    if (file_off) return dos_user;
  }
  std::string problem;
  std::optional<PendingSend> send;
  OpenedLog log;
  LogRecord header, named;
  int n = 0;
  bool ok = OpenLog(s, &log, &problem) && ReadRecord(log, 1, &header, &problem);
  int64_t offset = 0;
  if (ok) {
    // A damaged header is found before anything is written.
    n = NumberValue(header.start_time);
    ok = RecordOffset(log, n, &offset, &problem);
  }
  if (ok) {
    header.user_name = "";
    ok = WriteRecord(log, 1, header, &problem) &&
         ReadRecord(log, n, &named, &problem) &&
         WriteRecord(log, n, named, &problem);
  }
  if (ok && started.has_value() && started->number != 0) {
    if (started->log == log.file.Id()) {
      ok = FinishRecord(log, *started, &dos_user, &send, &problem);
    } else if (std::optional<OpenedLog> archive = FileOfRecord(log, *started)) {
      ok = FinishRecord(*archive, *started, &dos_user, &send, &problem);
    }
  }
  log = OpenedLog();  // the lock goes before the system log is told
  if (send.has_value()) SendUsageRecord(s, send->record, send->number);
  if (!ok) {
    NoteFailure(use, problem, false);
    if (started.has_value() && started->number != 0) {
      dos_user = SendStopOnly(s, *started);
    }
  }
  return dos_user;
}

namespace {

// The record a run starts when the log cannot take it: it goes to the
// system log alone, as record 0.
StartedRecord StartedElsewhere(const Settings& s, const LogRecord& record) {
  SendUsageRecord(s, record, 0);
  StartedRecord started;
  started.bytes = EncodeLogRecord(record);
  started.linux_path = platform::LinuxPath(LogPath(s));
  return started;
}

}  // namespace

// Appends an unfinished record and names it in the header.
// Choice: a log whose header already names record 32,767 is archived and
// the record goes into the new log; only when no archive can be made (999
// of them, or a directory the account cannot write) the run goes to the
// system log alone, and the problem is kept to be shown.
std::optional<StartedRecord> WriteStartRecord(const Settings& s,
                                              const std::string& user,
                                              const std::string& application,
                                              LogUse* use) {
  if (s.logging != 1) return std::nullopt;
  const platform::DateTime now = platform::Now();
  LogRecord record;
  record.user_name = user;
  record.application = application;
  record.date = DateText(now);
  record.start_time = TimeText(now);
  if (use != nullptr && use->off) return StartedElsewhere(s, record);

  std::string problem;
  OpenedLog log;
  LogRecord header;
  if (!OpenLog(s, &log, &problem) || !ReadRecord(log, 1, &header, &problem)) {
    NoteFailure(use, problem, false);
    return StartedElsewhere(s, record);
  }
  if (NumberValue(header.start_time) >= kLastLogRecord) {
    const bool archived = ArchiveFullLog(log);
    if (archived && (!OpenLog(s, &log, &problem) ||
                     !ReadRecord(log, 1, &header, &problem))) {
      NoteFailure(use, problem, false);
      return StartedElsewhere(s, record);
    }
    if (!archived || NumberValue(header.start_time) >= kLastLogRecord) {
      NoteFailure(use,
                  log.linux_path + " is full (" +
                      std::to_string(kLastLogRecord) +
                      " records) and cannot be archived",
                  true);
      return StartedElsewhere(s, record);
    }
  }
  const int n = NumberValue(header.start_time) + 1;
  LogRecord new_header;
  new_header.user_name = user;
  new_header.application = header.application;
  new_header.date = header.date;
  new_header.start_time = " " + std::to_string(n);
  if (n < 2) {
    // A header naming a record before the first: writing record n would
    // overwrite the header itself.
    Failed(&problem, log.linux_path, "use",
           "its header names record " + std::to_string(n - 1));
    NoteFailure(use, problem, false);
    return StartedElsewhere(s, record);
  }
  if (!WriteRecord(log, n, record, &problem) ||
      !WriteRecord(log, 1, new_header, &problem)) {
    NoteFailure(use, problem, false);
    return StartedElsewhere(s, record);
  }

  StartedRecord started;
  started.number = n;
  started.bytes = EncodeLogRecord(record);
  started.log = log.file.Id();
  started.linux_path = log.linux_path;
  log = OpenedLog();  // the lock goes before the system log is told
  SendUsageRecord(s, record, n);
  return started;
}

// Blanks the header's user name.
// Choice: the log is opened as the other operations open it, so a log that
// went missing meanwhile comes back with a proper header.
void ClearLogUser(const Settings& s, LogUse* use) {
  if (s.logging != 1 || (use != nullptr && use->off)) return;
  std::string problem;
  OpenedLog log;
  LogRecord header;
  if (!OpenLog(s, &log, &problem) || !ReadRecord(log, 1, &header, &problem)) {
    NoteFailure(use, problem, false);
    return;
  }
  header.user_name = "";
  if (!WriteRecord(log, 1, header, &problem)) NoteFailure(use, problem, false);
}

static_assert(kLogUserWidth + kLogAppWidth + kLogDateWidth + kLogStartWidth +
                  kLogStopWidth ==
              kLogRecordSize);

}  // namespace shared
