// Fuzz target of what comes back from the system log: the input is read as
// journalctl's JSON lines, as one line of key=value fields and as a
// TALVEN.SYS file; any value written by LogValue must read back unchanged.
// The journal's lines read in two blocks, split anywhere, give the same
// CSV as read at once.
#include <cstdint>
#include <map>
#include <sstream>
#include <string>

#include "setup/usage_csv.h"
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
               again.facility == setting.facility);
  }

  const std::string written = "v=" + shared::LogValue(bytes) + " end=1";
  FUZZ_CHECK(written.find_first_of(std::string("\0\n\r", 3)) ==
             std::string::npos);
  FUZZ_CHECK(shared::ParseLogLine(written, &fields));
  FUZZ_CHECK(fields["v"] == bytes && fields["end"] == "1");
  return 0;
}
