// Screen dumps and their comparison with the expected screens.
#include "tests/screens/golden_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/cp437.h"

namespace golden {

namespace {

// Turns a screen grid into text and compares it byte for byte with a stored file. DumpGrid walks
// the attributes twice: the first pass hands out letters, the second prints every cell with them.
// MatchesGolden reads the file GoldenPath names, or overwrites it when the environment asks for
// that. A change to the dump's format therefore makes the stored screens differ, even where the
// program shows the same.
constexpr char kLetters[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// Leaves out the terminating zero: 26 + 26 + 10 = 62 letters.
constexpr size_t kLetterCount = sizeof(kLetters) - 1;

// A final line end adds no empty line, so "a\nb\n" gives two lines.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Only the exact value "1" counts; unset, empty or "0" leaves the comparison on.
bool UpdateRequested() {
  const char* value = std::getenv("TALVEN_UPDATE_GOLDEN");
  return value != nullptr && std::string(value) == "1";
}

}  // namespace

std::string DumpScreen(const shared::Screen& s) { return DumpGrid(s.grid); }

std::string DumpGrid(const platform::Grid& g) {
  std::string out;
  for (int row = 0; row < platform::kRows; ++row) {
    for (int col = 0; col < platform::kCols; ++col) {
      out += platform::Cp437ToUtf8(g.cells[row][col].ch);
    }
    out += '\n';
  }
  out += "--\n";

  // Letters by first appearance, so that a screen reads the same whatever
  // the colour numbers of the installation.
  std::vector<int> letter_of(256, -1);
  // Maps a letter's index back to its attribute, the inverse of letter_of, where -1 means not seen
  // yet. If 1E comes first and 1F next, they get 0 and 1, printed as a and b.
  std::vector<uint8_t> order;
  for (int row = 0; row < platform::kRows; ++row) {
    for (int col = 0; col < platform::kCols; ++col) {
      const uint8_t attr = g.cells[row][col].attr;
      if (letter_of[attr] < 0) {
        letter_of[attr] = static_cast<int>(order.size());
        order.push_back(attr);
      }
    }
  }
  out += "attributes";
  for (size_t i = 0; i < order.size(); ++i) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X", order[i]);
    out += ' ';
    // From the 63rd attribute on the letter is '?', though the legend still gives each one's own
    // value.
    out += i < kLetterCount ? kLetters[i] : '?';
    out += '=';
    out += hex;
  }
  out += '\n';
  for (int row = 0; row < platform::kRows; ++row) {
    for (int col = 0; col < platform::kCols; ++col) {
      // The cast cannot meet -1, as the first pass gave every attribute in the grid an index.
      const size_t i = static_cast<size_t>(letter_of[g.cells[row][col].attr]);
      out += i < kLetterCount ? kLetters[i] : '?';
    }
    out += '\n';
  }
  out += "cursor " + std::to_string(g.cursor_row) + " " +
         std::to_string(g.cursor_col) + " " +
         (g.cursor_visible ? "visible" : "hidden") + "\n";
  return out;
}

std::string GoldenPath(const std::string& name) {
  return std::string(TALVEN_SOURCE_DIR) + "/tests/screens/golden/" + name +
         ".txt";
}

::testing::AssertionResult MatchesGolden(const std::string& name,
                                         const std::string& dump) {
  const std::string path = GoldenPath(name);
  if (UpdateRequested()) {
    // Deliberate: the file is overwritten with what the program shows now.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << dump;
    // A stream that failed to open stays failed, so this one test covers opening as well as
    // writing.
    if (!out) return ::testing::AssertionFailure() << "cannot write " << path;
    return ::testing::AssertionSuccess() << "wrote " << path;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return ::testing::AssertionFailure()
           << "no expected screen " << path << "; the program shows:\n"
           << dump;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  const std::string expected = buffer.str();
  if (expected == dump) return ::testing::AssertionSuccess();

  const std::vector<std::string> want = SplitLines(expected);
  const std::vector<std::string> got = SplitLines(dump);
  size_t line = 0;
  while (line < want.size() && line < got.size() && want[line] == got[line]) {
    ++line;
  }
  auto failure = ::testing::AssertionFailure();
  failure << "screen differs from " << path << " first at line " << line + 1
          << "\n  expected: "
          << (line < want.size() ? want[line] : std::string("<end>"))
          << "\n  shown:    "
          << (line < got.size() ? got[line] : std::string("<end>"))
          << "\n---- expected ----\n"
          << expected << "---- shown ----\n"
          << dump;
  return failure;
}

}  // namespace golden
