// The processes that carry a title with a marker, read from /proc: the
// title from cmdline, the real user from status, the session, the terminal
// and the start from stat, the idle time from the terminal's access time.
#include "platform/processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/owned_fd.h"

namespace platform {
namespace {

// At most limit bytes of a file of /proc; empty when it cannot be read.
std::string ReadProcFile(const std::string& path, size_t limit) {
  const OwnedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.Valid()) return "";
  std::string out;
  char buf[4096];
  while (out.size() < limit) {
    const ssize_t n =
        ::read(fd.Get(), buf, std::min(sizeof buf, limit - out.size()));
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

bool AllDigits(const char* name) {
  if (*name == '\0') return false;
  for (const char* p = name; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
  }
  return true;
}

// The fields of /proc/PID/stat after the command name in parentheses
// (which may hold blanks): field 3, the state, comes first.
std::vector<std::string> StatFields(const std::string& stat) {
  std::vector<std::string> fields;
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return fields;
  size_t at = close + 1;
  while (at < stat.size()) {
    while (at < stat.size() && stat[at] == ' ') ++at;
    const size_t end = stat.find(' ', at);
    if (at < stat.size()) fields.push_back(stat.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end;
  }
  return fields;
}

long Number(const std::vector<std::string>& fields, size_t field) {
  // Field numbers as proc(5) counts them, from 1; fields[0] is field 3.
  if (field < 3 || field - 3 >= fields.size()) return 0;
  return std::strtol(fields[field - 3].c_str(), nullptr, 10);
}

// The real user of a process, from the "Uid:" line of status.
bool RealUser(const std::string& status, unsigned* uid) {
  const size_t at = status.find("\nUid:");
  if (at == std::string::npos) return false;
  *uid =
      static_cast<unsigned>(std::strtoul(status.c_str() + at + 5, nullptr, 10));
  return true;
}

// The terminal's device path: standard input when it names a device (only
// the owner and root may look), else the device number of stat for the
// usual terminals.
std::string TerminalOf(long pid, long tty_nr) {
  char link[256];
  const std::string fd0 = "/proc/" + std::to_string(pid) + "/fd/0";
  const ssize_t n = ::readlink(fd0.c_str(), link, sizeof link - 1);
  if (n > 0) {
    std::string path(link, static_cast<size_t>(n));
    struct stat st;
    if (path.rfind("/dev/", 0) == 0 && path != "/dev/null" &&
        ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode)) {
      return path;
    }
  }
  if (tty_nr == 0) return "";
  const unsigned major_nr = major(static_cast<dev_t>(tty_nr));
  const unsigned minor_nr = minor(static_cast<dev_t>(tty_nr));
  if (major_nr >= 136 && major_nr <= 143) {
    return "/dev/pts/" + std::to_string((major_nr - 136) * 256 + minor_nr);
  }
  if (major_nr == 4 && minor_nr < 64)
    return "/dev/tty" + std::to_string(minor_nr);
  if (major_nr == 4) return "/dev/ttyS" + std::to_string(minor_nr - 64);
  return "";
}

// Seconds since the epoch at which the machine started.
int64_t BootTime() {
  const std::string stat = ReadProcFile("/proc/stat", 1 << 16);
  const size_t at = stat.find("\nbtime ");
  if (at == std::string::npos) return 0;
  return std::strtoll(stat.c_str() + at + 7, nullptr, 10);
}

}  // namespace

std::optional<int64_t> TerminalIdleSeconds(const std::string& device) {
  struct stat st;
  if (device.empty() || ::stat(device.c_str(), &st) != 0) return std::nullopt;
  const int64_t idle = static_cast<int64_t>(::time(nullptr)) - st.st_atime;
  return idle < 0 ? 0 : idle;
}

std::vector<TitledProcess> ProcessesTitled(const std::string& marker,
                                           bool all_accounts) {
  std::vector<TitledProcess> found;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return found;
  const unsigned me = ::geteuid();
  const long ticks = ::sysconf(_SC_CLK_TCK);
  const int64_t boot = BootTime();
  while (const struct dirent* e = ::readdir(proc)) {
    if (!AllDigits(e->d_name)) continue;
    const std::string dir = std::string("/proc/") + e->d_name;
    std::string title = ReadProcFile(dir + "/cmdline", 4096);
    title = title.substr(0, title.find('\0'));
    if (title.rfind(marker, 0) != 0) continue;
    TitledProcess p;
    p.pid = std::strtol(e->d_name, nullptr, 10);
    if (!RealUser(ReadProcFile(dir + "/status", 1 << 14), &p.uid)) continue;
    if (!all_accounts && p.uid != me) continue;
    const std::vector<std::string> fields =
        StatFields(ReadProcFile(dir + "/stat", 4096));
    p.title = title;
    p.session = Number(fields, 6);
    p.terminal = TerminalOf(p.pid, Number(fields, 7));
    if (ticks > 0 && boot > 0 && fields.size() > 22 - 3) {
      p.started =
          boot + std::strtoll(fields[22 - 3].c_str(), nullptr, 10) / ticks;
    }
    if (const auto idle = TerminalIdleSeconds(p.terminal))
      p.idle_seconds = *idle;
    found.push_back(p);
  }
  ::closedir(proc);
  std::sort(found.begin(), found.end(),
            [](const TitledProcess& a, const TitledProcess& b) {
              return a.pid < b.pid;
            });
  return found;
}

bool SessionHasProcesses(long session, unsigned uid) {
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return false;
  bool found = false;
  while (const struct dirent* e = ::readdir(proc)) {
    if (!AllDigits(e->d_name)) continue;
    const std::string dir = std::string("/proc/") + e->d_name;
    const std::vector<std::string> fields =
        StatFields(ReadProcFile(dir + "/stat", 4096));
    unsigned owner = 0;
    if (Number(fields, 6) == session &&
        RealUser(ReadProcFile(dir + "/status", 1 << 14), &owner) &&
        owner == uid) {
      found = true;
      break;
    }
  }
  ::closedir(proc);
  return found;
}

int64_t EpochSeconds() { return static_cast<int64_t>(::time(nullptr)); }

namespace {

// The notes in one directory of the account's, if it is the account's.
void NotesIn(const std::string& dir, unsigned uid,
             std::vector<FoundSeatNote>* notes) {
  struct stat st;
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
      st.st_uid != uid) {
    return;
  }
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  std::vector<std::string> names;
  while (const struct dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.rfind("seat-", 0) == 0 && name.size() > 5) names.push_back(name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = dir + "/" + name;
    struct stat fst;
    {
      const OwnedFd fd(
          ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
      if (!fd.Valid() || ::fstat(fd.Get(), &fst) != 0 ||
          !S_ISREG(fst.st_mode) || fst.st_uid != uid) {
        continue;
      }
    }
    FoundSeatNote note;
    note.uid = uid;
    note.bytes = ReadProcFile(path, 4096);
    // The shells name a note after the terminal with "/" made "-".
    std::string terminal = name.substr(5);
    std::string device = "/dev/" + terminal;
    for (char& c : terminal) c = c == '-' ? '/' : c;
    if (::access(("/dev/" + terminal).c_str(), F_OK) == 0) {
      device = "/dev/" + terminal;
    }
    note.terminal = device;
    notes->push_back(note);
  }
}

void NotesOf(unsigned uid, const char* home,
             std::vector<FoundSeatNote>* notes) {
  NotesIn("/run/user/" + std::to_string(uid) + "/talven", uid, notes);
  if (home != nullptr && home[0] == '/') {
    NotesIn(std::string(home) + "/.local/state/talven", uid, notes);
  }
}

}  // namespace

std::vector<FoundSeatNote> SeatNotes(bool all_accounts) {
  std::vector<FoundSeatNote> notes;
  if (!all_accounts) {
    const uid_t me = ::geteuid();
    const struct passwd* pw = ::getpwuid(me);
    NotesOf(me, pw != nullptr ? pw->pw_dir : nullptr, &notes);
    return notes;
  }
  // Every account of the password database, and every runtime directory
  // (an account may come from elsewhere, such as a directory service).
  std::vector<unsigned> seen;
  ::setpwent();
  while (const struct passwd* pw = ::getpwent()) {
    if (std::find(seen.begin(), seen.end(), pw->pw_uid) != seen.end()) continue;
    seen.push_back(pw->pw_uid);
    NotesOf(pw->pw_uid, pw->pw_dir, &notes);
  }
  ::endpwent();
  if (DIR* run = ::opendir("/run/user")) {
    while (const struct dirent* e = ::readdir(run)) {
      if (!AllDigits(e->d_name)) continue;
      const unsigned uid =
          static_cast<unsigned>(std::strtoul(e->d_name, nullptr, 10));
      if (std::find(seen.begin(), seen.end(), uid) != seen.end()) continue;
      NotesIn(std::string("/run/user/") + e->d_name + "/talven", uid, &notes);
    }
    ::closedir(run);
  }
  return notes;
}

}  // namespace platform
