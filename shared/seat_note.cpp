// The seat note: a few lines of text in a file of the account's own,
// naming the stay, the process, the log and the record with its bytes.
#include "shared/seat_note.h"

#include <cstdio>

#include "platform/file_system.h"
#include "platform/platform.h"

namespace shared {
namespace {

constexpr char kMagic[] = "TALVEN-SEAT 1";

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

bool Unhex(const std::string& text, std::string* bytes) {
  if (text.size() % 2 != 0) return false;
  bytes->clear();
  auto value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = value(text[i]), lo = value(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes->push_back(static_cast<char>(hi * 16 + lo));
  }
  return true;
}

bool ParseUnsigned(const std::string& text, uint64_t* out) {
  if (text.empty() || text.size() > 20) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  *out = v;
  return true;
}

}  // namespace

std::string EncodeSeatNote(const SeatNote& note) {
  std::string out = std::string(kMagic) + "\n";
  out += std::string("stay ") +
         (note.kind == StayKind::kDos ? "DOS" : "Setup") + "\n";
  out += "process " + std::to_string(note.process) + "\n";
  out += "session " + std::to_string(note.session) + "\n";
  out += "log " + std::to_string(note.record.log.device) + " " +
         std::to_string(note.record.log.inode) + "\n";
  out += "path " + Hex(note.record.linux_path) + "\n";
  out += "record " + std::to_string(note.record.number) + "\n";
  out += "bytes " + Hex(note.record.bytes) + "\n";
  return out;
}

// Exactly the lines EncodeSeatNote writes, in their order.
bool DecodeSeatNote(const std::string& bytes, SeatNote* note) {
  // Lines as a string stream gives them, without the stream machinery
  // (which would be loaded into every program for this one reader).
  size_t at = 0;
  std::string line;
  auto get_line = [&](std::string* out) {
    if (at >= bytes.size()) return false;
    const size_t end = bytes.find('\n', at);
    const size_t stop = end == std::string::npos ? bytes.size() : end;
    out->assign(bytes, at, stop - at);
    at = end == std::string::npos ? bytes.size() : end + 1;
    return true;
  };
  auto next = [&](const char* key, std::string* value) {
    if (!get_line(&line)) return false;
    const std::string prefix = std::string(key) + " ";
    if (line.compare(0, prefix.size(), prefix) != 0) return false;
    *value = line.substr(prefix.size());
    return true;
  };
  if (!get_line(&line) || line != kMagic) return false;
  SeatNote n;
  std::string v, v2;
  uint64_t number = 0;
  if (!next("stay", &v)) return false;
  if (v == "DOS") {
    n.kind = StayKind::kDos;
  } else if (v == "Setup") {
    n.kind = StayKind::kSetup;
  } else {
    return false;
  }
  if (!next("process", &v) || !ParseUnsigned(v, &number)) return false;
  n.process = static_cast<long>(number);
  if (!next("session", &v) || !ParseUnsigned(v, &number)) return false;
  n.session = static_cast<long>(number);
  if (!next("log", &v)) return false;
  const size_t blank = v.find(' ');
  if (blank == std::string::npos ||
      !ParseUnsigned(v.substr(0, blank), &n.record.log.device) ||
      !ParseUnsigned(v.substr(blank + 1), &n.record.log.inode)) {
    return false;
  }
  if (!next("path", &v) || !Unhex(v, &n.record.linux_path)) return false;
  // Record 0: a stay the log could not take, known to the system log only.
  if (!next("record", &v) || !ParseUnsigned(v, &number) ||
      (number != 0 && number < 3) ||
      number > static_cast<uint64_t>(kLastLogRecord)) {
    return false;
  }
  n.record.number = static_cast<int>(number);
  if (!next("bytes", &v2) || !Unhex(v2, &n.record.bytes) ||
      n.record.bytes.size() != static_cast<size_t>(kLogRecordSize)) {
    return false;
  }
  if (get_line(&line)) return false;
  *note = n;
  return true;
}

std::string SeatNotePath() {
  return SeatNotePathFor(platform::SeatTerminalName());
}

std::string SeatNotePathFor(const std::string& terminal) {
  if (terminal.empty() || terminal[0] == '.' ||
      terminal.find('/') != std::string::npos) {
    return "";
  }
  const std::string dir = platform::SeatDirectory();
  if (dir.empty()) return "";
  return dir + "/seat-" + terminal;
}

bool LeaveSeatNote(StayKind kind, const StartedRecord& record) {
  const std::string path = SeatNotePath();
  if (path.empty()) return false;
  SeatNote note;
  note.kind = kind;
  note.process = platform::ProcessId();
  note.session = platform::SessionId();
  note.record = record;
  platform::WriteOptions options;
  options.mode = 0600;
  return platform::WriteWholeFile(path, EncodeSeatNote(note), options, nullptr);
}

void FinishSetupStay(const Settings& s, const std::string& path) {
  if (path.empty()) return;
  std::string bytes;
  if (!platform::ReadPrivateFile(path, &bytes)) return;
  SeatNote note;
  if (!DecodeSeatNote(bytes, &note) || note.kind != StayKind::kSetup ||
      note.process != platform::ProcessId() ||
      note.record.linux_path != platform::LinuxPath(LogPath(s))) {
    return;
  }
  // A Setup note counts only for this process, which is ending, so the record
  // is closed even when the note cannot be removed.
  static_cast<void>(platform::RemoveFile(path, nullptr));
  CloseLastRecord(s, note.record);
}

std::optional<StartedRecord> TakeSeatRecord(const Settings& s,
                                            const std::string& terminal) {
  const std::string path =
      terminal.empty() ? SeatNotePath() : SeatNotePathFor(terminal);
  if (path.empty()) return std::nullopt;
  std::string bytes;
  if (!platform::ReadPrivateFile(path, &bytes)) return std::nullopt;
  SeatNote note;
  const bool decoded = DecodeSeatNote(bytes, &note);
  const std::string log_path = platform::LinuxPath(LogPath(s));
  if (decoded && note.record.linux_path != log_path) return std::nullopt;
  // A note that cannot be removed is not taken: the next start would take
  // it again and finish the same record a second time.
  if (!platform::RemoveFile(path, nullptr)) return std::nullopt;
  if (!decoded) return std::nullopt;
  if (note.session != platform::SessionId()) return std::nullopt;
  if (note.kind == StayKind::kSetup && note.process != platform::ProcessId()) {
    return std::nullopt;
  }
  return note.record;
}

}  // namespace shared
