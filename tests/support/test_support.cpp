// Test helpers: temporary directories, files and screen text.
#include "tests/support/test_support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/cp437.h"

namespace testing_support {

// Gives tests a scratch directory, whole-file reads and writes, and access to screen cells by row
// and column counted from 1. The constructor remembers the old current directory before entering
// the new one, and the destructor depends on that to go back.
TempDir::TempDir() {
  char tmpl[] = "/tmp/talven-test-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
  old_cwd_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  // The error_code overloads keep the destructor from throwing. The directory is left before it is
  // removed, and owner rights are restored first in case a test took them away.
  std::error_code ec;
  std::filesystem::current_path(old_cwd_, ec);
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  // A file that cannot be opened reads as an empty string, just like an empty file.
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string Row(const shared::Screen& s, int row) {
  std::string out;
  for (const auto& cell : s.grid.cells[row - 1]) {
    out += platform::Cp437ToUtf8(cell.ch);
  }
  return out;
}

std::string Text(const shared::Screen& s, int row, int col, int len) {
  std::string out;
  // Stops at column 80, so column 78 with length 5 gives three bytes.
  for (int c = col; c < col + len && c <= 80; ++c) {
    out += static_cast<char>(s.grid.cells[row - 1][c - 1].ch);
  }
  return out;
}

uint8_t Attr(const shared::Screen& s, int row, int col) {
  return s.grid.cells[row - 1][col - 1].attr;
}

}  // namespace testing_support
