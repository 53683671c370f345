// Fuzz target of LinuxPath over arbitrary strings, run in a scratch tree of
// names that differ only in case. The result never holds a backslash or an
// empty component, is absolute exactly for an absolute DOS path, and maps to
// itself.
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Alpha/beta/GAMMA.TXT, ALPHA (a second spelling), Menu/Sub and a file
// "dos.bat" beside them; the fuzzer is current in the scratch directory.
void MakeTree() {
  static const bool made = [] {
    const std::string& root = fuzz_support::ScratchDir();
    for (const char* dir :
         {"/Alpha", "/Alpha/beta", "/ALPHA", "/Menu", "/Menu/Sub"}) {
      ::mkdir((root + dir).c_str(), 0777);
    }
    fuzz_support::WriteWholeFile(root + "/Alpha/beta/GAMMA.TXT", "g");
    fuzz_support::WriteWholeFile(root + "/dos.bat", "d");
    return platform::ChangeDir(root);
  }();
  FUZZ_CHECK(made);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MakeTree();
  const std::string dos = fuzz_support::Bytes(data, size);
  const std::string linux_path = platform::LinuxPath(dos);

  FUZZ_CHECK(linux_path.empty() == dos.empty());
  FUZZ_CHECK(linux_path.find('\\') == std::string::npos);
  FUZZ_CHECK(linux_path.find("//") == std::string::npos);
  // "X:NAME" is relative (the current directory of drive X); a separator
  // after the drive, or first, makes the path absolute.
  const std::string rest =
      dos.size() >= 2 && dos[1] == ':' ? dos.substr(2) : dos;
  const bool absolute = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
  FUZZ_CHECK(absolute == (!linux_path.empty() && linux_path[0] == '/'));
  // A name with a NUL byte cannot reach the file system unchanged, and a
  // result with ":" second would read as a drive; the rest map to themselves.
  if (dos.find('\0') == std::string::npos &&
      !(linux_path.size() >= 2 && linux_path[1] == ':')) {
    FUZZ_CHECK(platform::LinuxPath(linux_path) == linux_path);
  }
  return 0;
}
