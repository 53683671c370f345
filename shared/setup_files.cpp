// The configuration files that the setup program writes and the shell reads:
// TALVEN.MAN (68-byte records, partly scrambled), TALVEN.SUB (128-byte
// records in blocks of 26), TALVEN.USR (lines of name and scrambled
// password) and LOGO.TXT, plus the atomic file writer they all go through.
#include "shared/setup_files.h"

#include <iterator>

#include "platform/platform.h"
#include "shared/limits.h"
#include "shared/trim.h"
#include "shared/usage_log.h"

namespace shared {
namespace {

// TALVEN.MAN record layout.
constexpr int kMainTitleOffset = 0;
constexpr int kMainSubMenuOffset = 32;
constexpr int kMainPasswordOffset = 33;
constexpr int kMainAccessOffset = 53;

// TALVEN.SUB record layout: the text fields at their offsets (the title
// read back without its trailing blanks, the others as stored), and the
// access mask between the password and the drive.
struct SubTextField {
  const char* name;
  int offset;
  int width;
  bool trimmed;
  std::string SubMenuRecord::*member;
};
constexpr SubTextField kSubTextFields[] = {
    {"title", 0, kTitleWidth, true, &SubMenuRecord::title},
    {"password", 32, kPasswordWidth, false, &SubMenuRecord::password},
    {"drive", 67, 1, false, &SubMenuRecord::drive},
    {"directory", 68, kSubDirectoryWidth, false, &SubMenuRecord::directory},
    {"command", 98, kSubCommandWidth, false, &SubMenuRecord::command},
};
constexpr int kSubAccessOffset = 52;
constexpr int kSubFieldsBeforeAccess = 2;

std::string Part(const std::string& bytes, int offset, int width) {
  return bytes.substr(static_cast<size_t>(offset), static_cast<size_t>(width));
}

std::string MaskBytes(const AccessMask& mask) {
  return std::string(mask.begin(), mask.end());
}

AccessMask MaskFrom(const std::string& bytes) {
  AccessMask mask{};
  for (size_t i = 0; i < mask.size() && i < bytes.size(); ++i) {
    mask[i] = static_cast<uint8_t>(bytes[i]);
  }
  return mask;
}

std::string Quoted(const std::string& item) { return "\"" + item + "\""; }

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// One item of a user-file line from pos: quoted, up to the closing quote;
// or unquoted, up to the next comma or the line end.
// Choice: blanks around an unquoted item are trimmed, and anything between
// a closing quote and the next comma or line end is ignored.
std::string TakeItem(const std::string& in, size_t& pos) {
  while (pos < in.size() && in[pos] == ' ') ++pos;
  std::string item;
  if (pos < in.size() && in[pos] == '"') {
    ++pos;
    while (pos < in.size() && in[pos] != '"') item += in[pos++];
    if (pos < in.size()) ++pos;
    while (pos < in.size() && in[pos] != ',' && !IsLineEnd(in[pos])) ++pos;
    return item;
  }
  while (pos < in.size() && in[pos] != ',' && !IsLineEnd(in[pos])) {
    item += in[pos++];
  }
  return TrimRight(item);
}

}  // namespace

bool AccessAllowed(const AccessMask& mask, int access_number) {
  if (access_number < 0 || access_number > kMaxAccessNumber) return false;
  return (mask[static_cast<size_t>(access_number / 8)] >> (access_number % 8)) &
         1;
}

void AllowAccess(AccessMask& mask, int access_number) {
  if (access_number < 0 || access_number > kMaxAccessNumber) return;
  mask[static_cast<size_t>(access_number / 8)] |=
      static_cast<uint8_t>(1u << (access_number % 8));
}

// Title plain, sub-menu byte and password scrambled in that order, the
// password field filled up with plain blanks, the mask plain.
std::string EncodeMainMenuRecord(KeyStream& ks, const MainMenuRecord& r) {
  std::string out = PadRight(r.title, kTitleWidth);
  out += Descramble(ks, std::string(1, static_cast<char>(r.sub_menu)));
  out += PadRight(Descramble(ks, r.password.substr(0, kPasswordWidth)),
                  kPasswordWidth);
  out += MaskBytes(r.access);
  return out;
}

// The reader's side: a blank title ends the menu and is not descrambled;
// otherwise the sub-menu byte, then the password field with its trailing
// blanks removed, are descrambled.
MainMenuRecord DecodeMainMenuRecord(KeyStream& ks, const std::string& bytes) {
  std::string b = bytes.substr(0, kMainRecordSize);
  b.resize(kMainRecordSize, '\0');
  MainMenuRecord r;
  r.title = TrimRight(Part(b, kMainTitleOffset, kTitleWidth));
  if (r.title.empty()) return r;
  r.sub_menu =
      static_cast<uint8_t>(Descramble(ks, Part(b, kMainSubMenuOffset, 1))[0]);
  r.password =
      Descramble(ks, TrimRight(Part(b, kMainPasswordOffset, kPasswordWidth)));
  r.access = MaskFrom(Part(b, kMainAccessOffset, kAccessMaskSize));
  return r;
}

// True when the password, scrambled from this key position, would end in a
// blank: the reader removes that blank before descrambling and gets the
// password back one character short.
bool ScrambledEndsInBlank(KeyStream ks, const std::string& password) {
  const std::string scrambled = Descramble(ks, password);
  return !scrambled.empty() && scrambled.back() == ' ';
}

// The whole main menu file from key position 1.
// Choice: a record the reader would take back differently is refused with
// the reason rather than written: a blank title (it ends the menu), a title
// or password too long for its field, or a password whose scrambled form
// ends in a blank.
bool EncodeMainMenuFile(const std::vector<MainMenuRecord>& records,
                        std::string* bytes, std::string* error) {
  KeyStream ks;
  std::string out;
  for (size_t i = 0; i < records.size(); ++i) {
    const MainMenuRecord& r = records[i];
    const std::string which = "main menu entry " + std::to_string(i + 1);
    if (TrimRight(r.title).empty()) {
      *error = which + " has a blank title, which would end the menu";
      return false;
    }
    if (r.title.size() > kTitleWidth) {
      *error = which + " \"" + r.title + "\": title longer than 32 characters";
      return false;
    }
    if (r.password.size() > kPasswordWidth) {
      *error =
          which + " \"" + r.title + "\": password longer than 20 characters";
      return false;
    }
    KeyStream at_password = ks;
    SkipKeyPositions(at_password, 1);
    if (ScrambledEndsInBlank(at_password, r.password)) {
      *error = which + " \"" + r.title +
               "\": this password cannot be stored at this place in the "
               "file (its scrambled form ends in a blank)";
      return false;
    }
    out += EncodeMainMenuRecord(ks, r);
  }
  *bytes = out;
  return true;
}

std::string EncodeSubMenuRecord(const SubMenuRecord& r) {
  std::string out;
  for (int i = 0; i < static_cast<int>(std::size(kSubTextFields)); ++i) {
    if (i == kSubFieldsBeforeAccess) out += MaskBytes(r.access);
    const SubTextField& f = kSubTextFields[i];
    out += PadRight(r.*f.member, static_cast<size_t>(f.width));
  }
  return out;
}

SubMenuRecord DecodeSubMenuRecord(const std::string& bytes) {
  std::string b = bytes.substr(0, kSubRecordSize);
  b.resize(kSubRecordSize, '\0');
  SubMenuRecord r;
  for (const SubTextField& f : kSubTextFields) {
    const std::string part = Part(b, f.offset, f.width);
    r.*f.member = f.trimmed ? TrimRight(part) : part;
  }
  r.access = MaskFrom(Part(b, kSubAccessOffset, kAccessMaskSize));
  return r;
}

namespace {

// Why the reader would not take the record back as written; empty when it
// would.
std::string SubMenuRecordProblem(const SubMenuRecord& r) {
  if (TrimRight(r.title).empty()) {
    return "a blank title, which would end the sub-menu";
  }
  for (const SubTextField& f : kSubTextFields) {
    if ((r.*f.member).size() <= static_cast<size_t>(f.width)) continue;
    if (f.width == 1) {
      return std::string("a ") + f.name + " of more than one character";
    }
    return std::string("a ") + f.name + " longer than " +
           std::to_string(f.width) + " characters";
  }
  return "";
}

}  // namespace

// The sub-menu file: block m from record 26m+1, each block ended by a
// record of blanks unless it holds all 26 records; records between blocks
// are blank.
bool EncodeSubMenuFile(const std::map<int, std::vector<SubMenuRecord>>& blocks,
                       std::string* bytes, std::string* error) {
  const std::string blank(kSubRecordSize, ' ');
  std::string out;
  for (const auto& [number, records] : blocks) {
    const std::string which = "sub-menu " + std::to_string(number);
    if (number < 0 || number > kMaxSubMenuNumber) {
      *error = which + ": sub-menu numbers run from 0 to 255";
      return false;
    }
    if (records.size() > static_cast<size_t>(kSubBlockSize)) {
      *error = which + " has more than 26 entries";
      return false;
    }
    for (const SubMenuRecord& r : records) {
      const std::string problem = SubMenuRecordProblem(r);
      if (!problem.empty()) {
        *error = which + " entry \"" + r.title + "\" has " + problem;
        return false;
      }
    }
    out.resize(static_cast<size_t>(number) * kSubBlockSize * kSubRecordSize,
               ' ');
    for (const SubMenuRecord& r : records) out += EncodeSubMenuRecord(r);
    if (records.size() < static_cast<size_t>(kSubBlockSize)) out += blank;
  }
  *bytes = out;
  return true;
}

// "NAME","<255 - access><scrambled password>" and CR LF.
std::string EncodeUserLine(KeyStream& ks, const UserRecord& u) {
  const std::string field =
      std::string(1, static_cast<char>(255 - u.access_number)) +
      Descramble(ks, u.password);
  return Quoted(u.name) + "," + Quoted(field) + "\r\n";
}

// Choice: a user-file line must hold a name and, after a comma, a password
// field of at least one character; other lines (blank lines, a name alone,
// a DOS end-of-file mark) are not entries. Items after the second on a line
// are ignored.
std::vector<UserLine> ParseUserFile(const std::string& bytes) {
  std::vector<UserLine> lines;
  size_t pos = 0;
  while (pos < bytes.size()) {
    UserLine line;
    line.name = TakeItem(bytes, pos);
    bool has_field = false;
    if (pos < bytes.size() && bytes[pos] == ',') {
      ++pos;
      line.password_field = TakeItem(bytes, pos);
      has_field = true;
    }
    while (pos < bytes.size() && !IsLineEnd(bytes[pos])) ++pos;
    if (pos < bytes.size() && bytes[pos] == '\r') ++pos;
    if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
    if (has_field && !line.password_field.empty()) lines.push_back(line);
  }
  return lines;
}

// The first entry of that exact name; the key position starts at 1 and runs
// through the scrambled characters of every entry passed over.
std::optional<UserRecord> FindUser(KeyStream& ks, const std::string& bytes,
                                   const std::string& name) {
  ResetKeyPosition(ks);
  for (const UserLine& line : ParseUserFile(bytes)) {
    const std::string scrambled = line.password_field.substr(1);
    if (line.name == name) {
      UserRecord u;
      u.name = line.name;
      u.access_number = 255 - static_cast<uint8_t>(line.password_field[0]);
      u.password = Descramble(ks, scrambled);
      return u;
    }
    SkipKeyPositions(ks, static_cast<int>(scrambled.size()));
  }
  return std::nullopt;
}

// The user file from key position 1.
// Choice: entries the reader would misread are refused with the reason: an
// empty name, a name holding a double quote or a line end, an access number
// outside 0-255, or a password field that would hold a double quote (the
// quote would end the item early).
bool EncodeUserFile(const std::vector<UserRecord>& users, std::string* bytes,
                    std::string* error) {
  KeyStream ks;
  std::string out;
  for (const UserRecord& u : users) {
    if (u.name.empty()) {
      *error = "a user has an empty name";
      return false;
    }
    if (u.name.find_first_of("\"\r\n") != std::string::npos) {
      *error = "user \"" + u.name +
               "\": a name may not hold a double quote or a line end";
      return false;
    }
    if (u.access_number < 0 || u.access_number > kMaxUserAccessNumber) {
      *error = "user \"" + u.name + "\": access number " +
               std::to_string(u.access_number) + " is outside 0 to 255";
      return false;
    }
    KeyStream probe = ks;
    const std::string field =
        std::string(1, static_cast<char>(255 - u.access_number)) +
        Descramble(probe, u.password);
    if (field.find('"') != std::string::npos) {
      *error = "user \"" + u.name +
               "\": this access number or password cannot be stored (its "
               "stored form would hold a double quote)";
      return false;
    }
    out += EncodeUserLine(ks, u);
  }
  *bytes = out;
  return true;
}

// Up to 15 lines, each padded or cut to 72 characters and ended by CR LF.
std::string EncodeLogo(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size() && i < static_cast<size_t>(kLogoBlocks);
       ++i) {
    out += PadRight(lines[i], kLogoLineWidth) + "\r\n";
  }
  return out;
}

// The platform's writer, with the path in the message.
bool WriteFileAtomic(const std::string& path, const std::string& bytes,
                     std::string* error) {
  std::string why;
  if (platform::WriteWholeFile(path, bytes, platform::WriteOptions{}, &why)) {
    return true;
  }
  if (error != nullptr) *error = "cannot write " + path + ": " + why;
  return false;
}

}  // namespace shared
