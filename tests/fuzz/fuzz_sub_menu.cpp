// Fuzz target of the sub-menu file TALVEN.SUB: every block of 26 records of
// 128 bytes is read as the shell loads a sub-menu, up to its first blank
// title. The records read must encode back to the bytes they came from, and
// a file written from those blocks must read back the same.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "shared/setup_files.h"
#include "shared/usage_log.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool SameRecord(const shared::SubMenuRecord& a,
                const shared::SubMenuRecord& b) {
  return a.title == b.title && a.password == b.password &&
         a.access == b.access && a.drive == b.drive &&
         a.directory == b.directory && a.command == b.command;
}

// Block m of a sub-menu file as the shell reads it.
std::vector<shared::SubMenuRecord> ReadBlock(const std::string& bytes, int m) {
  const auto record_size = static_cast<size_t>(shared::kSubRecordSize);
  std::vector<shared::SubMenuRecord> out;
  for (int offset = 0; offset < shared::kSubBlockSize; ++offset) {
    const size_t at =
        (static_cast<size_t>(m) * shared::kSubBlockSize + offset) * record_size;
    if (at + record_size > bytes.size()) break;
    const std::string raw = bytes.substr(at, record_size);
    const shared::SubMenuRecord r = shared::DecodeSubMenuRecord(raw);
    if (r.title.empty()) break;
    FUZZ_CHECK(shared::EncodeSubMenuRecord(r) == raw);
    out.push_back(r);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes = fuzz_support::Bytes(data, size);
  const size_t block_bytes =
      static_cast<size_t>(shared::kSubBlockSize) * shared::kSubRecordSize;
  std::map<int, std::vector<shared::SubMenuRecord>> blocks;
  for (int m = 0;
       m <= 255 && static_cast<size_t>(m) * block_bytes < bytes.size(); ++m) {
    std::vector<shared::SubMenuRecord> block = ReadBlock(bytes, m);
    if (!block.empty()) blocks[m] = block;
  }

  // A short record decodes with its missing bytes as zeros.
  const shared::SubMenuRecord partial =
      shared::DecodeSubMenuRecord(bytes.substr(0, shared::kSubRecordSize / 2));
  FUZZ_CHECK(partial.directory.size() == 30 && partial.command.size() == 30);

  std::string encoded;
  std::string error;
  FUZZ_CHECK(shared::EncodeSubMenuFile(blocks, &encoded, &error));
  for (const auto& [m, records] : blocks) {
    const std::vector<shared::SubMenuRecord> back = ReadBlock(encoded, m);
    FUZZ_CHECK(back.size() == records.size());
    for (size_t i = 0; i < back.size(); ++i) {
      FUZZ_CHECK(SameRecord(back[i], records[i]));
    }
  }
  return 0;
}
