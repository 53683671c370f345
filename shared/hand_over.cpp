// The hand-over block in its byte form: a magic line, then each of the nine
// members as "<length>:<bytes>\n". Decoding accepts only that exact form, so
// stray or damaged bytes on descriptor 3 count as a start from DOS.
#include "shared/hand_over.h"

#include <cstring>

#include "platform/platform.h"

namespace shared {
namespace {

constexpr int kMembers = 9;
// A member longer than this is not a hand-over block of these programs.
constexpr size_t kMaxMemberLength = 1 << 20;

void PutMember(std::string& out, const std::string& bytes) {
  out += std::to_string(bytes.size());
  out += ':';
  out += bytes;
  out += '\n';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads one "<length>:<bytes>\n" at pos.
// Choice: the length is plain decimal digits, "0" or without leading zeros,
// as the encoder writes it; nothing else is accepted.
bool TakeMember(const std::string& in, size_t& pos, std::string* out) {
  size_t start = pos;
  size_t length = 0;
  while (pos < in.size() && IsDigit(in[pos])) {
    length = length * 10 + static_cast<size_t>(in[pos] - '0');
    if (length > kMaxMemberLength) return false;
    ++pos;
  }
  const size_t digits = pos - start;
  if (digits == 0 || (digits > 1 && in[start] == '0')) return false;
  if (pos >= in.size() || in[pos] != ':') return false;
  ++pos;
  if (in.size() - pos < length + 1) return false;
  *out = in.substr(pos, length);
  pos += length;
  if (in[pos] != '\n') return false;
  ++pos;
  return true;
}

// A 16-bit number as the encoder writes it: "0", or an optional "-" and
// digits without leading zeros.
// Choice: "+5", "-0", "007" and blanks are refused; only the encoder's own
// form is a block.
bool ParseNumber(const std::string& text, int16_t* value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  const size_t first = i;
  long v = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return false;
    v = v * 10 + (text[i] - '0');
    if (v > 32768) return false;
  }
  const size_t digits = i - first;
  if (digits == 0 || (digits > 1 && text[first] == '0')) return false;
  if (negative && v == 0) return false;
  if (negative) v = -v;
  if (v > 32767) return false;
  *value = static_cast<int16_t>(v);
  return true;
}

}  // namespace

std::string EncodeHandOver(const HandOver& block) {
  std::string out = kHandOverMagic;
  PutMember(out, block.launch_drive);
  PutMember(out, block.launch_directory);
  PutMember(out, block.launch_command);
  PutMember(out, block.system_drive);
  PutMember(out, block.system_directory);
  PutMember(out, block.user.user_name);
  PutMember(out, block.user.password);
  PutMember(out, std::to_string(block.user.access_number));
  PutMember(out, std::to_string(block.user.pending_access_number));
  return out;
}

std::optional<HandOver> DecodeHandOver(const std::string& bytes) {
  const size_t magic_length = std::strlen(kHandOverMagic);
  if (bytes.compare(0, magic_length, kHandOverMagic) != 0) return std::nullopt;
  size_t pos = magic_length;
  std::string members[kMembers];
  for (std::string& m : members) {
    if (!TakeMember(bytes, pos, &m)) return std::nullopt;
  }
  if (pos != bytes.size()) return std::nullopt;
  HandOver block;
  block.launch_drive = members[0];
  block.launch_directory = members[1];
  block.launch_command = members[2];
  block.system_drive = members[3];
  block.system_directory = members[4];
  block.user.user_name = members[5];
  block.user.password = members[6];
  if (!ParseNumber(members[7], &block.user.access_number) ||
      !ParseNumber(members[8], &block.user.pending_access_number)) {
    return std::nullopt;
  }
  return block;
}

// The block on descriptor 3 when it is one; an empty block otherwise.
HandOver TakeHandOver() {
  const std::optional<std::string> bytes = platform::TakeHandOverBytes();
  if (!bytes) return HandOver{};
  return DecodeHandOver(*bytes).value_or(HandOver{});
}

std::string ChainTo(const std::string& program, const HandOver& block) {
  return platform::ChainTo(program, EncodeHandOver(block));
}

}  // namespace shared
