// The process title in the argument area, as long-running daemons set it:
// the environment strings that follow the arguments are copied away, then
// the whole run of bytes from argv[0] to the end of the last string that
// follows it holds the title and zeros. /proc/PID/cmdline then reads the
// title (the kernel follows a title past the end of the arguments into the
// area of the environment).
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/processes.h"

extern char** environ;

namespace platform {
namespace {

char* area = nullptr;
size_t area_size = 0;

}  // namespace

void KeepArgumentArea(int argc, char** argv) {
  if (area != nullptr || argc <= 0 || argv == nullptr || argv[0] == nullptr) {
    return;
  }
  char* end = argv[0] + std::strlen(argv[0]) + 1;
  for (int i = 1; i < argc && argv[i] == end; ++i) {
    end = argv[i] + std::strlen(argv[i]) + 1;
  }
  size_t count = 0;
  while (environ != nullptr && environ[count] != nullptr) ++count;
  // The environment strings right after the arguments join the area; they
  // are copied first, so that getenv keeps finding them.
  const bool follows = count > 0 && environ[0] == end;
  if (follows) {
    char** copy = static_cast<char**>(std::malloc((count + 1) * sizeof(char*)));
    size_t copied = 0;
    while (copy != nullptr && copied < count) {
      copy[copied] = strdup(environ[copied]);
      if (copy[copied] == nullptr) break;
      ++copied;
    }
    if (copy == nullptr || copied < count) {
      // Out of memory: the environment stays where it is, and so the title
      // keeps to the arguments' room.
      for (size_t i = 0; i < copied; ++i) std::free(copy[i]);
      std::free(copy);
    } else {
      for (size_t i = 0; i < count && environ[i] == end; ++i) {
        end = environ[i] + std::strlen(environ[i]) + 1;
      }
      copy[count] = nullptr;
      environ = copy;
    }
  }
  area = argv[0];
  area_size = static_cast<size_t>(end - argv[0]);
}

void SetProcessTitle(const std::string& title) {
  if (area == nullptr || area_size < 2) return;
  const size_t n = std::min(title.size(), area_size - 1);
  std::copy_n(title.data(), n, area);
  std::memset(area + n, 0, area_size - n);
}

}  // namespace platform
