// Builds an installation from its description: checks it, encodes every
// configuration file in memory, then writes each one atomically, the
// settings file last so that it only appears once the rest is in place.
#include "setup/install.h"

#include "platform/platform.h"
#include "shared/setup_files.h"

namespace setup {
namespace {

constexpr size_t kInputWidth = 20;
constexpr size_t kLogoWidth = 72;
constexpr int kMaxMenuAccess = 119;

// The shell's input takes blanks, digits, punctuation and capital letters
// (codes 32 to 90) and turns small letters into capitals, so a stored name
// or password outside that set can never be typed.
bool Typeable(const std::string& text) {
  for (char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code > 90) return false;
  }
  return true;
}

std::string CheckTypeable(const std::string& what, const std::string& text) {
  if (text.size() > kInputWidth) {
    return what + " is longer than the 20 characters the prompt takes";
  }
  if (!Typeable(text)) {
    return what + " \"" + text +
           "\" cannot be typed at the prompt, which takes only capitals, "
           "digits, blanks and punctuation (small letters become capitals)";
  }
  return "";
}

std::string CheckAccess(const std::string& what, const std::vector<int>& access) {
  for (int n : access) {
    if (n < 0 || n > kMaxMenuAccess) {
      return what + ": access number " + std::to_string(n) +
             " is outside 0 to 119";
    }
  }
  return "";
}

shared::AccessMask MaskOf(const std::vector<int>& access) {
  shared::AccessMask mask{};
  for (int n : access) shared::AllowAccess(mask, n);
  return mask;
}

// Folds ASCII letters to capitals, for comparing DOS names.
std::string Upper(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string CheckBatchName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of("/\\") != std::string::npos ||
      name.find('\0') != std::string::npos) {
    return "batch file name \"" + name + "\" is not a plain file name";
  }
  static const char* const kOwnFiles[] = {"TALVEN.SET", "TALVEN.MAN",
                                          "TALVEN.SUB", "TALVEN.USR",
                                          "TALVEN.LOG", "TALVEN.PIF",
                                          "LOGO.TXT",   "SETUP.EXE"};
  for (const char* own : kOwnFiles) {
    if (Upper(name) == own) {
      return "batch file name \"" + name + "\" is one of the system's own files";
    }
  }
  return "";
}

// The path of name in dir, in whatever spelling of it already exists.
std::string PathIn(const std::string& dir, const std::string& name) {
  return platform::LinuxPath(dir + "/" + name);
}

}  // namespace

std::string CheckConfig(const Config& config) {
  std::string problem = shared::CheckSettings(config.settings);
  if (!problem.empty()) return problem;
  if ((problem = CheckTypeable("setup password",
                               config.settings.setup_password)) != "" ||
      (problem = CheckTypeable("DOS password", config.settings.dos_password)) !=
          "") {
    return problem;
  }
  for (const MainEntry& e : config.main_menu) {
    const std::string what = "main menu entry \"" + e.title + "\"";
    if (e.sub_menu < 0 || e.sub_menu > 255) {
      return what + ": sub-menu number " + std::to_string(e.sub_menu) +
             " is outside 0 to 255";
    }
    if ((problem = CheckAccess(what, e.access)) != "" ||
        (problem = CheckTypeable(what + ": password", e.password)) != "") {
      return problem;
    }
  }
  for (const auto& [number, entries] : config.sub_menus) {
    for (const SubEntry& e : entries) {
      const std::string what = "sub-menu " + std::to_string(number) +
                               " entry \"" + e.title + "\"";
      if ((problem = CheckAccess(what, e.access)) != "" ||
          (problem = CheckTypeable(what + ": password", e.password)) != "") {
        return problem;
      }
    }
  }
  for (const User& u : config.users) {
    if ((problem = CheckTypeable("user name", u.name)) != "" ||
        (problem = CheckTypeable("password of user \"" + u.name + "\"",
                                 u.password)) != "") {
      return problem;
    }
  }
  if (config.logo.size() > static_cast<size_t>(shared::kLogoBlocks)) {
    return "the logo has more than 15 lines";
  }
  for (size_t i = 0; i < config.logo.size(); ++i) {
    if (config.logo[i].size() > kLogoWidth) {
      return "logo line " + std::to_string(i + 1) +
             " is longer than 72 characters";
    }
  }
  for (const BatchFile& b : config.batch_files) {
    if ((problem = CheckBatchName(b.name)) != "") return problem;
  }
  return "";
}

bool BuildInstallation(const Config& config, const std::string& dir,
                       std::string* error) {
  const std::string problem = CheckConfig(config);
  if (!problem.empty()) {
    *error = problem;
    return false;
  }

  std::vector<shared::MainMenuRecord> main_records;
  for (const MainEntry& e : config.main_menu) {
    main_records.push_back({e.title, static_cast<uint8_t>(e.sub_menu),
                            e.password, MaskOf(e.access)});
  }
  std::map<int, std::vector<shared::SubMenuRecord>> blocks;
  for (const auto& [number, entries] : config.sub_menus) {
    std::vector<shared::SubMenuRecord>& block = blocks[number];
    for (const SubEntry& e : entries) {
      block.push_back({e.title, e.password, MaskOf(e.access), e.drive,
                       e.directory, e.command});
    }
  }
  std::vector<shared::UserRecord> users;
  for (const User& u : config.users) {
    users.push_back({u.name, u.access_number, u.password});
  }

  struct Output {
    std::string name;
    std::string bytes;
  };
  std::vector<Output> outputs;
  Output main_file{"TALVEN.MAN", ""};
  Output sub_file{"TALVEN.SUB", ""};
  Output user_file{"TALVEN.USR", ""};
  if (!shared::EncodeMainMenuFile(main_records, &main_file.bytes, error) ||
      !shared::EncodeSubMenuFile(blocks, &sub_file.bytes, error) ||
      !shared::EncodeUserFile(users, &user_file.bytes, error)) {
    return false;
  }
  outputs.push_back(main_file);
  outputs.push_back(sub_file);
  outputs.push_back(user_file);
  outputs.push_back({"LOGO.TXT", shared::EncodeLogo(config.logo)});
  for (const BatchFile& b : config.batch_files) {
    outputs.push_back({b.name, b.text});
  }
  outputs.push_back({"TALVEN.SET", shared::EncodeSettings(config.settings)});

  for (const Output& o : outputs) {
    if (!shared::WriteFileAtomic(PathIn(dir, o.name), o.bytes, error)) {
      return false;
    }
  }
  return true;
}

}  // namespace setup
