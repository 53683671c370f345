// "talven-setup init": the shipped example configuration with the system
// directory put in, written as DIR/TALVEN.TOML (readable by its owner only,
// since it holds passwords) and built into DIR like any configuration.
#include "setup/demo.h"

#include "platform/file_system.h"
#include "platform/platform.h"
#include "setup/commands.h"
#include "setup/config_toml.h"
#include "setup/text.h"
#include "shared/limits.h"

namespace setup {
namespace {

// Why a system directory setting cannot name dir, or empty.
std::string SystemDirectoryProblem(const std::string& dir,
                                   const std::string& setting) {
  if (setting.size() > static_cast<size_t>(shared::kSystemDirectoryWidth)) {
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
  if (!IsUtf8(setting)) {
    return dir + " is not UTF-8 text, which the configuration file needs";
  }
  return "";
}

// Writes bytes to path through a temporary file that only its owner can
// read from the moment it is created.
bool WritePrivateFile(const std::string& path, const std::string& bytes,
                      std::string* error) {
  platform::WriteOptions options;
  options.mode = 0600;
  std::string why;
  if (platform::WriteWholeFile(path, bytes, options, &why)) return true;
  *error = "cannot write " + path + ": " + why;
  return false;
}

}  // namespace

std::string ExampleConfigFor(const std::string& system_directory) {
  // Choice: entries run in the system directory when its name fits an
  // entry's 30 characters, else in the root; the batch files find the
  // system directory from their own path either way.
  const std::string entry_directory =
      system_directory.size() <= static_cast<size_t>(shared::kSubDirectoryWidth)
          ? system_directory
          : "";
  const std::string quoted = std::string("\"") + kExampleSystemDirectory + "\"";
  const std::string text = kExampleConfig;
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line == "system_directory = " + quoted) {
      out += "system_directory = " + TomlString(system_directory);
    } else if (line == "directory = " + quoted) {
      out += "directory = " + TomlString(entry_directory);
    } else {
      out += line;
    }
    if (end < text.size()) out += '\n';
    start = end + 1;
  }
  return out;
}

Config DemoConfig(const std::string& system_directory) {
  Config config;
  std::vector<Problem> problems, warnings;
  if (!ParseConfig(ExampleConfigFor(system_directory), "example.toml", &config,
                   &problems, &warnings)) {
    // The example is built into the program; a fault in it is the build's.
    platform::Fatal("the built-in example does not read: " +
                    ProblemText(problems.front()));
  }
  return config;
}

int RunInit(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const bool force = HasOption(line, "--force");
  const std::string dir = AbsoluteLexical(line.operands[0]);
  std::string problem = SystemDirectoryProblem(dir, dir.substr(1));
  if (!problem.empty()) {
    err << "talven-setup: " << problem << "\n";
    return 1;
  }
  for (const char* own : {"TALVEN.SET", "TALVEN.TOML"}) {
    if (platform::IsReadableFile(platform::LinuxPath(dir + "/" + own)) &&
        !force) {
      err << "talven-setup: " << dir << " already holds an installation ("
          << own << "); use --force to replace it\n";
      return 1;
    }
  }
  std::string error;
  if (!platform::MakeDirectories(dir, &error)) {
    err << "talven-setup: cannot create " << dir << ": " << error << "\n";
    return 1;
  }
  // The settings must name the directory as the programs will reach it.
  const std::string real = platform::RealPath(dir);
  const std::string root = real.empty() ? dir : real;
  problem = SystemDirectoryProblem(root, root.substr(1));
  if (!problem.empty()) {
    err << "talven-setup: " << problem << "\n";
    return 1;
  }

  const std::string config_path = platform::LinuxPath(root + "/TALVEN.TOML");
  if (!WritePrivateFile(config_path, ExampleConfigFor(root.substr(1)),
                        &error)) {
    err << "talven-setup: " << error << "\n";
    return 1;
  }
  const BuildReport report = BuildFromFile(config_path, root);
  for (const std::string& e : report.errors)
    err << "talven-setup: " << e << "\n";
  for (const std::string& w : report.warnings) {
    err << "talven-setup: warning: " << w << "\n";
  }
  if (!report.ok) return 1;
  // The link is made afresh, so that it names this program even when an
  // older one made it.
  const std::string self = platform::SelfExecutable();
  if (self.empty() ||
      !platform::MakeSymlink(self, platform::LinuxPath(root + "/SETUP.EXE"),
                             &error)) {
    err << "talven-setup: cannot link " << root << "/SETUP.EXE to "
        << (self.empty() ? "this program" : self) << ": "
        << (self.empty() ? "its path is unknown" : error) << "\n";
    return 1;
  }

  out << "Demonstration installation written to " << root << ",\n"
      << "built from " << config_path << " (edit it, then rebuild with\n"
      << "talven-setup build " << config_path << " " << root << ").\n"
      << "Start the menu shell there:  cd " << root << " && talven\n"
      << "Users: GUEST (no password, access 1), ALICE (access 2) and ADMIN\n"
      << "(access 3); the demonstration passwords are the user names.\n";
  return 0;
}

}  // namespace setup
