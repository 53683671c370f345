// The settings file TALVEN.SET: the key-stream scrambler, the 25 fields at
// their offsets, and the tones made from the settings. The key position is
// the caller's KeyStream; nothing here keeps state of its own.
#include "shared/settings.h"

#include <cstring>

#include "platform/platform.h"
#include "shared/limits.h"
#include "shared/trim.h"

namespace shared {
namespace {

enum class Kind { kText, kRaw, kNumber, kCode };

struct FieldSpec {
  int offset;
  int width;
  Kind kind;
};

// The fields in file order; DecodeSettings and EncodeSettings walk it in
// step with the member list below.
constexpr FieldSpec kFields[kSettingFields] = {
    {0, kSystemTitleWidth, Kind::kText},  // system title
    {50, 1, Kind::kRaw},                  // system drive
    {kSystemDirectoryOffset, kSystemDirectoryWidth,
     Kind::kText},                               // system directory
    {101, kSettingsPasswordWidth, Kind::kText},  // setup password
    {121, kSettingsPasswordWidth, Kind::kText},  // DOS password
    {141, kDosExitCommandWidth, Kind::kText},    // DOS exit command
    {191, 1, Kind::kNumber},                     // sign-on security switch
    {192, 1, Kind::kNumber},                     // logging switch
    {193, 1, Kind::kNumber},                     // mouse switch
    {194, 1, Kind::kCode},                       // title colour
    {195, 1, Kind::kCode},                       // text colour
    {196, 1, Kind::kCode},                       // frame colour
    {197, 1, Kind::kCode},                       // bar background
    {198, 1, Kind::kCode},                       // bar foreground
    {199, 1, Kind::kCode},                       // background colour
    {200, 1, Kind::kCode},                       // border colour
    {201, kBlankDelayWidth, Kind::kRaw},         // screen-blank delay
    {206, 4, Kind::kNumber},                     // password attempts
    {210, 1, Kind::kNumber},                     // auto-run switch
    {211, 1, Kind::kNumber},                     // letter-select switch
    {212, 1, Kind::kNumber},                     // key-click switch
    {213, 4, Kind::kNumber},                     // key-click frequency
    {217, 1, Kind::kNumber},                     // error-tone switch
    {218, 4, Kind::kNumber},                     // error-tone frequency
    {222, kReservedWidth, Kind::kRaw},           // reserved
};

// Pointers to the members of one Settings, in file order; exactly one of
// text, number or code is set for each field.
struct MemberRef {
  std::string* text = nullptr;
  int16_t* number = nullptr;
  int* code = nullptr;
};

void Members(Settings& s, MemberRef out[kSettingFields]) {
  out[0].text = &s.system_title;
  out[1].text = &s.system_drive;
  out[2].text = &s.system_directory;
  out[3].text = &s.setup_password;
  out[4].text = &s.dos_password;
  out[5].text = &s.dos_exit_command;
  out[6].number = &s.sign_on_security;
  out[7].number = &s.logging;
  out[8].number = &s.mouse;
  out[9].code = &s.colors.title;
  out[10].code = &s.colors.text;
  out[11].code = &s.colors.frame;
  out[12].code = &s.colors.bar_bg;
  out[13].code = &s.colors.bar_fg;
  out[14].code = &s.colors.background;
  out[15].code = &s.colors.border;
  out[16].text = &s.screen_blank_delay;
  out[17].number = &s.password_attempts;
  out[18].number = &s.auto_run;
  out[19].number = &s.letter_select;
  out[20].number = &s.key_click;
  out[21].number = &s.key_click_frequency;
  out[22].number = &s.error_tone;
  out[23].number = &s.error_tone_frequency;
  out[24].text = &s.reserved;
}

constexpr int kKeyLength = static_cast<int>(sizeof(kScramblerKey) - 1);

// A clock tick of the PC timer, 1/18.2 second, in milliseconds.
constexpr double kTickMs = 1000.0 / 18.2;
constexpr int kKeyClickMs = static_cast<int>(kTickMs * 0.1 + 0.5);  // 5
constexpr int kErrorToneMs = static_cast<int>(kTickMs + 0.5);       // 55

void Advance(KeyStream& ks) {
  ++ks.position;
  if (ks.position >= kKeyLength) ks.position = 1;
}

}  // namespace

// Each character becomes 255 - (key letter XOR character); the key letter is
// the one at the running position, 1..14.
std::string Descramble(KeyStream& ks, const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    const auto k = static_cast<uint8_t>(kScramblerKey[ks.position - 1]);
    c = static_cast<char>(255 - (k ^ static_cast<uint8_t>(c)));
    Advance(ks);
  }
  return out;
}

