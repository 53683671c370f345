// The commands of talven-setup: build an installation from a configuration
// file, dump one back as a configuration file, export the usage log as CSV,
// create the demonstration, and without arguments the setup hub.
#include "setup/commands.h"

#include <algorithm>
#include <iostream>
#include <optional>

#include "platform/file_system.h"
#include "platform/platform.h"
#include "setup/config_toml.h"
#include "setup/demo.h"
#include "setup/hub.h"
#include "setup/install.h"
#include "setup/log_command.h"
#include "setup/share.h"
#include "setup/who.h"
#include "shared/hand_over.h"
#include "shared/seat_note.h"
#include "shared/settings.h"
#include "shared/usage_log.h"
#include "shared/usage_syslog.h"

namespace setup {
namespace {

// This text is kept by hand beside kCommands, which does the parsing: an option added to the table
// is accepted at once but shows up in the help only when it is written here too.
const char kUsage[] =
    "usage: talven-setup build CONFIG DIR [--allow-unusable]\n"
    "       talven-setup dump DIR [--show-passwords]\n"
    "       talven-setup log --csv DIR...\n"
    "       talven-setup log --csv --journal [DIR...]   (journalctl -o json\n"
    "                        on stdin; only the records of DIR when given)\n"
    "       talven-setup log --totals [--csv | --chart] [--by KEY]...\n"
    "                        [--from DATE] [--to DATE] DIR...\n"
    "       talven-setup init DIR [--force]\n"
    "       talven-setup share DIR GROUP\n"
    "       talven-setup who [DIR...] [--json]\n"
    "       talven-setup finish-stay DIR TERMINAL\n"
    "       talven-setup            (in a system directory: the setup hub)\n"
    "       talven-setup --help | --version\n"
    "  build  writes the installation described by the TOML file CONFIG\n"
    "         into DIR; nothing changes unless every value passes, and an\n"
    "         installation nobody can sign on to or without a main menu is\n"
    "         refused unless --allow-unusable is given\n"
    "  dump   prints the configuration that rebuilds DIR\n"
    "  log    prints the usage records of DIR (archives included), of\n"
    "         several installations, or of the system log, as CSV; with\n"
    "         --totals the runs and time for each user (or KEY: user,\n"
    "         application, month, day, installation) between the DATEs\n"
    "         (YYYY-MM-DD) as a table, CSV or bar chart\n"
    "  init   creates the demonstration installation in DIR (created when\n"
    "         missing); an existing one is replaced only with --force\n"
    "  share  sets owners, group and modes for the users in GROUP\n"
    "  who    lists the running menu shells (of DIR, or of every\n"
    "         installation): account, terminal, since, idle time, menu user\n"
    "         and what it does; root sees every account's, others their own\n"
    "  finish-stay  writes the stop time of the stay at the prompt that\n"
    "         this account began at TERMINAL (\"pts-3\") in this login, for a\n"
    "         login that ends there (talven-login)\n"
    "See talven-setup(1) and talven.toml(5).\n";

// The largest configuration file read: far beyond what 256 sub-menus of 26
// entries and their users need.
constexpr size_t kConfigFileLimit = size_t{16} << 20;

// Reads at most limit bytes of path; with too_large_is_error a file that
// holds more is refused, otherwise what lies beyond is left out.
bool ReadLimitedFile(const std::string& path, size_t limit,
                     bool too_large_is_error, std::string* bytes,
                     std::string* error) {
  std::string why;
  // One byte past the limit is asked for when a larger file is an error, so that the size test
  // below can tell a file of exactly limit bytes, which passes, from a longer one. Without the
  // flag the read stops at limit and that test cannot fire.
  if (!platform::ReadWholeFile(path, too_large_is_error ? limit + 1 : limit,
                               bytes, &why)) {
    *error = why.empty() ? "cannot read " + path
                         : "cannot open " + path + ": " + why;
    return false;
  }
  if (bytes->size() > limit) {
    *error = path + " is larger than " + std::to_string(limit) + " bytes";
    return false;
  }
  return true;
}

// Permission bits as chmod numbers them.
constexpr unsigned kGroupWrite = 0020;
constexpr unsigned kOthersRead = 0004;
constexpr unsigned kOthersWrite = 0002;

// True when path exists and any of the permission bits in bits is set.
bool OthersMay(const std::string& path, unsigned bits) {
  // A path whose permissions cannot be had counts as not open, so no warning is raised for it.
  // With several bits in the mask one is enough: 0022 is true when either the group or others may
  // write.
  const std::optional<unsigned> perms = platform::PermissionsOf(path);
  return perms && (*perms & bits) != 0;
}

std::string FileMessage(const std::string& config_path, const Problem& p) {
  return config_path + ":" + ProblemText(p);
}

// The warnings about who else may read the configuration or change the
// installation.
void WarnAboutPermissions(const std::string& config_path, const Config& config,
                          BuildReport& report) {
  if (HoldsPasswords(config) && OthersMay(config_path, kOthersRead)) {
    report.warnings.push_back(
        config_path +
        " can be read by other users, and it holds passwords "
        "(chmod 600 " +
        config_path + ")");
  }
  // Group write counts for the directory though not for the files below: whoever may write a
  // directory can put another file under an existing name, whatever that file's own mode says.
  if (OthersMay(report.dir, kOthersWrite | kGroupWrite)) {
    const std::string text =
        " can be written by other users than its owner, "
        "who could replace any file in it (chmod go-w ";
    report.warnings.push_back("the system directory " + report.dir + text +
                              report.dir + ")");
  }
  // Goes by report.written, so it sees only what this build put in place, and has to run after the
  // files and the SETUP.EXE link have been entered there.
  for (const std::string& name : report.written) {
    const std::string path = platform::LinuxPath(report.dir + "/" + name);
    if (FileHoldsPasswords(config, name) && OthersMay(path, kOthersRead)) {
      const std::string text =
          " can be read by other users, and it holds "
          "passwords, which its scrambling does not "
          "protect (chmod o-r ";
      report.warnings.push_back(path + text + path + ")");
    }
    if (!OthersMay(path, kOthersWrite)) continue;
    // The length test comes first because size() - 4 would wrap round for a shorter name. It also
    // wants at least one character before the extension, so ".BAT" by itself is not a batch file
    // here.
    const bool batch =
        name.size() > 4 && (name.compare(name.size() - 4, 4, ".BAT") == 0 ||
                            name.compare(name.size() - 4, 4, ".bat") == 0);
    const bool system_log = name == shared::kSystemLogFileName;
    report.warnings.push_back(
        path + " can be written by other users, who could " +
        (batch        ? "run their commands as the users of the menu shell"
         : system_log ? "keep the usage records out of the system log"
                      : "change the menus, the users or the passwords") +
        " (chmod o-w " + path + ")");
  }
}

// Finish-stay: the stop time of this seat's stay at the prompt, for a login
// that ends without the shell coming back; the note goes with it.
int RunFinishStay(const CommandLine& line, std::ostream&, std::ostream& err) {
  // Both operands can be indexed without a test, since the table requires two for this command and
  // ParseCommandLine refuses fewer.
  const std::string dir = AbsoluteLexical(line.operands[0]);
  const std::string& terminal = line.operands[1];
  // The terminal is given as a single name: "pts-3" passes, while "/dev/pts/3", ".." and an empty
  // string are turned down with status 2, the status of a wrong call. Failures further down return
  // 1.
  if (terminal.empty() || terminal[0] == '.' ||
      terminal.find('/') != std::string::npos) {
    err << "talven-setup: \"" << terminal
        << "\" is not a terminal's name (such as pts-3)\n";
    return 2;
  }
  shared::KeyStream ks;
  shared::HandOver block;
  shared::Settings settings;
  std::string error;
  // The directory is changed first because ReadSettings is given no path to look in. When the
  // change itself fails, ReadSettings is not called and error stays empty, which is why the
  // message leaves out its bracketed part.
  if (!platform::ChangeDir(dir) ||
      !shared::ReadSettings(ks, block, &settings, &error)) {
    err << "talven-setup: " << dir << " holds no installation"
        << (error.empty() ? "" : " (" + error + ")") << "\n";
    return 1;
  }
  const std::optional<shared::StartedRecord> stay =
      shared::TakeSeatRecord(settings, terminal);
  // No record for this terminal is not a failure: nothing is closed and the status is still 0, so
  // a login script can call this at every logout.
  if (stay.has_value()) shared::CloseLastRecord(settings, stay);
  return 0;
}

// Dump: the configuration that rebuilds dir.
int RunDump(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const bool show = HasOption(line, "--show-passwords");
  const std::string dir = AbsoluteLexical(line.operands[0]);
  Config config;
  std::vector<std::string> notes;
  std::string error;
  if (!ReadInstallation(dir, &config, &notes, &error)) {
    err << "talven-setup: " << error << "\n";
    return 1;
  }
  // Notes go to the error stream, so that standard output holds nothing but the configuration and
  // can be redirected into a file.
  for (const std::string& n : notes) err << "talven-setup: note: " << n << "\n";
  std::vector<std::string> heading = {
      "Configuration of the installation in " + dir + ",",
      "read back by talven-setup dump. Build it again with",
      "  talven-setup build FILE " + dir};
  // The heading only tells the reader which form follows; whether the passwords are really written
  // out is decided by passing show to WriteConfig below. The two must be kept in step.
  if (HoldsPasswords(config)) {
    if (show) {
      heading.push_back(
          "This file holds passwords in plain text: keep it "
          "readable by its owner only.");
    } else {
      heading.push_back(
          "Passwords are shown as \"********\", which build "
          "refuses; dump --show-passwords");
      heading.push_back("shows them.");
    }
  }
  out << WriteConfig(config, show, heading);
  return 0;
}

int RunBuild(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const BuildReport report = BuildFromFile(line.operands[0], line.operands[1],
                                           HasOption(line, "--allow-unusable"));
  for (const std::string& e : report.errors)
    err << "talven-setup: " << e << "\n";
  // Printed before the test of ok, because a build can collect a warning and fail later, for
  // example when the settings name another directory and the files then cannot be written.
  for (const std::string& w : report.warnings) {
    err << "talven-setup: warning: " << w << "\n";
  }
  if (!report.ok) {
    if (!report.errors.empty()) {
      err << "talven-setup: nothing was written; " << report.dir
          << " is as it was\n";
    }
    return 1;
  }
  out << "Installation built in " << report.dir << ":";
  for (const std::string& name : report.written) out << " " << name;
  out << "\n";
  return 0;
}

// The commands: a new one, or a new option of one, is a line here.
const CommandForm kCommands[] = {
    {"build", {"CONFIG", "DIR"}, 2, false, {"--allow-unusable"}, RunBuild},
    {"dump", {"DIR"}, 1, false, {"--show-passwords"}, RunDump},
    {"log",
     {"DIR"},
     0,
     true,
     {"--csv", "--journal", "--totals", "--chart", "--by=", "--from=", "--to="},
     RunLog},
    {"init", {"DIR"}, 1, false, {"--force"}, RunInit},
    {"share", {"DIR", "GROUP"}, 2, false, {}, RunShare},
    {"who", {"DIR"}, 0, true, {"--json"}, RunWho},
    {"finish-stay", {"DIR", "TERMINAL"}, 2, false, {}, RunFinishStay},
};

// Used only for the first argument. After a command the bare word "help" is an ordinary operand,
// as it may be the name of a directory; there only --help and -h ask for the usage.
bool IsHelp(const std::string& arg) {
  return arg == "--help" || arg == "-h" || arg == "help";
}

}  // namespace

// Goes through the arguments once, sorting them into options and operands by the form's table.
// Valued options all end up as "--name=VALUE", however they were typed, which HasOption and
// OptionValues rely on. On false, error holds the message and line may be partly filled.
bool ParseCommandLine(const CommandForm& form,
                      const std::vector<std::string>& args, CommandLine* line,
                      std::string* error) {
  *line = CommandLine{};
  const std::string command = std::string(form.name) + ": ";
  // Set by "--": everything after it is an operand, so a directory whose name begins with a dash
  // can still be given.
  bool only_operands = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!only_operands && a == "--") {
      only_operands = true;
      continue;
    }
    // A lone "-" is too short to be an option and is taken as an operand.
    if (!only_operands && a.size() > 1 && a[0] == '-') {
      bool known = false;
      for (const std::string& o : form.options) {
        // In the table a trailing '=' marks an option that takes a value: "--by=" does, "--csv"
        // does not.
        const bool valued = o.back() == '=';
        const std::string name = valued ? o.substr(0, o.size() - 1) : o;
        // The option alone, or a valued one with its value: "--name=VALUE".
        if ((!valued && a == o) || (valued && a.compare(0, o.size(), o) == 0)) {
          line->options.push_back(a);
        } else if (valued && a == name) {
          // The value may also be the next argument. It is taken as it stands, even when it begins
          // with a dash, and an option at the very end has none left to take.
          if (i + 1 >= args.size()) {
            *error = command + a + " needs a value";
            return false;
          }
          // Joins the two arguments into the one-piece form, so "--by month" is stored as
          // "--by=month"; the increment keeps the value from being read again as an operand.
          line->options.push_back(o + args[++i]);
        } else {
          // Goes on to the form's next option, not to the next argument; known stays false until
          // one matches.
          continue;
        }
        known = true;
        break;
      }
      if (!known) {
        *error = command + "unknown option \"" + a + "\"";
        return false;
      }
      continue;
    }
    // Operands beyond the named ones are allowed only where the last may repeat: share stops at
    // DIR and GROUP, while log takes as many directories as are given.
    if (line->operands.size() >= form.operands.size() && !form.repeat_last) {
      *error = command + "unexpected argument \"" + a + "\"";
      return false;
    }
    // An empty operand is refused here because AbsoluteLexical would turn it into the current
    // directory. The index is held at the last name for repeated operands: in "who a ''" one
    // operand is stored and one is named, so min(1, 0) picks DIR.
    if (a.empty()) {
      *error = command +
               form.operands[std::min(line->operands.size(),
                                      form.operands.size() - 1)] +
               " is empty";
      return false;
    }
    line->operands.push_back(a);
  }
  // The count of operands so far is also the index of the first missing one: "build my.toml" has
  // one, so the message names DIR. This needs required to be no larger than the number of operand
  // names in the form.
  if (line->operands.size() < form.required) {
    *error = command + "missing " + form.operands[line->operands.size()];
    return false;
  }
  return true;
}

