// talven-setup share DIR GROUP: the directory and the installation's files
// owned by the administrator who runs it and by GROUP, the log writable by
// the group, the files with passwords unreadable by others, the directory
// writable by the administrator alone. A missing log is created first.
//
// The directory may have been writable by others before, so nothing in it
// is trusted as it stands: the directory is taken first (after that nobody
// else can add, remove or rename a name in it); a file that someone else
// owns or could still write through a descriptor opened earlier is
// replaced by a fresh copy of the administrator's own; a file with a name
// outside the directory, or that is no regular file, is left alone and
// named; so is every symbolic link. SETUP.EXE, which the administrator's
// own [F3] runs, is never copied from someone else: it becomes a link to
// this program.
#include "setup/share.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "platform/file_system.h"
#include "platform/platform.h"
#include "setup/commands.h"
#include "shared/settings.h"
#include "shared/text.h"
#include "shared/usage_log.h"

namespace setup {
namespace {

// The largest file copied: far beyond any file of the installation (the
// configuration file is read up to 16 MiB).
constexpr size_t kCopyLimit = size_t{32} << 20;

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

bool IsData(const std::string& name) {
  const std::string n = shared::UpperCase(name);
  return n == "TALVEN.LOG" ||
         (n.size() == 10 && n.compare(0, 7, "TALVEN.") == 0 &&
          AllDigits(n.substr(7)));
}

// True when someone other than uid could write the file as it is, or
// could have opened it for writing before it gets mode in group gid.
bool OthersCouldWrite(const platform::Ownership& o, unsigned uid, unsigned gid,
                      unsigned mode) {
  if (o.uid != uid) return true;
  if ((o.mode & 0002) != 0) return true;
  return (o.mode & 0020) != 0 && (o.gid != gid || (mode & 0020) == 0);
}

// A file or directory that only uid (or root) can change.
bool Trusted(const platform::Ownership& o, unsigned uid) {
  return (o.uid == 0 || o.uid == uid) && (o.mode & 0022) == 0;
}

struct Share {
  std::string dir;
  unsigned uid = 0;
  unsigned gid = 0;
  std::ostream& out;
  std::ostream& err;
  std::vector<std::string> names;
  int changed = 0;
  bool failed = false;

  void Refuse(const std::string& path, const std::string& why) {
    err << "talven-setup: " << path << " " << why << "\n";
    failed = true;
  }

  // The names in the directory that the file has; a file whose every name
  // lies here can be reached from nowhere else.
  unsigned long NamesHere(const platform::FileId& id) const {
    unsigned long count = 0;
    for (const std::string& n : names) {
      const std::optional<platform::Ownership> o =
          platform::OwnershipOf(dir + "/" + n);
      if (o && o->id == id) ++count;
    }
    return count;
  }

  void SetInPlace(const std::string& path, const platform::Ownership& was,
                  unsigned mode) {
    if (was.uid == uid && was.gid == gid && was.mode == mode) return;
    std::string why;
    if (!platform::SetOwnership(path, uid, gid, mode, &why)) {
      err << "talven-setup: cannot change " << path << ": " << why << "\n";
      failed = true;
      return;
    }
    const std::optional<platform::Ownership> now = platform::OwnershipOf(path);
    out << path << ": " << (now ? Describe(*now) : "?") << " (was "
        << Describe(was) << ")\n";
    ++changed;
  }

  // A fresh file of the administrator's with the same bytes in place of
  // the one found; whoever holds the old file open keeps only the old file.
  // The log and its archives are copied under their lock, so that no shell
  // writes meanwhile; no other file is locked, so that nobody holding a
  // lock on it can hold share up.
  void ReplaceWithCopy(const std::string& path, const platform::Ownership& was,
                       unsigned mode) {
    std::string why, bytes;
    auto file =
        IsData(BaseName(path))
            ? platform::OpenLocked(path, &why)
            : platform::File::Open(path, platform::File::Mode::kRead, &why);
    if (file && !(file->Id() == was.id)) why = "it changed while shared";
    if (!file || !(file->Id() == was.id)) {
      err << "talven-setup: cannot copy " << path << ": " << why << "\n";
      failed = true;
      return;
    }
    if (!file->ReadAll(&bytes, kCopyLimit + 1) || bytes.size() > kCopyLimit) {
      Refuse(path, "cannot be read whole; left as it is");
      return;
    }
    platform::WriteOptions options;
    options.mode = static_cast<int>(mode);
    options.owner = static_cast<int>(uid);
    options.group = static_cast<int>(gid);
    if (!platform::WriteWholeFile(path, bytes, options, &why)) {
      err << "talven-setup: cannot replace " << path << ": " << why << "\n";
      failed = true;
      return;
    }
    out << path << ": " << platform::UserName(uid) << ":"
        << platform::GroupName(gid) << " " << ModeText(mode)
        << ", a fresh copy (was " << Describe(was) << ")\n";
    if (!IsData(BaseName(path))) {
      err << "talven-setup: warning: " << path << " was "
          << (was.uid != uid ? platform::UserName(was.uid) + "'s"
                             : std::string("writable by others"))
          << "; check what it holds before anyone uses the installation\n";
    }
    ++changed;
  }

