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

constexpr SettingField TextField(const char* name, const char* key, int offset,
                                 int width, SettingKind kind, SettingText text,
                                 std::string Settings::*member,
                                 const char* default_text) {
  return {.name = name,
          .key = key,
          .offset = offset,
          .width = width,
          .kind = kind,
          .text = text,
          .text_member = member,
          .default_text = default_text};
}

constexpr SettingField NumberField(const char* name, const char* key,
                                   int offset, int width,
                                   int16_t Settings::*member,
                                   int default_number) {
  return {.name = name,
          .key = key,
          .offset = offset,
          .width = width,
          .kind = SettingKind::kNumber,
          .number_member = member,
          .default_number = default_number};
}

constexpr SettingField CodeField(const char* name, const char* key, int offset,
                                 int Colors::*member, int default_number) {
  return {.name = name,
          .key = key,
          .offset = offset,
          .width = 1,
          .kind = SettingKind::kCode,
          .code_member = member,
          .default_number = default_number};
}

constexpr char kColorPrefix[] = "colors.";

}  // namespace

// The fields in file order, each with the value a configuration that leaves
// it out gets.
constexpr SettingField kSettingTable[kSettingFields] = {
    TextField("system title", "system_title", 0, kSystemTitleWidth,
              SettingKind::kText, SettingText::kScreen, &Settings::system_title,
              ""),
    TextField("system drive", "system_drive", 50, 1, SettingKind::kRaw,
              SettingText::kScreen, &Settings::system_drive, "C"),
    TextField("system directory", "system_directory", kSystemDirectoryOffset,
              kSystemDirectoryWidth, SettingKind::kText, SettingText::kSystem,
              &Settings::system_directory, ""),
    TextField("setup password", "setup_password", 101, kSettingsPasswordWidth,
              SettingKind::kText, SettingText::kPassword,
              &Settings::setup_password, ""),
    TextField("DOS password", "dos_password", 121, kSettingsPasswordWidth,
              SettingKind::kText, SettingText::kPassword,
              &Settings::dos_password, ""),
    TextField("DOS exit command", "dos_exit_command", 141, kDosExitCommandWidth,
              SettingKind::kText, SettingText::kSystem,
              &Settings::dos_exit_command, ""),
    NumberField("sign-on security switch", "sign_on_security", 191, 1,
                &Settings::sign_on_security, 1),
    NumberField("logging switch", "logging", 192, 1, &Settings::logging, 1),
    NumberField("mouse switch", "mouse", 193, 1, &Settings::mouse, 1),
    CodeField("title colour", "colors.title", 194, &Colors::title, 14),
    CodeField("text colour", "colors.text", 195, &Colors::text, 7),
    CodeField("frame colour", "colors.frame", 196, &Colors::frame, 11),
    CodeField("bar background", "colors.bar_background", 197, &Colors::bar_bg,
              3),
    CodeField("bar foreground", "colors.bar_foreground", 198, &Colors::bar_fg,
              15),
    CodeField("background colour", "colors.background", 199,
              &Colors::background, 1),
    CodeField("border colour", "colors.border", 200, &Colors::border, 0),
    TextField("screen-blank delay", "screen_blank_delay", 201, kBlankDelayWidth,
              SettingKind::kRaw, SettingText::kScreen,
              &Settings::screen_blank_delay, "00:00"),
    NumberField("password attempts", "password_attempts", 206, 4,
                &Settings::password_attempts, 3),
    NumberField("auto-run switch", "auto_run", 210, 1, &Settings::auto_run, 0),
    NumberField("letter-select switch", "letter_select", 211, 1,
                &Settings::letter_select, 1),
    NumberField("key-click switch", "key_click", 212, 1, &Settings::key_click,
                0),
    NumberField("key-click frequency", "key_click_frequency", 213, 4,
                &Settings::key_click_frequency, 440),
    NumberField("error-tone switch", "error_tone", 217, 1,
                &Settings::error_tone, 1),
    NumberField("error-tone frequency", "error_tone_frequency", 218, 4,
                &Settings::error_tone_frequency, 220),
    TextField("reserved", "reserved", 222, kReservedWidth, SettingKind::kRaw,
              SettingText::kScreen, &Settings::reserved, "       "),
};

std::string& SettingTextOf(Settings& s, const SettingField& f) {
  return s.*f.text_member;
}

const std::string& SettingTextOf(const Settings& s, const SettingField& f) {
  return s.*f.text_member;
}

int SettingNumberOf(const Settings& s, const SettingField& f) {
  if (f.kind == SettingKind::kCode) return s.colors.*f.code_member;
  return s.*f.number_member;
}

void SetSettingNumber(Settings& s, const SettingField& f, int value) {
  if (f.kind == SettingKind::kCode) {
    s.colors.*f.code_member = value;
  } else {
    s.*f.number_member = static_cast<int16_t>(value);
  }
}

