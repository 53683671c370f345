// Helpers shared by the unit and screen tests: a temporary directory that is
// current while a test runs, a fresh scripted platform, and screen text.
#pragma once

#include <string>

#include "platform/script.h"
#include "shared/screen.h"

// Defined when AddressSanitizer instruments the build (GCC and clang).
#if defined(__SANITIZE_ADDRESS__)
#define TALVEN_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALVEN_UNDER_ASAN 1
#endif
#endif

namespace testing_support {

// Makes a fresh directory under /tmp, changes into it, and on destruction
// changes back and removes it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // path() without its leading "/", as a system directory setting.
  std::string SystemDirectory() const { return path_.substr(1); }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  std::string old_cwd_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// One row of a screen as UTF-8 glyphs.
std::string Row(const shared::Screen& s, int row);
// Columns col..col+len-1 of a row, as code page 437 bytes.
std::string Text(const shared::Screen& s, int row, int col, int len);
uint8_t Attr(const shared::Screen& s, int row, int col);

}  // namespace testing_support