// Compares the whole stored text, so it suits options without a value; "--by=user" is not found by
// asking for "--by". OptionValues is for those.
bool HasOption(const CommandLine& line, const std::string& option) {
  for (const std::string& o : line.options) {
    if (o == option) return true;
  }
  return false;
}

// Gives the values in the order typed, repeats included: "--by=user --by month" yields user and
// month. The option is passed without its '='. An option given as "--from=" yields an empty
// string, which differs from not being given.
std::vector<std::string> OptionValues(const CommandLine& line,
                                      const std::string& option) {
  std::vector<std::string> values;
  const std::string prefix = option + "=";
  for (const std::string& o : line.options) {
    if (o.compare(0, prefix.size(), prefix) == 0) {
      values.push_back(o.substr(prefix.size()));
    }
  }
  return values;
}

// Returns the exit status of a wrong call, so that a caller can write the message and leave in one
// statement; status 1 is kept for commands that were called properly and failed.
int WrongUse(std::ostream& err, const std::string& what) {
  err << "talven-setup: " << what << "; see talven-setup --help\n";
  return 2;
}

// Works on the text alone, so the path need not exist and links are not followed: ".." drops the
// name before it, even if that name is a link to somewhere else. "/srv/./a//../b/" becomes
// "/srv/b". The result always begins with a slash, which the substr(1) in TakeBuildDirectory
// depends on.
std::string AbsoluteLexical(const std::string& path) {
  const std::string full = !path.empty() && path[0] == '/'
                               ? path
                               : platform::CurrentDir() + "/" + path;
  std::vector<std::string> parts;
  std::string part;
  // Runs one step past the end, so that the last name is handled like one followed by a slash.
  for (size_t i = 0; i <= full.size(); ++i) {
    if (i == full.size() || full[i] == '/') {
      if (part == "..") {
        // At the root there is nothing to drop, so "/.." stays "/".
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

// The lines of a text, counting a last line without a line end.
int LineCount(const std::string& text) {
  // "a\nb" gives 2 and "a\n" gives 1. An empty text gives 1, so a message about it still points at
  // a line that an editor can go to.
  int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  if (text.empty() || text.back() != '\n') ++lines;
  return lines;
}

// Choice: a configuration that cannot be used is refused, since an empty or
// cut-off file would otherwise build an installation nobody can use.
void RefuseUnusable(const std::string& config_path, const std::string& text,
                    const Config& config, BuildReport& report) {
  const int end = LineCount(text);
  if (config.settings.sign_on_security == 1 && config.users.empty()) {
    // The message points at the setting that turns sign-on security on when the file has it, and
    // at the end of the file when the value was not written there.
    const int line = config.settings_lines.fields.count("sign_on_security")
                         ? LineOf(config.settings_lines, "sign_on_security")
                         : end;
    report.errors.push_back(
        config_path + ":" + std::to_string(line) +
        ": nobody can sign on: sign-on security is on and there is no "
        "[[user]] (give --allow-unusable if that is meant)");
  }
  // Tested apart from the users, so a file lacking both gets both messages in one run.
  if (config.main_menu.empty()) {
    report.errors.push_back(
        config_path + ":" + std::to_string(end) +
        ": there is no [[main_menu]] entry (give --allow-unusable if that is "
        "meant)");
  }
}

namespace {

// Reads, parses and checks the configuration; false with report.errors
// when it cannot be built, its warnings in report.warnings otherwise.
bool ReadConfigFile(const std::string& config_path, bool allow_unusable,
                    Config* config, BuildReport& report) {
  std::string text, error;
  if (!ReadLimitedFile(config_path, kConfigFileLimit, true, &text, &error)) {
    report.errors.push_back(error);
    return false;
  }
  std::vector<Problem> problems, warnings;
  // When parsing fails only the problems are passed on; the warnings collected so far are dropped.
  if (!ParseConfig(text, config_path, config, &problems, &warnings)) {
    for (const Problem& p : problems) {
      report.errors.push_back(FileMessage(config_path, p));
    }
    return false;
  }
  if (!allow_unusable) {
    RefuseUnusable(config_path, text, *config, report);
    // This is the first step of BuildFromFile and starts with an empty error list, so an entry
    // here can only come from RefuseUnusable. Called later in the sequence, the test would also
    // trip over errors of other steps.
    if (!report.errors.empty()) return false;
  }
  for (const Problem& w : warnings) {
    report.warnings.push_back(FileMessage(config_path, w));
  }
  return true;
}

// A configuration that names no system directory gets the one it is built
// into, links resolved; false when the settings are then wrong.
bool TakeBuildDirectory(const std::string& config_path, Config& config,
                        BuildReport& report) {
  if (config.system_directory_given) return true;
  // The directory may not exist yet, and then there is no real path to be had; the lexical one
  // serves until MakeBuildDirectory has created it.
  const std::string real = platform::RealPath(report.dir);
  // The settings keep the directory without its leading slash: "/srv/talven" is stored as
  // "srv/talven". MakeBuildDirectory puts the slash back before comparing.
  config.settings.system_directory =
      (real.empty() ? report.dir : real).substr(1);
  // No line of the file holds this value, so it is entered under 0, which lies outside the file's
  // own lines.
  config.settings_lines.fields["system_directory"] = 0;
  // ParseConfig ran before this value was filled in, so the settings are checked once more, and
  // this is done before anything is created on disk.
  const std::vector<Problem> again = ConfigProblems(config);
  for (const Problem& p : again) {
    report.errors.push_back(
        FileMessage(config_path, p) + " (the system directory is taken from " +
        report.dir + " since the configuration names none)");
  }
  return again.empty();
}

// Creates the directory built into; a system directory taken from it is
// set again to its real path, one the settings name is compared with it.
bool MakeBuildDirectory(Config& config, BuildReport& report) {
  std::string error;
  if (!platform::MakeDirectories(report.dir, &error)) {
    report.errors.push_back("cannot create " + report.dir + ": " + error);
    return false;
  }
  const std::string real = platform::RealPath(report.dir);
  if (!config.system_directory_given) {
    // Only now can links in the path be resolved for a new directory: if /data is a link to
    // /mnt/d, "/data/new" was stored as "data/new" and becomes "mnt/d/new".
    if (!real.empty()) config.settings.system_directory = real.substr(1);
    return true;
  }
  const std::string named = "/" + config.settings.system_directory;
  const std::string named_real = platform::RealPath(platform::LinuxPath(named));
  // Both sides are compared with links resolved, so two spellings of one directory do not warn. A
  // named directory that does not resolve gives an empty path and warns as well. The build goes on
  // in either case, into report.dir.
  if (named_real != real) {
    report.warnings.push_back("the settings name " + named +
                              " as the system directory, but the "
                              "files are written to " +
                              report.dir +
                              "; the programs will look "
                              "for them in " +
                              named);
  }
  return true;
}

// Encodes the installation and puts its files in place.
bool WriteInstallation(const std::string& config_path, const Config& config,
                       BuildReport& report) {
  std::vector<OutputFile> files;
  std::vector<Problem> problems;
  // Encoding comes first, so that a value that cannot be encoded is reported against the
  // configuration before BuildInstallation is called. The files made here serve only for their
  // names; BuildInstallation works from the configuration.
  if (!EncodeInstallation(config, &files, &problems)) {
    for (const Problem& p : problems) {
      report.errors.push_back(FileMessage(config_path, p));
    }
    return false;
  }
  std::string error;
  if (!BuildInstallation(config, report.dir, &error)) {
    report.errors.push_back(error);
    return false;
  }
  // The only place where ok is set. What follows in BuildFromFile can add warnings but cannot turn
  // the build into a failure.
  report.ok = true;
  for (const OutputFile& f : files) report.written.push_back(f.name);
  return true;
}

// Choice: a system directory without SETUP.EXE gets a link to this
// program, so that [F3] reaches the hub; so does one whose link points
// nowhere (the program it named was moved, say from /usr/local/bin to the
// package's /usr/bin). Any other SETUP.EXE is left alone.
void LinkSetupProgram(BuildReport& report) {
  const std::string link = platform::LinuxPath(report.dir + "/SETUP.EXE");
  const std::optional<platform::Ownership> was = platform::OwnershipOf(link);
  // A link that exists but resolves to nothing. With no entry at all, was is empty and dangling is
  // false, so the two cases share the linking below and differ in their messages.
  const bool dangling = was && was->link && platform::RealPath(link).empty();
  if (was && !dangling) return;
  // Read before MakeSymlink, since the old target can no longer be looked up once the link has
  // been replaced.
  const std::string old_target = dangling ? platform::LinkTarget(link) : "";
  const std::string self = platform::SelfExecutable();
  std::string error;
  if (!self.empty() && platform::MakeSymlink(self, link, &error)) {
    // Entering the name in written makes RunBuild list it and WarnAboutPermissions look at it.
    report.written.push_back("SETUP.EXE");
    if (dangling) {
      report.warnings.push_back(link + " pointed to " + old_target +
                                ", which is missing; it now links to " + self);
    }
  } else if (dangling) {
    report.warnings.push_back(link + " points to " + old_target +
                              ", which is missing, and cannot be linked to "
                              "this program; [F3] of the menu shell will not "
                              "start the setup program");
  } else {
    report.warnings.push_back("cannot link " + link +
                              " to this program; "
                              "[F3] of the menu shell will not find it");
  }
}

}  // namespace

BuildReport BuildFromFile(const std::string& config_path,
                          const std::string& dir_arg, bool allow_unusable) {
  BuildReport report;
  report.dir = AbsoluteLexical(dir_arg);
  Config config;
  // The order matters: each step uses what the one before it left in config, and the chain stops
  // at the first that fails. The configuration is read and checked before MakeBuildDirectory, the
  // first step that changes the disk.
  if (!ReadConfigFile(config_path, allow_unusable, &config, report) ||
      !TakeBuildDirectory(config_path, config, report) ||
      !MakeBuildDirectory(config, report) ||
      !WriteInstallation(config_path, config, report)) {
    return report;
  }
  // A build without a logo does not remove one from an earlier build, so the user is told that the
  // old file will still be there.
  if (!config.has_logo &&
      platform::IsReadableFile(platform::LinuxPath(report.dir + "/LOGO.TXT"))) {
    report.warnings.push_back(
        "LOGO.TXT is left as it was; the "
        "configuration names no logo");
  }
  // Has to come before the permission warnings, which go through report.written, where this call
  // may add a name.
  LinkSetupProgram(report);
  WarnAboutPermissions(config_path, config, report);
  return report;
}

int SetupMain(const std::vector<std::string>& args, std::ostream& out,
              std::ostream& err) {
  // The block is taken first, so that descriptor 3 is closed whatever runs.
  const std::optional<std::string> bytes = platform::TakeHandOverBytes();
  // A block that cannot be decoded is treated like none, so the start then depends on the
  // arguments and the current directory.
  const std::optional<shared::HandOver> block =
      bytes ? shared::DecodeHandOver(*bytes) : std::nullopt;
  if (args.empty()) {
    if (block)
      return RunHub(*block, HubStart::kHandedOver, ProgramDirectory(), err);
    // Without a block the hub starts only where the current directory holds an installation's
    // settings; elsewhere a bare call is a wrong use.
    if (platform::IsReadableFile(platform::LinuxPath("TALVEN.SET"))) {
      return RunHub(shared::HandOver{}, HubStart::kFromPrompt,
                    ProgramDirectory(), err);
    }
    return WrongUse(err,
                    "no command given, and no TALVEN.SET here for the "
                    "setup hub");
  }
  const std::string& command = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (IsHelp(command)) {
    out << kUsage;
    return 0;
  }
  if (command == "--version") {
    out << "talven-setup " << TALVEN_VERSION << "\n";
    return 0;
  }
  for (const CommandForm& form : kCommands) {
    if (command != form.name) continue;
    // Asked for before the arguments are parsed, because no form lists --help and ParseCommandLine
    // would call it an unknown option. It wins over other mistakes on the line, but after "--" it
    // is an operand.
    for (const std::string& a : rest) {
      if (a == "--") break;
      if (a == "--help" || a == "-h") {
        out << kUsage;
        return 0;
      }
    }
    CommandLine line;
    std::string error;
    if (!ParseCommandLine(form, rest, &line, &error)) {
      return WrongUse(err, error);
    }
    // The command's own status becomes the program's: 0 for done, 1 for failed, 2 for a wrong
    // call.
    return form.run(line, out, err);
  }
  return WrongUse(
      err, (command.size() > 1 && command[0] == '-' ? "unknown option \""
                                                    : "unknown command \"") +
               command + "\"");
}

}  // namespace setup