  // SETUP.EXE becomes a link to this program.
  void LinkSetupHere(const std::string& path, const std::string& was) {
    const std::string self = platform::SelfExecutable();
    std::string why = "cannot find this program";
    if (self.empty() || !platform::MakeSymlink(self, path, &why)) {
      Refuse(path, "(" + was + ") cannot be replaced: " + why);
      return;
    }
    out << path << ": a link to " << self << " (was " << was << ")\n";
    ++changed;
  }

  void ShareSetupLink(const std::string& path) {
    const std::string target = platform::LinkTarget(path);
    const std::string real = platform::RealPath(path);
    if (real.empty()) {
      LinkSetupHere(path, "a link to " + target + ", which is missing");
      return;
    }
    const std::optional<platform::Ownership> file = platform::OwnershipOf(real);
    const std::optional<platform::Ownership> holder =
        platform::OwnershipOf(shared::DirectoryOf(real));
    if (!file || !holder || !file->regular || !Trusted(*file, uid) ||
        !Trusted(*holder, uid)) {
      LinkSetupHere(path, "a link to " + real + ", which others can change");
      return;
    }
    out << path << ": a link to " << real << ", left as it is\n";
  }

  void ShareFile(const std::string& name, unsigned mode) {
    const std::string path = dir + "/" + name;
    const std::optional<platform::Ownership> was = platform::OwnershipOf(path);
    if (!was.has_value()) return;
    const bool setup = shared::UpperCase(name) == "SETUP.EXE";
    if (was->link) {
      if (setup) {
        ShareSetupLink(path);
        return;
      }
      Refuse(path, "is a symbolic link (to " + platform::LinkTarget(path) +
                       "); left alone: remove it, or put a file of " +
                       platform::UserName(uid) + "'s in its place");
      return;
    }
    if (!was->regular) {
      Refuse(path, "is not a regular file; left alone");
      return;
    }
    if (was->links > 1 && NamesHere(was->id) < was->links) {
      Refuse(path, "has " + std::to_string(was->links) +
                       " names, some outside " + dir +
                       "; left alone: it may be another file of the system");
      return;
    }
    if (!OthersCouldWrite(*was, uid, gid, mode)) {
      SetInPlace(path, *was, mode);
    } else if (setup) {
      LinkSetupHere(path,
                    was->uid != uid
                        ? "a program of " + platform::UserName(was->uid) + "'s"
                        : "a program others could change");
    } else {
      ReplaceWithCopy(path, *was, mode);
    }
  }

  static std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
  }
};

}  // namespace

std::optional<unsigned> SharedModeFor(const std::string& name) {
  const std::string n = shared::UpperCase(name);
  if (IsData(n)) return 0660;  // archives: a shell may still finish a record
  if (n == "TALVEN.TOML") return 0600;
  if (n == "TALVEN.SET" || n == "TALVEN.MAN" || n == "TALVEN.SUB" ||
      n == "TALVEN.USR") {
    return 0640;
  }
  if (n == "TALVEN.PIF" || n == "LOGO.TXT" || n == "TALVEN.SYS") return 0644;
  if (n.size() == 12 && n.compare(0, 5, "START") == 0 &&
      n.compare(8, 4, ".BAT") == 0) {
    return 0644;
  }
  if (n == "SETUP.EXE") return 0755;
  return std::nullopt;
}

int RunShare(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const std::string given = AbsoluteLexical(line.operands[0]);
  const std::string& group = line.operands[1];
  const std::optional<unsigned> gid = platform::GroupNumber(group);
  if (!gid.has_value()) {
    err << "talven-setup: there is no group " << group << "\n";
    return 1;
  }
  // The directory itself, not a link to it, is what gets shared.
  const std::string real = platform::RealPath(given);
  const std::string dir = real.empty() ? given : real;
  if (!platform::IsReadableFile(platform::LinuxPath(dir + "/TALVEN.SET"))) {
    err << "talven-setup: " << given << " holds no installation (TALVEN.SET)\n";
    return 1;
  }
  Share sh{dir, platform::EffectiveUser(), *gid, out, err, {}, 0, false};
  const std::optional<platform::Ownership> dir_was = platform::OwnershipOf(dir);
  if (!dir_was || !dir_was->directory) {
    err << "talven-setup: " << dir << " is not a directory\n";
    return 1;
  }
  sh.SetInPlace(dir, *dir_was, 0755);
  if (sh.failed) return 1;

  // The group finds a log to write (only the administrator can create one
  // from now on).
  const std::string log = platform::LinuxPath(dir + "/TALVEN.LOG");
  if (!platform::OwnershipOf(log).has_value()) {
    shared::Settings s;
    s.system_drive = "C";
    s.system_directory = dir.substr(1);
    std::string why;
    if (!shared::CreateLog(s, &why)) {
      err << "talven-setup: " << why << "\n";
      return 1;
    }
    out << log << ": created\n";
    ++sh.changed;
  }
  sh.names = platform::DirectoryNames(dir);
  std::sort(sh.names.begin(), sh.names.end());
  for (const std::string& name : sh.names) {
    const std::optional<unsigned> mode = SharedModeFor(name);
    if (mode.has_value()) sh.ShareFile(name, *mode);
  }
  if (sh.changed == 0 && !sh.failed) {
    out << dir << ": nothing needed changing\n";
  }
  return sh.failed ? 1 : 0;
}

}  // namespace setup
