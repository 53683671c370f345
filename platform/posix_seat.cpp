// The seat: the account's private directory for the shell's notes, the
// terminal's name, and this process and its session.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "platform/platform.h"

namespace platform {
namespace {

// True when path is a directory (not a link) of this account that nobody
// else may write.
bool PrivateDirectory(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         st.st_uid == ::geteuid() && (st.st_mode & 022) == 0;
}

// parent/name made with mode 0700 when missing; empty unless it is private.
std::string PrivateSubdirectory(const std::string& parent,
                                const std::string& name) {
  if (!PrivateDirectory(parent)) return "";
  const std::string path = parent + "/" + name;
  ::mkdir(path.c_str(), 0700);
  return PrivateDirectory(path) ? path : "";
}

}  // namespace

// Choice: the account's home comes from the password database, not the
// environment, which the programs do not read.
std::string SeatDirectory() {
  const uid_t uid = ::geteuid();
  const std::string runtime = "/run/user/" + std::to_string(uid);
  std::string dir = PrivateSubdirectory(runtime, "talven");
  if (!dir.empty()) return dir;
  const struct passwd* pw = ::getpwuid(uid);
  if (pw == nullptr || pw->pw_dir == nullptr || pw->pw_dir[0] != '/') {
    return "";
  }
  const std::string home = pw->pw_dir;
  struct stat st;
  if (::stat(home.c_str(), &st) != 0 || st.st_uid != uid ||
      (st.st_mode & 022) != 0) {
    return "";
  }
  const std::string local = home + "/.local";
  ::mkdir(local.c_str(), 0700);
  const std::string state = local + "/state";
  ::mkdir(state.c_str(), 0700);
  return PrivateSubdirectory(state, "talven");
}

std::string SeatTerminalName() {
  char buf[PATH_MAX];
  if (::ttyname_r(0, buf, sizeof buf) != 0) return "";
  std::string name = buf;
  if (name.rfind("/dev/", 0) == 0) name = name.substr(5);
  for (char& c : name) {
    if (c == '/') c = '-';
  }
  return name;
}

long ProcessId() { return static_cast<long>(::getpid()); }

long SessionId() { return static_cast<long>(::getsid(0)); }

}  // namespace platform
