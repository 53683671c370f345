// Fuzz target of the user file TALVEN.USR: the input is split into lines by
// ParseUserFile and every name in it is looked up with FindUser, plus one
// name cut from the input itself. Users found must write out and read back
// the same.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "shared/setup_files.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool SameUser(const shared::UserRecord& a, const shared::UserRecord& b) {
  return a.name == b.name && a.access_number == b.access_number &&
         a.password == b.password;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes = fuzz_support::Bytes(data, size);
  const std::vector<shared::UserLine> lines = shared::ParseUserFile(bytes);

  std::vector<shared::UserRecord> users;
  std::set<std::string> seen;
  shared::KeyStream ks;
  for (const shared::UserLine& line : lines) {
    FUZZ_CHECK(!line.password_field.empty());
    const std::optional<shared::UserRecord> u =
        shared::FindUser(ks, bytes, line.name);
    FUZZ_CHECK(u.has_value());
    FUZZ_CHECK(u->name == line.name);
    FUZZ_CHECK(u->access_number >= 0 && u->access_number <= 255);
    // A name given again later is found at its first line.
    if (!seen.insert(line.name).second) continue;
    FUZZ_CHECK(u->access_number ==
               255 - static_cast<uint8_t>(line.password_field[0]));
    FUZZ_CHECK(u->password.size() + 1 == line.password_field.size());
    users.push_back(*u);
  }

  // A name taken from the first bytes of the input, up to a line end.
  const std::string name =
      bytes.substr(0, std::min(bytes.find_first_of("\r\n,"), size_t{20}));
  const std::optional<shared::UserRecord> by_prefix =
      shared::FindUser(ks, bytes, name);
  FUZZ_CHECK(by_prefix.has_value() == (seen.count(name) != 0));

  // The users that can be stored at all: a name without quote or line end.
  std::vector<shared::UserRecord> storable;
  for (const shared::UserRecord& u : users) {
    if (!u.name.empty() &&
        u.name.find_first_of("\"\r\n") == std::string::npos) {
      storable.push_back(u);
    }
  }
  std::string encoded;
  std::string error;
  if (!shared::EncodeUserFile(storable, &encoded, &error)) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  const std::vector<shared::UserLine> back = shared::ParseUserFile(encoded);
  FUZZ_CHECK(back.size() == storable.size());
  for (const shared::UserRecord& u : storable) {
    const std::optional<shared::UserRecord> found =
        shared::FindUser(ks, encoded, u.name);
    FUZZ_CHECK(found.has_value() && SameUser(*found, u));
  }
  return 0;
}
