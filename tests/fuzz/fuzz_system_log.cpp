// Fuzz target of what comes back from the system log: the input is read as
// journalctl's JSON lines, as one line of key=value fields and as a
// TALVEN.SYS file and as a process title that talven-setup who reads; any
// value written by LogValue must read back unchanged, and what who prints
// of a title holds no control character.
#include <cstdint>
#include <map>
#include <string>

#include "setup/usage_csv.h"
#include "setup/who.h"
#include "shared/shell_title.h"
#include "shared/usage_syslog.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes = fuzz_support::Bytes(data, size);
  int unread = 0;
  const std::string csv = setup::JournalUsageCsv(bytes, &unread);
  FUZZ_CHECK(csv.rfind("installation,", 0) == 0);
  FUZZ_CHECK(unread >= 0);

  std::map<std::string, std::string> fields;
  shared::ParseLogLine(bytes, &fields);

  shared::SystemLogSetting setting;
  std::string why;
  if (shared::DecodeSystemLogSetting(bytes, &setting, &why)) {
    shared::SystemLogSetting again;
    FUZZ_CHECK(shared::DecodeSystemLogSetting(
        shared::EncodeSystemLogSetting(setting), &again, &why));
    FUZZ_CHECK(again.enabled == setting.enabled &&
               again.facility == setting.facility &&
               again.sign_off_after == setting.sign_off_after);
  }

  shared::ShellActivity activity;
  if (shared::ParseShellTitle(bytes, &activity)) {
    shared::ShellActivity again;
    FUZZ_CHECK(shared::ParseShellTitle(shared::ShellTitle(activity), &again));
    setup::ShellSeat seat;
    seat.user = activity.user;
    seat.doing = activity.doing;
    seat.application = activity.application;
    seat.since = activity.since;
    seat.directory = activity.system_directory;
    for (const std::string& out :
         {setup::WhoTable({seat}, true), setup::WhoJson({seat})}) {
      for (char c : out) {
        const auto b = static_cast<uint8_t>(c);
        FUZZ_CHECK(b >= 0x20 || c == '\n');
        FUZZ_CHECK(b != 0x7F);
      }
    }
  }

  const std::string written = "v=" + shared::LogValue(bytes) + " end=1";
  FUZZ_CHECK(written.find_first_of(std::string("\0\n\r", 3)) ==
             std::string::npos);
  FUZZ_CHECK(shared::ParseLogLine(written, &fields));
  FUZZ_CHECK(fields["v"] == bytes && fields["end"] == "1");
  return 0;
}