bool IsColorSetting(const SettingField& f) {
  return std::strncmp(f.key, kColorPrefix, sizeof(kColorPrefix) - 1) == 0;
}

std::string ColorKey(const SettingField& f) {
  return f.key + sizeof(kColorPrefix) - 1;
}

namespace {

constexpr int kKeyLength = static_cast<int>(sizeof(kScramblerKey) - 1);

// The PC timer ticks 182 times in 10 seconds; a tone lasts a tenth of a
// tick (5 ms) or one tick (55 ms), rounded to whole milliseconds.
constexpr int kTicksPerTenSeconds = 182;
constexpr int RoundedMs(int ten_second_units) {
  return (ten_second_units + kTicksPerTenSeconds / 2) / kTicksPerTenSeconds;
}
constexpr int kKeyClickMs = RoundedMs(1000);    // 5
constexpr int kErrorToneMs = RoundedMs(10000);  // 55
static_assert(kKeyClickMs == 5 && kErrorToneMs == 55);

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
  for (const SettingField& f : kSettingTable) {
    const std::string plain =
        Descramble(ks, raw.substr(static_cast<size_t>(f.offset),
                                  static_cast<size_t>(f.width)));
    switch (f.kind) {
      case SettingKind::kText:
        SettingTextOf(s, f) = TrimRight(plain);
        break;
      case SettingKind::kRaw:
        SettingTextOf(s, f) = plain;
        break;
      case SettingKind::kNumber:
        SetSettingNumber(s, f, NumberValue(plain));
        break;
      case SettingKind::kCode:
        SetSettingNumber(s, f, static_cast<uint8_t>(plain[0]));
        break;
    }
  }
  if (s.system_directory.empty()) s.system_directory = ".";
  return s;
}

// Lays the fields out plain, texts padded or cut, numbers as left-justified
// decimal text, then scrambles the whole stream from key position 1.
std::string EncodeSettings(const Settings& s) {
  std::string plain;
  for (const SettingField& f : kSettingTable) {
    const auto width = static_cast<size_t>(f.width);
    switch (f.kind) {
      case SettingKind::kText:
      case SettingKind::kRaw:
        plain += PadRight(SettingTextOf(s, f), width);
        break;
      case SettingKind::kNumber:
        plain += PadRight(std::to_string(SettingNumberOf(s, f)), width);
        break;
      case SettingKind::kCode:
        plain += static_cast<char>(static_cast<uint8_t>(SettingNumberOf(s, f)));
        break;
    }
  }
  KeyStream ks;
  return Descramble(ks, plain);
}

// Every setting that EncodeSettings could not store as it is, in file order.
std::vector<SettingProblem> SettingsProblems(const Settings& s) {
  std::vector<SettingProblem> problems;
  for (int i = 0; i < kSettingFields; ++i) {
    const SettingField& f = kSettingTable[i];
    const auto width = static_cast<size_t>(f.width);
    auto add = [&](const std::string& text) {
      problems.push_back({i, f.name, text});
    };
    switch (f.kind) {
      case SettingKind::kText:
      case SettingKind::kRaw: {
        const std::string& text = SettingTextOf(s, f);
        if (i == kSystemDriveField) {
          if (text.size() != 1) add("is not one character");
        } else if (text.size() > width) {
          add("is " + std::to_string(text.size()) +
              " characters long; the file has room for " +
              std::to_string(width));
        }
        break;
      }
      case SettingKind::kNumber: {
        const std::string digits = std::to_string(SettingNumberOf(s, f));
        if (digits.size() > width) {
          add(digits + " does not fit in " + std::to_string(width) +
              (width == 1 ? " digit" : " digits"));
        }
        break;
      }
      case SettingKind::kCode: {
        const int code = SettingNumberOf(s, f);
        if (code < 0 || code > 255) {
          add(std::to_string(code) + " is not a colour code from 0 to 255");
        }
        break;
      }
    }
  }
  return problems;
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
  std::string why, bytes;
  if (!platform::ReadWholeFile(path, kSettingsSize, &bytes, &why)) {
    if (error != nullptr) {
      *error = why.empty() ? "cannot read TALVEN.SET"
                           : "cannot open TALVEN.SET: " + why;
    }
    return false;
  }
  if (bytes.size() < static_cast<size_t>(kSettingsSize)) {
    if (error != nullptr) {
      *error = "TALVEN.SET is too short: " + std::to_string(bytes.size()) +
               " bytes, " + std::to_string(kSettingsSize) + " needed";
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

std::string LinuxSystemDirectory(const Settings& s) {
  const std::string path = platform::LinuxPath(SystemFile(s, ""));
  return path.empty() ? "/" : path;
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
