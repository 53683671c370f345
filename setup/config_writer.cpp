// Writes a Config as the TOML configuration file that builds it again:
// settings by name, the menus, the users, the logo and the batch files,
// screen texts shown in their glyphs and passwords hidden unless asked for.
#include <string>

#include "setup/config_toml.h"
#include "setup/text.h"

namespace setup {
namespace {

// The reverse of the reader's kScreen: PC bytes become readable text first and are quoted for TOML
// after that.
std::string Screen(const std::string& bytes) {
  return TomlString(ScreenText(bytes));
}

// The stored bytes as a list of numbers, with a comment that says why.
std::string ByteList(const std::string& bytes, const char* why) {
  std::string out = "[";
  for (size_t i = 0; i < bytes.size(); ++i) {
    out += (i == 0 ? "" : ", ") +
           std::to_string(static_cast<unsigned char>(bytes[i]));
  }
  return out + "]  # " + why;
}

// What the sign-on prompt takes: codes 32 to 90.
bool Typeable(const std::string& bytes) {
  for (char c : bytes) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code > 90) return false;
  }
  return true;
}

// Choice: a system text that is not UTF-8 (a path or command in the PC's
// character set, from an old installation) is written as the list of its
// byte values, so that a build gives the very bytes back.
std::string System(const std::string& bytes) {
  if (IsUtf8(bytes)) return TomlString(bytes);
  return ByteList(bytes, "not UTF-8: the bytes as stored");
}

// A name or password the prompt cannot take is written as its stored bytes,
// which build keeps as they are.
std::string Typed(const std::string& bytes) {
  if (Typeable(bytes)) return Screen(bytes);
  return ByteList(bytes, "cannot be typed at the prompt: the bytes as stored");
}

std::string Password(const std::string& bytes, bool show) {
  if (bytes.empty() || show) return Typed(bytes);
  return TomlString(kHiddenPassword);
}

// "all" for every access number a mask can hold, else the list.
std::string AccessText(const std::vector<int>& access) {
  // Only 0 to 119 in rising order becomes "all". The same 120 numbers in another order are written
  // as a list, and no numbers at all give "[]".
  bool all = access.size() == 120;
  for (size_t i = 0; all && i < access.size(); ++i) {
    all = access[i] == static_cast<int>(i);
  }
  if (all) return "\"all\"";
  std::string out = "[";
  for (size_t i = 0; i < access.size(); ++i) {
    out += (i == 0 ? "" : ", ") + std::to_string(access[i]);
  }
  return out + "]";
}

// Adds value as it stands, so strings must already be quoted, by Screen, System, Password or
// TomlMultiline.
void Key(std::string& out, const std::string& key, const std::string& value) {
  out += key + " = " + value + "\n";
}

// A setting's value as the configuration writes it.
std::string SettingValue(const shared::Settings& s,
                         const shared::SettingField& f, bool show) {
  if (f.kind == shared::SettingKind::kNumber ||
      f.kind == shared::SettingKind::kCode) {
    return std::to_string(shared::SettingNumberOf(s, f));
  }
  const std::string& text = shared::SettingTextOf(s, f);
  switch (f.text) {
    case shared::SettingText::kSystem:
      return System(text);
    case shared::SettingText::kPassword:
      return Password(text, show);
    case shared::SettingText::kScreen:
      break;
  }
  return Screen(text);
}

// [settings] in file order, then [settings.colors]; the system directory
// only when the configuration gave one.
void WriteSettings(std::string& out, const Config& c, bool show) {
  out += "[settings]\n";
  for (int i = 0; i < shared::kSettingFields; ++i) {
    const shared::SettingField& f = shared::kSettingTable[i];
    if (shared::IsColorSetting(f)) continue;
    if (i == shared::kSystemDirectoryField && !c.system_directory_given) {
      continue;
    }
    Key(out, f.key, SettingValue(c.settings, f, show));
  }
  out += "\n[settings.colors]\n";
  for (const shared::SettingField& f : shared::kSettingTable) {
    if (!shared::IsColorSetting(f)) continue;
    Key(out, shared::ColorKey(f), SettingValue(c.settings, f, show));
  }
}

}  // namespace

bool HoldsPasswords(const Config& config) {
  if (SettingsHoldPasswords(config.settings)) return true;
  for (const MainEntry& e : config.main_menu) {
    if (!e.password.empty()) return true;
  }
  for (const auto& [number, entries] : config.sub_menus) {
    for (const SubEntry& e : entries) {
      if (!e.password.empty()) return true;
    }
  }
  for (const User& u : config.users) {
    if (!u.password.empty()) return true;
  }
  return false;
}

std::string WriteConfig(const Config& config, bool show_passwords,
                        const std::vector<std::string>& heading) {
  std::string out;
  for (const std::string& line : heading) out += "# " + line + "\n";
  if (!heading.empty()) out += "\n";
  WriteSettings(out, config, show_passwords);
  out += "\n[system_log]\n";
  Key(out, "enabled", config.system_log.enabled ? "true" : "false");
  Key(out, "facility",
      TomlString(shared::FacilityName(config.system_log.facility)));
  out += "\n[shell]\n";
  Key(out, "sign_off_after",
      TomlString(shared::SignOffText(config.system_log.sign_off_after)));

  for (const MainEntry& e : config.main_menu) {
    out += "\n[[main_menu]]\n";
    Key(out, "title", Screen(e.title));
    Key(out, "sub_menu", std::to_string(e.sub_menu));
    if (!e.password.empty()) {
      Key(out, "password", Password(e.password, show_passwords));
    }
    Key(out, "access", AccessText(e.access));
  }

  for (const auto& [number, entries] : config.sub_menus) {
    out += "\n[[sub_menu]]\n";
    Key(out, "number", std::to_string(number));
    for (const SubEntry& e : entries) {
      out += "\n[[sub_menu.entry]]\n";
      Key(out, "title", Screen(e.title));
      if (!e.password.empty()) {
        Key(out, "password", Password(e.password, show_passwords));
      }
      Key(out, "access", AccessText(e.access));
      if (!e.drive.empty()) Key(out, "drive", Screen(e.drive));
      Key(out, "directory", System(e.directory));
      Key(out, "command", System(e.command));
    }
  }

  for (const User& u : config.users) {
    out += "\n[[user]]\n";
    Key(out, "name", Typed(u.name));
    Key(out, "password", Password(u.password, show_passwords));
    Key(out, "access_number", std::to_string(u.access_number));
  }

  if (config.has_logo) {
    std::string text;
    for (const std::string& line : config.logo) text += ScreenText(line) + "\n";
    out += "\n[logo]\n";
    Key(out, "text", TomlMultiline(text));
  }

  for (const BatchFile& b : config.batch_files) {
    out += "\n[[batch_file]]\n";
    Key(out, "name", System(b.name));
    Key(out, "text", TomlMultiline(b.text));
  }
  return out;
}

}  // namespace setup
