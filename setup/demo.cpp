// The demonstration installation: settings, three main entries for three
// levels of access, sub-menus of harmless commands that pause before the
// menu returns, three users and a logo; and "talven-setup init" making it.
#include "setup/demo.h"

#include <algorithm>

#include "platform/file_system.h"
#include "platform/platform.h"
#include "shared/hand_over.h"

namespace setup {
namespace {

constexpr char kPause[] =
    "printf '\\nPress RETURN to return to the menu'; read x\n";

// A batch file of a "Startup-Sequence" entry: run as /bin/sh PATH, so $0
// names the file and its directory is the system directory.
BatchFile Batch(const std::string& number, const std::string& what,
                const std::string& body) {
  return {"START" + number + ".BAT",
          "# Talven demonstration: " + what + ".\n" + body + kPause};
}

shared::Settings DemoSettings(const std::string& system_directory) {
  shared::Settings s;
  s.system_title = "Talven Demonstration System";
  s.system_drive = "C";
  s.system_directory = system_directory;
  s.sign_on_security = 1;
  s.logging = 1;
  s.mouse = 1;
  s.colors.title = 14;
  s.colors.text = 7;
  s.colors.frame = 11;
  s.colors.bar_bg = 3;
  s.colors.bar_fg = 15;
  s.colors.background = 1;
  s.colors.border = 0;
  s.screen_blank_delay = "05:00";
  s.password_attempts = 3;
  s.auto_run = 0;
  s.letter_select = 1;
  s.key_click = 1;
  s.key_click_frequency = 440;
  s.error_tone = 1;
  s.error_tone_frequency = 220;
  s.reserved = std::string(7, ' ');
  return s;
}

// Joins the rows of large letters side by side, one blank between them.
std::vector<std::string> Banner(
    const std::vector<std::vector<std::string>>& letters) {
  std::vector<std::string> rows(letters.front().size());
  for (size_t l = 0; l < letters.size(); ++l) {
    size_t width = 0;
    for (const std::string& r : letters[l]) width = std::max(width, r.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      std::string cell = letters[l][i];
      cell.resize(width, ' ');
      rows[i] += (l == 0 ? "" : " ") + cell;
    }
  }
  return rows;
}

std::string Centred(const std::string& text, size_t width) {
  if (text.size() >= width) return text;
  return std::string((width - text.size()) / 2, ' ') + text;
}

// Makes path absolute against the current directory and removes ".", ".."
// and repeated separators without touching the file system.
std::string AbsoluteLexical(const std::string& path) {
  const std::string full =
      !path.empty() && path[0] == '/' ? path : platform::CurrentDir() + "/" + path;
  std::vector<std::string> parts;
  std::string part;
  for (size_t i = 0; i <= full.size(); ++i) {
    if (i == full.size() || full[i] == '/') {
      if (part == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      part.clear();
    } else {
      part += full[i];
    }
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

// Why a system directory setting cannot name dir, or empty.
std::string SystemDirectoryProblem(const std::string& dir,
                                   const std::string& setting) {
  if (setting.size() > kMaxSystemDirectory) {
    return dir + " is too long for the system directory setting: " +
           std::to_string(setting.size() + 1) +
           " characters, at most 51 with the leading \"/\"";
  }
  if (setting.find('\\') != std::string::npos) {
    return dir + " holds a backslash, which the programs read as a separator";
  }
  if (!setting.empty() && setting.back() == ' ') {
    return dir + " ends in a blank, which the settings file cannot keep";
  }
  return "";
}

const char kUsage[] =
    "usage: talven-setup init DIR [--force]\n"
    "  Creates a demonstration installation in DIR (created when missing):\n"
    "  TALVEN.SET, the menu, user and logo files, batch files and SETUP.EXE.\n"
    "  An existing installation (TALVEN.SET) is replaced only with --force.\n";

}  // namespace

std::vector<std::string> DemoLogo() {
  const std::vector<std::vector<std::string>> letters = {
      {" _____ ", "|_   _|", "  | |  ", "  | |  ", "  |_|  "},
      {"    _    ", "   / \\   ", "  / _ \\  ", " / ___ \\ ",
       "/_/   \\_\\"},
      {" _     ", "| |    ", "| |    ", "| |___ ", "|_____|"},
      {"__     __", "\\ \\   / /", " \\ \\ / / ", "  \\ V /  ", "   \\_/   "},
      {" _____ ", "| ____|", "|  _|  ", "| |___ ", "|_____|"},
      {" _   _ ", "| \\ | |", "|  \\| |", "| |\\  |", "|_| \\_|"},
  };
  std::vector<std::string> logo = {"", ""};
  for (const std::string& row : Banner(letters)) {
    logo.push_back(Centred(row, 72));
  }
  logo.push_back("");
  logo.push_back(Centred("D E M O N S T R A T I O N", 72));
  logo.push_back("");
  logo.push_back(Centred("Sign on as GUEST, ALICE or ADMIN.", 72));
  return logo;
}

Config DemoConfig(const std::string& system_directory) {
  Config c;
  c.settings = DemoSettings(system_directory);
  // Choice: entries run in the system directory when its name fits an
  // entry's 30 characters, else in the root; the batch files find the
  // system directory from their own path either way.
  const std::string here =
      system_directory.size() <= kMaxEntryDirectory ? system_directory : "";

  c.main_menu = {
      {"Everyday Tools", 0, "", {0, 1, 2, 3}},
      {"Files", 1, "", {2, 3}},
      {"Administration", 2, "", {3}},
  };
  c.sub_menus[0] = {
      {"Calendar", "", {0, 1, 2, 3}, "", here, "Startup-Sequence001"},
      {"Date and Time", "", {0, 1, 2, 3}, "", here, "Startup-Sequence002"},
      {"Disk Usage", "", {0, 1, 2, 3}, "", here, "Startup-Sequence003"},
  };
  c.sub_menus[1] = {
      {"List the System Directory", "", {2, 3}, "", here,
       "Startup-Sequence004"},
      {"View a File, e.g. LOGO.TXT", "", {2, 3}, "", here, "less &"},
  };
  c.sub_menus[2] = {
      {"Usage Log Records", "", {3}, "", here, "Startup-Sequence005"},
      {"All File Systems", "", {3}, "", here, "Startup-Sequence006"},
  };
  c.users = {
      {"GUEST", "", 1},
      {"ALICE", "ALICE", 2},
      {"ADMIN", "ADMIN", 3},
  };
  c.logo = DemoLogo();
  c.batch_files = {
      Batch("001", "a calendar of three months",
            "cal -3 2>/dev/null || cal\n"),
      Batch("002", "the date and time", "date\n"),
      Batch("003", "disk usage of the system directory",
            "cd \"$(dirname \"$0\")\" && df -h .\n"),
      Batch("004", "the files of the system directory",
            "cd \"$(dirname \"$0\")\" && ls -l\n"),
      Batch("005", "the usage log, one record a line",
            "cd \"$(dirname \"$0\")\" && tr '\\000' '.' < TALVEN.LOG | "
            "fold -w 76\n"),
      Batch("006", "disk usage of all file systems", "df -h\n"),
  };
  return c;
}

int RunInit(const std::vector<std::string>& args, std::ostream& out,
            std::ostream& err) {
  std::string dir_arg;
  bool force = false;
  for (const std::string& a : args) {
    if (a == "--force") {
      force = true;
    } else if (dir_arg.empty() && !a.empty() && a[0] != '-') {
      dir_arg = a;
    } else {
      err << kUsage;
      return 2;
    }
  }
  if (dir_arg.empty()) {
    err << kUsage;
    return 2;
  }

  const std::string dir = AbsoluteLexical(dir_arg);
  std::string problem = SystemDirectoryProblem(dir, dir.substr(1));
  if (!problem.empty()) {
    err << "talven-setup: " << problem << "\n";
    return 1;
  }
  if (platform::IsReadableFile(platform::LinuxPath(dir + "/TALVEN.SET")) &&
      !force) {
    err << "talven-setup: " << dir
        << " already holds an installation (TALVEN.SET); use --force to "
           "replace it\n";
    return 1;
  }
  std::string error;
  if (!platform::MakeDirectories(dir, &error)) {
    err << "talven-setup: cannot create " << dir << ": " << error << "\n";
    return 1;
  }
  // The settings must name the directory as the programs will reach it.
  const std::string real = platform::RealPath(dir);
  const std::string system_directory = real.empty() ? dir.substr(1)
                                                    : real.substr(1);
  problem = SystemDirectoryProblem(real, system_directory);
  if (!problem.empty()) {
    err << "talven-setup: " << problem << "\n";
    return 1;
  }

  const std::string root = "/" + system_directory;
  if (!BuildInstallation(DemoConfig(system_directory), root, &error)) {
    err << "talven-setup: " << error << "\n";
    return 1;
  }
  const std::string self = platform::SelfExecutable();
  if (self.empty() ||
      !platform::MakeSymlink(self, platform::LinuxPath(root + "/SETUP.EXE"),
                             &error)) {
    err << "talven-setup: cannot link " << root << "/SETUP.EXE to "
        << (self.empty() ? "this program" : self) << ": "
        << (self.empty() ? "its path is unknown" : error) << "\n";
    return 1;
  }

  out << "Demonstration installation written to " << root << ".\n"
      << "Start the menu shell there:  cd " << root << " && talven\n"
      << "Users: GUEST (no password, access 1), ALICE (access 2) and ADMIN\n"
      << "(access 3); the demonstration passwords are the user names.\n";
  return 0;
}

int SetupMain(const std::vector<std::string>& args, std::ostream& out,
              std::ostream& err) {
  const shared::HandOver block = shared::TakeHandOver();
  if (!block.user_name.empty() || !block.system_drive.empty()) {
    err << "talven-setup: the setup hub is not available yet; started "
           "through a hand-over it can only end here\n";
    return 1;
  }
  if (!args.empty() && args[0] == "init") {
    return RunInit(std::vector<std::string>(args.begin() + 1, args.end()), out,
                   err);
  }
  err << kUsage;
  return 2;
}

}  // namespace setup
