// Fuzz target of the usage log TALVEN.LOG: the input is the log in a scratch
// system directory, and the shell's operations run on it with logging on.
// No operation ends the program: a header naming no possible record leaves
// the log as it is (the run goes to the system log as record 0); otherwise
// the records it promises are there. The log never shrinks except when a
// full log is archived and a new one started.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/script.h"
#include "shared/settings.h"
#include "shared/trim.h"
#include "shared/usage_log.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const std::string kUser = "FUZZ USER";
const std::string kApplication = "FUZZ APPLICATION";

struct Log {
  std::string path;
  shared::Settings settings;
};

const Log& TheLog() {
  static const Log log = [] {
    Log l;
    l.path = fuzz_support::ScratchFile("TALVEN.LOG");
    l.settings.system_drive = "C";
    l.settings.system_directory = fuzz_support::ScratchSystemDirectory();
    l.settings.logging = 1;
    return l;
  }();
  return log;
}

// Record n (from 1) of the log as it is on disk; zeros past the end.
shared::LogRecord RecordOnDisk(int n) {
  std::string why;
  auto file =
      platform::File::Open(TheLog().path, platform::File::Mode::kRead, &why);
  FUZZ_CHECK(file.has_value());
  std::string bytes(shared::kLogRecordSize, '\0');
  const long got =
      file->ReadAt(static_cast<int64_t>(n - 1) * shared::kLogRecordSize,
                   bytes.data(), bytes.size());
  FUZZ_CHECK(got >= 0);
  return shared::DecodeLogRecord(bytes);
}

// The record number the header names, as the operations read it.
int LastNamed() {
  if (fuzz_support::FileSize(TheLog().path) == 0) return 2;  // a new header
  return shared::NumberValue(RecordOnDisk(1).start_time);
}

const std::string kBlankUser(shared::kLogUserWidth, ' ');

// The size of a log of before bytes once opened: an empty one gets its
// header.
int64_t SizeAfterOpen(int64_t before) {
  return before == 0 ? shared::kLogRecordSize : before;
}

// Runs op; true when it ended the program, which none may do.
template <typename Op>
bool Ends(Op op) {
  try {
    op();
    return false;
  } catch (const platform::script::ProgramEnd& end) {
    FUZZ_CHECK(end.status != 0 && !end.message.empty());
    return true;
  }
}

// The start of the shell after the run of started (if any): the header's
// user blanked, and only that record given its stop time.
void CheckCloseLastRecord(const std::optional<shared::StartedRecord>& started) {
  const int64_t before = fuzz_support::FileSize(TheLog().path);
  const int n = LastNamed();
  std::optional<std::string> dos_user;
  const bool ended = Ends(
      [&] { dos_user = shared::CloseLastRecord(TheLog().settings, started); });
  FUZZ_CHECK(!ended);
  FUZZ_CHECK(fuzz_support::FileSize(TheLog().path) >= before);
  if (n < 1) {
    FUZZ_CHECK(fuzz_support::FileSize(TheLog().path) == SizeAfterOpen(before));
    return;
  }
  FUZZ_CHECK(fuzz_support::FileSize(TheLog().path) >=
             static_cast<int64_t>(n) * shared::kLogRecordSize);
  FUZZ_CHECK(RecordOnDisk(1).user_name == kBlankUser);
  FUZZ_CHECK(!dos_user.has_value());  // the fuzz run never leaves to DOS
  if (started.has_value() && started->number >= 3) {
    FUZZ_CHECK(RecordOnDisk(started->number).stop_time !=
               std::string(shared::kLogStopWidth, ' '));
  }
}

// A launch: the record appended (into a new log when this one is full).
std::optional<shared::StartedRecord> CheckWriteStartRecord() {
  const int64_t before = fuzz_support::FileSize(TheLog().path);
  const int last = LastNamed();
  std::optional<shared::StartedRecord> started;
  const bool ended = Ends([&] {
    started = shared::WriteStartRecord(TheLog().settings, kUser, kApplication);
  });
  const int n = last >= shared::kLastLogRecord ? 3 : last + 1;
  FUZZ_CHECK(!ended);
  if (n < 2) {
    FUZZ_CHECK(started.has_value() && started->number == 0);
    FUZZ_CHECK(fuzz_support::FileSize(TheLog().path) == SizeAfterOpen(before));
    return started;
  }
  if (last < shared::kLastLogRecord) {
    FUZZ_CHECK(fuzz_support::FileSize(TheLog().path) >= before);
  }
  FUZZ_CHECK(started.has_value() && started->number == n);
  FUZZ_CHECK(fuzz_support::FileSize(TheLog().path) >=
             static_cast<int64_t>(n) * shared::kLogRecordSize);
  const shared::LogRecord header = RecordOnDisk(1);
  FUZZ_CHECK(header.user_name ==
             shared::PadRight(kUser, shared::kLogUserWidth));
  FUZZ_CHECK(shared::NumberValue(header.start_time) == n);
  if (n > 1) {
    const shared::LogRecord record = RecordOnDisk(n);
    FUZZ_CHECK(record.user_name ==
               shared::PadRight(kUser, shared::kLogUserWidth));
    FUZZ_CHECK(record.application ==
               shared::PadRight(kApplication, shared::kLogAppWidth));
    FUZZ_CHECK(record.stop_time == std::string(shared::kLogStopWidth, ' '));
  }
  return started;
}

void CheckClearLogUser() {
  const int64_t before = fuzz_support::FileSize(TheLog().path);
  const std::string named = before == 0 ? "" : RecordOnDisk(1).start_time;
  FUZZ_CHECK(!Ends([] { shared::ClearLogUser(TheLog().settings); }));
  FUZZ_CHECK(fuzz_support::FileSize(TheLog().path) >= SizeAfterOpen(before));
  const shared::LogRecord header = RecordOnDisk(1);
  FUZZ_CHECK(header.user_name == kBlankUser);
  if (before >= shared::kLogRecordSize) FUZZ_CHECK(header.start_time == named);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::script::Reset();
  // Archives of full logs go with each input.
  const std::string dir = TheLog().path.substr(0, TheLog().path.rfind('/'));
  for (const shared::LogArchive& a : shared::ListLogArchives(dir)) {
    platform::RemoveFile(a.linux_path, nullptr);
  }
  fuzz_support::WriteWholeFile(TheLog().path, fuzz_support::Bytes(data, size));
  // The order of a shell's run: start, a launch, its end, sign-off.
  CheckCloseLastRecord(std::nullopt);
  const std::optional<shared::StartedRecord> run = CheckWriteStartRecord();
  CheckCloseLastRecord(run);
  CheckClearLogUser();
  CheckWriteStartRecord();
  return 0;
}
