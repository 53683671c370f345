// DOS path names on the one Linux tree: every drive letter names the root,
// "\" and "/" both separate, and each component is found in its directory
// without regard to case, as DOS finds it.
#include <dirent.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// ASCII case folding; DOS names compare without regard to case.
char Fold(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameIgnoringCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (Fold(a[i]) != Fold(b[i])) return false;
  }
  return i == a.size() && b[i] == '\0';
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// A spelling of name in dir that differs from it only in case; empty when
// there is none.
// Choice: when several spellings differ only in case, the smallest in byte
// order wins, so the answer does not depend on the order of the directory.
std::string ScanComponent(const std::string& dir, const std::string& name) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return "";
  std::string best;
  while (struct dirent* e = readdir(d)) {
    if (SameIgnoringCase(name, e->d_name) &&
        (best.empty() || best > e->d_name)) {
      best = e->d_name;
    }
  }
  closedir(d);
  return best;
}

// The spelling under which name lies in dir: exact first, then any spelling
// that differs only in case; empty when there is none.
std::string FindComponent(const std::string& dir, const std::string& name) {
  const std::string joined = dir.empty()  ? name
                             : dir == "/" ? "/" + name
                                          : dir + "/" + name;
  if (Exists(joined)) return name;
  return ScanComponent(dir, name);
}

}  // namespace

// Maps a DOS path to the Linux path of the file it names.
// Choice: any one character followed by ":" at the start counts as a drive,
// so a blank drive setting still names the root. "X:NAME" is NAME in the
// current directory of drive X, as DOS reads it; every drive shares the one
// current directory, so it is NAME in the current directory.
std::string LinuxPath(const std::string& dos_path) {
  std::string rest = dos_path;
  if (rest.size() >= 2 && rest[1] == ':') rest = rest.substr(2);
  const bool absolute = !rest.empty() && IsSeparator(rest[0]);

  std::vector<std::string> parts;
  std::string part;
  for (char c : rest) {
    if (IsSeparator(c)) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);

  // A path whose every name is spelled as on disk is the common case: one
  // look at the whole path answers it, and only a miss walks the names.
  std::string exact = absolute ? "/" : "";
  for (const std::string& p : parts) {
    if (!exact.empty() && exact.back() != '/') exact += '/';
    exact += p;
  }
  if (!exact.empty() && Exists(exact)) return exact;
  // A name missing from a directory that is spelled as on disk (a file not
  // made yet, in another case): only that directory is searched.
  if (parts.size() >= 2 && parts.back() != "." && parts.back() != "..") {
    const std::string dir =
        exact.substr(0, exact.size() - parts.back().size() - 1);
    if (Exists(dir)) {
      const std::string found = ScanComponent(dir, parts.back());
      return dir + "/" + (found.empty() ? parts.back() : found);
    }
  }

  std::string out = absolute ? "/" : "";
  bool searching = true;
  for (const std::string& p : parts) {
    std::string name = p;
    if (searching && p != "." && p != "..") {
      const std::string found = FindComponent(out, p);
      if (found.empty()) {
        searching = false;
      } else {
        name = found;
      }
    }
    if (!out.empty() && out.back() != '/') out += '/';
    out += name;
  }
  if (out.empty() && !dos_path.empty()) out = ".";
  return out;
}

}  // namespace platform
