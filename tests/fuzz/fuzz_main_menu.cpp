// Fuzz target of the main menu file TALVEN.MAN: whole 68-byte records are
// decoded in order with one key stream from position 1, as the shell loads
// them, up to the first blank title. The entries read must encode back to
// exactly the bytes they came from.
#include <cstdint>
#include <string>
#include <vector>

#include "shared/setup_files.h"
#include "shared/trim.h"
#include "shared/usage_log.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes = fuzz_support::Bytes(data, size);
  const auto record_size = static_cast<size_t>(shared::kMainRecordSize);

  shared::KeyStream ks;
  std::vector<shared::MainMenuRecord> records;
  size_t used = 0;
  // A short record at the end counts as past the end, as in the shell.
  for (size_t at = 0; at + record_size <= bytes.size(); at += record_size) {
    const std::string raw = bytes.substr(at, record_size);
    if (shared::TrimRight(raw.substr(0, 32)).empty()) break;
    const shared::MainMenuRecord r = shared::DecodeMainMenuRecord(ks, raw);
    FUZZ_CHECK(!r.title.empty() && r.title.size() <= 32);
    FUZZ_CHECK(r.password.size() <= 20);
    FUZZ_CHECK(ks.position >= 1 && ks.position <= 14);
    records.push_back(r);
    used = at + record_size;
  }

  // A short or missing tail decodes too (missing bytes read as zeros).
  shared::KeyStream tail_ks = ks;
  const shared::MainMenuRecord tail =
      shared::DecodeMainMenuRecord(tail_ks, bytes.substr(used));
  (void)tail;

  std::string encoded;
  std::string error;
  FUZZ_CHECK(shared::EncodeMainMenuFile(records, &encoded, &error));
  FUZZ_CHECK(encoded == bytes.substr(0, used));

  // Access bits of every number stay readable.
  for (const shared::MainMenuRecord& r : records) {
    int allowed = 0;
    for (int n = -1; n <= 121; ++n)
      allowed += shared::AccessAllowed(r.access, n);
    FUZZ_CHECK(allowed <= 120);
  }
  return 0;
}