void ResetKeyPosition(KeyStream& ks) { ks.position = 1; }

// Moves the key position on as Descramble would for n characters.
void SkipKeyPositions(KeyStream& ks, int n) {
  if (n <= 0) return;
  const int cycle = kKeyLength - 1;
  if (cycle <= 0) return;
  ks.position = (ks.position - 1 + n % cycle) % cycle + 1;
}

// Decodes the 229 characters from the current key position; bytes missing
// at the end count as zero bytes.
Settings DecodeSettings(KeyStream& ks, const std::string& bytes) {
  std::string raw = bytes.substr(0, kSettingsSize);
  raw.resize(kSettingsSize, '\0');
  Settings s;
  MemberRef refs[kSettingFields];
  Members(s, refs);
  for (int i = 0; i < kSettingFields; ++i) {
    const FieldSpec& f = kFields[i];
    const std::string plain =
        Descramble(ks, raw.substr(static_cast<size_t>(f.offset),
                                  static_cast<size_t>(f.width)));
    switch (f.kind) {
      case Kind::kText:
        *refs[i].text = TrimRight(plain);
        break;
      case Kind::kRaw:
        *refs[i].text = plain;
        break;
      case Kind::kNumber:
        *refs[i].number = NumberValue(plain);
        break;
      case Kind::kCode:
        *refs[i].code = static_cast<uint8_t>(plain[0]);
        break;
    }
  }
  if (s.system_directory.empty()) s.system_directory = ".";
  return s;
}

// Lays the fields out plain, texts padded or cut, numbers as left-justified
// decimal text, then scrambles the whole stream from key position 1.
std::string EncodeSettings(const Settings& settings) {
  Settings s = settings;
  MemberRef refs[kSettingFields];
  Members(s, refs);
  std::string plain;
  for (int i = 0; i < kSettingFields; ++i) {
    const auto width = static_cast<size_t>(kFields[i].width);
    switch (kFields[i].kind) {
      case Kind::kText:
      case Kind::kRaw:
        plain += PadRight(*refs[i].text, width);
        break;
      case Kind::kNumber:
        plain += PadRight(std::to_string(*refs[i].number), width);
        break;
      case Kind::kCode:
        plain += static_cast<char>(static_cast<uint8_t>(*refs[i].code));
        break;
    }
  }
  KeyStream ks;
  return Descramble(ks, plain);
}

