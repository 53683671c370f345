// Fuzz target of what comes back from the system log: the input is read as
// journalctl's JSON lines, as one line of key=value fields and as a
// TALVEN.SYS file and as a process title that talven-setup who reads; any
// value written by LogValue must read back unchanged, and what who prints
// of a title holds no control character. The journal's lines read in two
// blocks, split anywhere, give the same CSV as read at once.
#include <cstdint>
#include <map>
#include <sstream>
#include <string>

#include "setup/usage_csv.h"
#include "setup/who.h"
#include "shared/shell_title.h"
#include "shared/usage_syslog.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes = fuzz_support::Bytes(data, size);
  setup::JournalCounts counts;
  const std::string csv = setup::JournalUsageCsv(bytes, nullptr, &counts);
  FUZZ_CHECK(csv.rfind("installation,", 0) == 0);
  FUZZ_CHECK(counts.unread >= 0 && counts.untrusted >= 0);
  {
    const size_t split = size == 0 ? 0 : data[0] % (size + 1);
    setup::JournalImport j;
    std::ostringstream out;
    setup::CsvWriter w{out, {}};
    setup::StartJournalImport(j, w);
    setup::FeedJournal(j, bytes.data(), split, w);
    setup::FeedJournal(j, bytes.data() + split, size - split, w);
    setup::EndJournalImport(j, w);
    FUZZ_CHECK(out.str() == csv);
    FUZZ_CHECK(j.counts.unread == counts.unread);
  }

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
