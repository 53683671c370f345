// talven-setup share DIR GROUP: the directory and the installation's files
// owned by the administrator who runs it and by GROUP, the log writable by
// the group, the files with passwords unreadable by others, the directory
// writable by the administrator alone. A missing log is created first.
#include "setup/share.h"

#include <algorithm>
#include <cstdio>

#include "platform/file_system.h"
#include "platform/platform.h"
#include "setup/commands.h"
#include "shared/settings.h"
#include "shared/usage_log.h"

namespace setup {
namespace {

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string ModeText(unsigned mode) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04o", mode);
  return buf;
}

std::string Describe(const platform::Ownership& o) {
  return platform::UserName(o.uid) + ":" + platform::GroupName(o.gid) + " " +
         ModeText(o.mode);
}

}  // namespace

std::optional<unsigned> SharedModeFor(const std::string& name) {
  const std::string n = Upper(name);
  if (n == "TALVEN.LOG") return 0660;
  if (n.size() == 10 && n.compare(0, 7, "TALVEN.") == 0 &&
      AllDigits(n.substr(7))) {
    return 0660;  // log archives: a shell may still finish a record there
  }
  if (n == "TALVEN.TOML") return 0600;
  if (n == "TALVEN.SET" || n == "TALVEN.MAN" || n == "TALVEN.SUB" ||
      n == "TALVEN.USR") {
    return 0640;
  }
  if (n == "TALVEN.PIF" || n == "LOGO.TXT") return 0644;
  if (n.size() == 12 && n.compare(0, 5, "START") == 0 &&
      n.compare(8, 4, ".BAT") == 0) {
    return 0644;
  }
  if (n == "SETUP.EXE") return 0755;
  return std::nullopt;
}

int RunShare(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const std::string dir = AbsoluteLexical(line.operands[0]);
  const std::string& group = line.operands[1];
  const std::optional<unsigned> gid = platform::GroupNumber(group);
  if (!gid.has_value()) {
    err << "talven-setup: there is no group " << group << "\n";
    return 1;
  }
  if (!platform::IsReadableFile(platform::LinuxPath(dir + "/TALVEN.SET"))) {
    err << "talven-setup: " << dir << " holds no installation (TALVEN.SET)\n";
    return 1;
  }
  const unsigned uid = platform::EffectiveUser();
  int changed = 0;
  bool failed = false;
  auto apply = [&](const std::string& path, unsigned mode) {
    const std::optional<platform::Ownership> was = platform::OwnershipOf(path);
    if (!was.has_value() || was->link) return;
    if (was->uid == uid && was->gid == *gid && was->mode == mode) return;
    std::string why;
    if (!platform::SetOwnership(path, uid, *gid, mode, &why)) {
      err << "talven-setup: cannot change " << path << ": " << why << "\n";
      failed = true;
      return;
    }
    const std::optional<platform::Ownership> now = platform::OwnershipOf(path);
    out << path << ": " << (now ? Describe(*now) : "?") << " (was "
        << Describe(*was) << ")\n";
    ++changed;
  };

  // The log is made while the directory may still be written, so that the
  // group finds one to write.
  const std::string log = platform::LinuxPath(dir + "/TALVEN.LOG");
  if (!platform::PathExists(log)) {
    shared::Settings s;
    s.system_drive = "C";
    const std::string real = platform::RealPath(dir);
    s.system_directory = (real.empty() ? dir : real).substr(1);
    std::string why;
    if (!shared::CreateLog(s, &why)) {
      err << "talven-setup: " << why << "\n";
      return 1;
    }
    out << log << ": created\n";
    ++changed;
  }
  apply(dir, 0755);
  std::vector<std::string> names = platform::DirectoryNames(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::optional<unsigned> mode = SharedModeFor(name);
    if (mode.has_value()) apply(dir + "/" + name, *mode);
  }
  if (changed == 0 && !failed) out << dir << ": nothing needed changing\n";
  return failed ? 1 : 0;
}

}  // namespace setup