// Every setting that EncodeSettings could not store as it is, in file order.
std::vector<SettingProblem> SettingsProblems(const Settings& s) {
  Settings copy = s;
  MemberRef refs[kSettingFields];
  Members(copy, refs);
  static const char* const kNames[kSettingFields] = {"system title",
                                                     "system drive",
                                                     "system directory",
                                                     "setup password",
                                                     "DOS password",
                                                     "DOS exit command",
                                                     "sign-on security switch",
                                                     "logging switch",
                                                     "mouse switch",
                                                     "title colour",
                                                     "text colour",
                                                     "frame colour",
                                                     "bar background",
                                                     "bar foreground",
                                                     "background colour",
                                                     "border colour",
                                                     "screen-blank delay",
                                                     "password attempts",
                                                     "auto-run switch",
                                                     "letter-select switch",
                                                     "key-click switch",
                                                     "key-click frequency",
                                                     "error-tone switch",
                                                     "error-tone frequency",
                                                     "reserved"};
  std::vector<SettingProblem> problems;
  for (int i = 0; i < kSettingFields; ++i) {
    const auto width = static_cast<size_t>(kFields[i].width);
    auto add = [&](const std::string& text) {
      problems.push_back({i, kNames[i], text});
    };
    switch (kFields[i].kind) {
      case Kind::kText:
      case Kind::kRaw:
        if (i == kSystemDriveField) {
          if (refs[i].text->size() != 1) add("is not one character");
        } else if (refs[i].text->size() > width) {
          add("is " + std::to_string(refs[i].text->size()) +
              " characters long; the file has room for " +
              std::to_string(width));
        }
        break;
      case Kind::kNumber:
        if (std::to_string(*refs[i].number).size() > width) {
          add(std::to_string(*refs[i].number) + " does not fit in " +
              std::to_string(width) + (width == 1 ? " digit" : " digits"));
        }
        break;
      case Kind::kCode:
        if (*refs[i].code < 0 || *refs[i].code > 255) {
          add(std::to_string(*refs[i].code) +
              " is not a colour code from 0 to 255");
        }
        break;
    }
  }
  return problems;
}

std::string CheckSettings(const Settings& s) {
  const std::vector<SettingProblem> problems = SettingsProblems(s);
  if (problems.empty()) return "";
  return problems.front().name + " " + problems.front().text;
}

// Choice: a value beyond the 16-bit range is held at the nearest end of it;
// no field of the file is wide enough to reach it.
int16_t NumberValue(const std::string& text) {
  std::string t;
  for (char c : text) {
    if (c != ' ') t += c;
  }
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    negative = t[i] == '-';
    ++i;
  }
  long value = 0;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
    value = value * 10 + (t[i] - '0');
    if (value > 100000) value = 100000;
  }
  if (negative) value = -value;
  if (value > 32767) value = 32767;
  if (value < -32768) value = -32768;
  return static_cast<int16_t>(value);
}

// Minutes from the first two characters, seconds from the last two; the
// character between them is not read.
int BlankDelaySeconds(const std::string& raw) {
  const std::string seconds =
      raw.size() >= 2 ? raw.substr(raw.size() - 2) : raw;
  return NumberValue(raw.substr(0, 2)) * 60 + NumberValue(seconds);
}

// Reads TALVEN.SET from the current directory, found without regard to case.
bool ReadSettings(KeyStream& ks, HandOver& block, Settings* settings,
                  std::string* error) {
  const std::string path = platform::LinuxPath("TALVEN.SET");
  std::string why;
  auto file = platform::File::Open(path, platform::File::Mode::kRead, &why);
  if (!file) {
    if (error != nullptr) *error = "cannot open TALVEN.SET: " + why;
    return false;
  }
  std::string bytes(kSettingsSize, '\0');
  const long got = file->ReadAt(0, bytes.data(), bytes.size());
  file->Close();
  if (got < 0) {
    if (error != nullptr) *error = "cannot read TALVEN.SET";
    return false;
  }
  if (got < kSettingsSize) {
    if (error != nullptr) {
      *error = "TALVEN.SET is too short: " + std::to_string(got) + " bytes, " +
               std::to_string(kSettingsSize) + " needed";
    }
    return false;
  }
  ResetKeyPosition(ks);
  *settings = DecodeSettings(ks, bytes);
  block.system_drive = settings->system_drive;
  block.system_directory = settings->system_directory;
  return true;
}

std::string SystemFile(const Settings& s, const std::string& name) {
  return s.system_drive + ":\\" + s.system_directory + "\\" + name;
}

// A tone of the key-click frequency for a tenth of a clock tick.
void KeyClick(const Settings& s) {
  if (s.key_click == 1)
    platform::Tone(s.key_click_frequency, kKeyClickMs, false);
}

// A tone of the error-tone frequency for one clock tick.
void ErrorTone(const Settings& s) {
  if (s.error_tone == 1) {
    platform::Tone(s.error_tone_frequency, kErrorToneMs, true);
  }
}

}  // namespace shared
