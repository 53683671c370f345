// Fuzz target of the hand-over block received on descriptor 3: a block that
// DecodeHandOver accepts must be exactly what EncodeHandOver writes for it;
// and a block built from pieces of the input must survive the round trip.
#include <cstdint>
#include <optional>
#include <string>

#include "shared/hand_over.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The input cut at each byte 0x1F into at most nine pieces.
shared::HandOver BlockFromPieces(const std::string& bytes) {
  std::string pieces[9];
  size_t p = 0;
  for (char c : bytes) {
    if (c == '\x1f' && p < 8) {
      ++p;
    } else {
      pieces[p] += c;
    }
  }
  shared::HandOver b;
  b.launch_drive = pieces[0];
  b.launch_directory = pieces[1];
  b.launch_command = pieces[2];
  b.system_drive = pieces[3];
  b.system_directory = pieces[4];
  b.user.user_name = pieces[5];
  b.user.password = pieces[6];
  auto number = [](const std::string& s) {
    int16_t v = 0;
    for (size_t i = 0; i < s.size() && i < 2; ++i) {
      v = static_cast<int16_t>((v << 8) | static_cast<uint8_t>(s[i]));
    }
    return v;
  };
  b.user.access_number = number(pieces[7]);
  b.user.pending_access_number = number(pieces[8]);
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes = fuzz_support::Bytes(data, size);
  const std::optional<shared::HandOver> decoded = shared::DecodeHandOver(bytes);
  if (decoded) {
    FUZZ_CHECK(shared::EncodeHandOver(*decoded) == bytes);
  }
  const shared::HandOver built = BlockFromPieces(bytes);
  const std::optional<shared::HandOver> back =
      shared::DecodeHandOver(shared::EncodeHandOver(built));
  FUZZ_CHECK(back.has_value() && *back == built);
  return 0;
}
