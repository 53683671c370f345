// Fuzz target of the terminal output encoder: a run of screens made from the
// input goes through EncodeCells and EncodeRest as the console sends them
// (with EncodeClear after the terminal library had the terminal, EncodeMove
// and EncodeReset between them) for one of a few terminal descriptions, in
// one of a few places on the terminal (filling it, centred in a larger one,
// all rows but one in 24 rows), and the bytes are played on a small model of
// an ANSI terminal. After each screen the model must show the grid, cell by
// cell (a blank shows only its background), and after a clear the margins
// in the terminal's own colours; wherever the encoder says it knows the
// cursor, the pen or the saved cursor, the model must have them there. The
// model knows only the sequences of the descriptions, so any other byte the
// encoder sends is a failure too.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/term_output.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using platform::Cell;
using platform::CellRows;
using platform::kCols;
using platform::kRows;
using platform::Pen;
using platform::TermCaps;
using platform::TermState;
using platform::View;

constexpr char kLineDrawing[] = "jklmnqtuvwx";

// An xterm-like terminal: every move, 256 colours, wrap with the delayed
// line end, back-colour erase, UTF-8.
TermCaps Xterm() {
  TermCaps c;
  c.cup = "\033[%i%p1%d;%p2%dH";
  c.hpa = "\033[%i%p1%dG";
  c.vpa = "\033[%i%p1%dd";
  c.cuf = "\033[%p1%dC";
  c.cuf1 = "\033[C";
  c.cub = "\033[%p1%dD";
  c.cub1 = "\b";
  c.cuu = "\033[%p1%dA";
  c.cuu1 = "\033[A";
  c.cud = "\033[%p1%dB";
  c.cud1 = "\n";
  c.cr = "\r";
  c.nel = "\033E";
  c.sgr0 = "\033(B\033[m";
  c.setaf = "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  c.setab =
      "\033[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
  c.bold = "\033[1m";
  c.blink = "\033[5m";
  c.rev = "\033[7m";
  c.smacs = "\033(0";
  c.rmacs = "\033(B";
  c.ech = "\033[%p1%dX";
  c.el = "\033[K";
  c.clear_all = "\033[H\033[2J";
  c.rmam = "\033[?7l";
  c.smam = "\033[?7h";
  c.smul = "\033[4m";
  c.sc = "\0337";
  c.rc = "\0338";
  c.dec_save = true;
  for (const char* p = kLineDrawing; *p != 0; ++p)
    c.acs[static_cast<unsigned char>(*p)] = *p;
  c.am = true;
  c.xenl = true;
  c.bce = true;
  c.colors = 256;
  c.utf8 = true;
  c.plain_line_feed = true;
  return c;
}

// A console that wraps at once after the last column (so the corner is
// written with the wrap turned off), eight colours, no erase of characters,
// no column moves, a line that adds a carriage return to a line feed; UTF-8.
TermCaps Console() {
  TermCaps c = Xterm();
  c.hpa.clear();
  c.vpa.clear();
  c.ech.clear();
  c.nel.clear();
  c.sgr0 = "\033[0m";
  c.setaf = "\033[3%p1%dm";
  c.setab = "\033[4%p1%dm";
  c.xenl = false;
  c.colors = 8;
  c.plain_line_feed = false;
  return c;
}

// A terminal without colours, underline or back-colour erase, line drawing
// through shift-out and shift-in, plain ASCII, only absolute moves and
// single steps.
TermCaps Plain() {
  TermCaps c;
  c.cup = "\033[%i%p1%d;%p2%dH";
  c.cuf1 = "\033[C";
  c.cub1 = "\b";
  c.cuu1 = "\033[A";
  c.cud1 = "\n";
  c.cr = "\r";
  c.sgr0 = "\033[m\017";
  c.bold = "\033[1m";
  c.blink = "\033[5m";
  c.rev = "\033[7m";
  c.smacs = "\016";
  c.rmacs = "\017";
  c.el = "\033[K";
  c.clear_all = "\033[H\033[J";
  for (const char* p = kLineDrawing; *p != 0; ++p)
    c.acs[static_cast<unsigned char>(*p)] = *p;
  c.am = true;
  c.xenl = true;
  c.colors = 0;
  c.utf8 = false;
  return c;
}

// Sixteen colours, bright ones as 90-97 and 100-107, erasing in the
// terminal's own colours; UTF-8.
TermCaps Sixteen() {
  TermCaps c = Xterm();
  c.setaf = "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{82}%+%d%;m";
  c.setab = "\033[%?%p1%{8}%<%t4%p1%d%e%p1%{92}%+%d%;m";
  c.colors = 16;
  c.bce = false;
  c.sc.clear();
  c.rc.clear();
  c.dec_save = false;
  return c;
}

// A monochrome terminal on a slow line that pads (its delays go out as NUL
// characters), wrapping at once after the last column without a way to turn
// that off, so the corner goes in through insert mode; saves the cursor;
// plain ASCII with the line drawing of the alternate set.
TermCaps Mono() {
  TermCaps c;
  c.pad.baud = 9600;
  c.pad.pb = 1200;
  c.cup = "\033[%i%p1%d;%p2%dH$<5>";
  c.cuf = "\033[%p1%dC";
  c.cuf1 = "\033[C$<2>";
  c.cub1 = "\b";
  c.cuu1 = "\033[A$<2>";
  c.cud1 = "\n";
  c.cr = "\r";
  c.sgr0 = "\033[m\017$<2>";
  c.bold = "\033[1m$<2>";
  c.blink = "\033[5m$<2>";
  c.rev = "\033[7m$<2>";
  c.smul = "\033[4m$<2>";
  c.smacs = "\016";
  c.rmacs = "\017";
  c.el = "\033[K$<3>";
  c.sc = "\0337";
  c.rc = "\0338";
  c.smir = "\033[4h";
  c.rmir = "\033[4l";
  for (std::string* plain :
       {&c.cuf1, &c.cuu1, &c.sgr0, &c.bold, &c.blink, &c.rev, &c.smul, &c.el}) {
    *plain = platform::ApplyPadding(*plain, c.pad);
  }
  c.clear_all = platform::ApplyPadding("\033[H\033[J$<2*>", c.pad, kRows);
  c.dec_save = true;
  for (const char* p = kLineDrawing; *p != 0; ++p)
    c.acs[static_cast<unsigned char>(*p)] = *p;
  c.am = true;
  c.xenl = false;
  c.colors = 0;
  c.utf8 = false;
  c.plain_line_feed = true;
  return c;
}

// Eight colours, wrapping at once without a way to turn that off, the
// corner written by inserting a character; no saved cursor; UTF-8.
TermCaps Ansi() {
  TermCaps c = Console();
  c.rmam.clear();
  c.smam.clear();
  c.sc.clear();
  c.rc.clear();
  c.dec_save = false;
  c.ich = "\033[%p1%d@";
  c.bce = false;
  return c;
}

// Where the grid goes: filling 80x25, centred in 84x28, or in 80x24 with a
// row left out (chosen at each clear).
constexpr int kMaxRows = 28;
constexpr int kMaxCols = 84;

View ViewOf(int kind) {
  View v;
  if (kind == 1) {
    v.term_rows = kMaxRows;
    v.term_cols = kMaxCols;
    v.top = (kMaxRows - kRows) / 2;
    v.left = (kMaxCols - kCols) / 2;
  } else if (kind == 2) {
    v.term_rows = kRows - 1;
    v.skip = kRows - 1;
  }
  return v;
}

// The terminal row of grid row r (0-based).
int TermRowOf(const View& v, int r) {
  return v.top + (v.skip >= 0 && r > v.skip ? r - 1 : r);
}

// What a cell of the model shows.
struct Shown {
  char32_t glyph = U'?';
  bool acs = false;
  Pen pen{-2, -2, false, false, false, false};  // no pen the encoder uses
};

struct Model {
  const TermCaps* caps = nullptr;
  int rows = kRows, cols = kCols;
  Shown cells[kMaxRows][kMaxCols];
  int row = 0, col = 0;
  bool pending_wrap = false;  // the last column written, the wrap delayed
  bool autowrap = true;
  bool insert = false;
  Pen pen;  // acs: the line-drawing set is selected
  bool saved = false;
  int saved_row = 0, saved_col = 0;
  Pen saved_pen;
  std::string failure;

  void Fail(const std::string& why) {
    if (failure.empty()) failure = why;
  }
  void Down() {
    if (row == rows - 1) {
      Fail("the screen scrolled");
      return;
    }
    ++row;
  }
  Shown Erased() const {
    Shown s;
    s.glyph = U' ';
    s.pen = Pen{};
    if (caps->bce) s.pen.bg = pen.bg;
    return s;
  }
  void Put(char32_t glyph) {
    if (pending_wrap && autowrap) {
      col = 0;
      Down();
    }
    pending_wrap = false;
    if (insert) {
      for (int k = cols - 1; k > col; --k) cells[row][k] = cells[row][k - 1];
    }
    Shown& s = cells[row][col];
    s.glyph = glyph;
    s.acs = pen.acs;
    s.pen = pen;
    s.pen.acs = false;
    if (col < cols - 1) {
      ++col;
    } else if (autowrap && caps->xenl) {
      pending_wrap = true;
    } else if (autowrap) {
      col = 0;
      Down();
    }
  }
  void Sgr(const std::vector<int>& params) {
    std::vector<int> p = params;
    if (p.empty()) p.push_back(0);
    for (size_t i = 0; i < p.size(); ++i) {
      const int n = p[i];
      if (n == 0) {
        const bool acs = pen.acs;
        pen = Pen{};
        pen.acs = acs;
      } else if (n == 1) {
        pen.bold = true;
      } else if (n == 4) {
        pen.underline = true;
      } else if (n == 5) {
        pen.blink = true;
      } else if (n == 7) {
        pen.reverse = true;
      } else if (n >= 30 && n <= 37) {
        pen.fg = n - 30;
      } else if (n >= 40 && n <= 47) {
        pen.bg = n - 40;
      } else if (n >= 90 && n <= 97) {
        pen.fg = n - 90 + 8;
      } else if (n >= 100 && n <= 107) {
        pen.bg = n - 100 + 8;
      } else if ((n == 38 || n == 48) && i + 2 < p.size() && p[i + 1] == 5) {
        (n == 38 ? pen.fg : pen.bg) = p[i + 2];
        i += 2;
      } else {
        Fail("unknown rendition " + std::to_string(n));
      }
    }
  }
  // One control sequence ESC [ params final.
  void Csi(bool private_mode, const std::vector<int>& p, char final) {
    auto arg = [&](size_t i, int fallback) {
      return i < p.size() && p[i] > 0 ? p[i] : fallback;
    };
    if (private_mode) {
      if (p.size() == 1 && p[0] == 7 && (final == 'h' || final == 'l')) {
        autowrap = final == 'h';
      } else {
        Fail("unknown private mode");
      }
      return;
    }
    if (final == 'h' || final == 'l') {
      if (p.size() == 1 && p[0] == 4) {
        insert = final == 'h';
      } else {
        Fail("unknown mode");
      }
      return;
    }
    if (final != 'm') pending_wrap = false;
    switch (final) {
      case 'H':
        row = arg(0, 1) - 1;
        col = arg(1, 1) - 1;
        break;
      case 'G':
        col = arg(0, 1) - 1;
        break;
      case 'd':
        row = arg(0, 1) - 1;
        break;
      case 'C':
        col += arg(0, 1);
        break;
      case 'D':
        col -= arg(0, 1);
        break;
      case 'A':
        row -= arg(0, 1);
        break;
      case 'B':
        row += arg(0, 1);
        break;
      case 'X':
        for (int k = 0; k < arg(0, 1) && col + k < cols; ++k) {
          cells[row][col + k] = Erased();
        }
        break;
      case '@': {
        const int n = arg(0, 1);
        for (int k = cols - 1; k >= col; --k) {
          cells[row][k] = k - n >= col ? cells[row][k - n] : Erased();
        }
        break;
      }
      case 'K':
        if (!p.empty() && p[0] != 0) Fail("unknown line erase");
        for (int k = col; k < cols; ++k) cells[row][k] = Erased();
        break;
      case 'J':
        if (p.size() != 1 || (p[0] != 2 && p[0] != 0)) {
          if (!p.empty()) Fail("unknown screen erase");
        }
        for (int r = 0; r < rows; ++r) {
          for (int k = 0; k < cols; ++k) {
            if (r > row || (r == row && k >= col) || (!p.empty() && p[0] == 2))
              cells[r][k] = Erased();
          }
        }
        break;
      case 'm':
        Sgr(p);
        break;
      default:
        Fail(std::string("unknown sequence ending in ") + final);
    }
    if (row < 0 || row >= rows || col < 0 || col >= cols) {
      Fail("the cursor left the screen");
      row = row < 0 ? 0 : (row >= rows ? rows - 1 : row);
      col = col < 0 ? 0 : (col >= cols ? cols - 1 : col);
    }
  }
  void Play(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size() && failure.empty()) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 033) {
        if (i + 1 >= bytes.size()) return Fail("a lone escape");
        const char next = bytes[i + 1];
        if (next == '[') {
          size_t j = i + 2;
          const bool private_mode = j < bytes.size() && bytes[j] == '?';
          if (private_mode) ++j;
          std::vector<int> params;
          int n = 0;
          bool any = false;
          for (; j < bytes.size(); ++j) {
            const char c = bytes[j];
            if (c >= '0' && c <= '9') {
              n = n * 10 + (c - '0');
              any = true;
              if (n > 100000) n = 100000;
            } else if (c == ';') {
              params.push_back(any ? n : 0);
              n = 0;
              any = false;
            } else {
              break;
            }
          }
          if (j >= bytes.size()) return Fail("an unended sequence");
          if (any || !params.empty()) params.push_back(any ? n : 0);
          Csi(private_mode, params, bytes[j]);
          i = j + 1;
        } else if (next == '(' && i + 2 < bytes.size() &&
                   (bytes[i + 2] == '0' || bytes[i + 2] == 'B')) {
          pen.acs = bytes[i + 2] == '0';
          i += 3;
        } else if (next == 'E') {
          pending_wrap = false;
          col = 0;
          Down();
          i += 2;
        } else if (next == '7' && caps->dec_save) {
          // The place kept while the wrap is pending differs by terminal.
          if (pending_wrap) Fail("a save with the wrap pending");
          saved = true;
          saved_row = row;
          saved_col = col;
          saved_pen = pen;
          i += 2;
        } else if (next == '8' && caps->dec_save) {
          // Not every terminal keeps the line-drawing set with the cursor.
          if (!saved) Fail("a restore without a save");
          if (pen.acs || saved_pen.acs)
            Fail("a restore with the line-drawing set selected");
          pending_wrap = false;
          row = saved_row;
          col = saved_col;
          pen = saved_pen;
          i += 2;
        } else {
          return Fail("unknown escape");
        }
        continue;
      }
      if (b == '\r') {
        pending_wrap = false;
        col = 0;
      } else if (b == '\n') {
        // Unless the line leaves it alone, a line feed goes out with a
        // carriage return before it.
        pending_wrap = false;
        if (!caps->plain_line_feed) col = 0;
        Down();
      } else if (b == '\b') {
        pending_wrap = false;
        if (col > 0) --col;
      } else if (b == 0) {
        // A pad character.
      } else if (b == 016 || b == 017) {
        pen.acs = b == 016;
      } else if (b < 0x20 || b == 0x7F) {
        return Fail("an unknown control character");
      } else if (b < 0x80 || !caps->utf8) {
        Put(b);
      } else {
        // One UTF-8 sequence.
        const int len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
        if (len == 0 || i + static_cast<size_t>(len) > bytes.size()) {
          return Fail("broken UTF-8");
        }
        char32_t cp = b & (0x7F >> len);
        for (int k = 1; k < len; ++k) {
          const auto cont = static_cast<unsigned char>(bytes[i + k]);
          if ((cont & 0xC0) != 0x80) return Fail("broken UTF-8");
          cp = cp << 6 | (cont & 0x3F);
        }
        Put(cp);
        i += static_cast<size_t>(len);
        continue;
      }
      ++i;
    }
  }
};

bool IsBlank(uint8_t ch) { return ch == 0 || ch == 32 || ch == 255; }

bool ShowsBlank(const Shown& s) {
  return !s.acs && !s.pen.underline &&
         (s.glyph == U' ' || s.glyph == U'\u00A0');
}

// What a cell's look is on the model, and whether it is the grid's cell.
bool Matches(const TermCaps& caps, const Cell& want, const Shown& got) {
  const Pen pen = platform::PenOf(caps, want.attr);
  if (IsBlank(want.ch)) {
    if (!ShowsBlank(got)) return false;
    if (pen.reverse || got.pen.reverse) {
      return pen.reverse == got.pen.reverse && pen.fg == got.pen.fg;
    }
    return pen.bg == got.pen.bg;
  }
  if (!(got.pen == pen)) return false;
  if (caps.utf8)
    return !got.acs && got.glyph == platform::Cp437ToUnicode(want.ch);
  if (platform::Cp437IsLineDrawing(want.ch)) {
    for (const char* p = kLineDrawing; *p != 0; ++p) {
      if (got.acs && got.glyph == static_cast<char32_t>(*p)) return true;
    }
    return false;
  }
  return !got.acs &&
         got.glyph == static_cast<char32_t>(static_cast<unsigned char>(
                          platform::Cp437Ascii(want.ch)));
}

// The next byte of the input, 0 past its end.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool More() const { return at < size; }
  uint8_t Next() { return at < size ? data[at++] : 0; }
};

std::string PenText(const Pen& p) {
  return "fg " + std::to_string(p.fg) + " bg " + std::to_string(p.bg) +
         (p.bold ? " bold" : "") + (p.blink ? " blink" : "") +
         (p.reverse ? " reverse" : "") + (p.underline ? " underline" : "") +
         (p.acs ? " acs" : "");
}

std::string Place(int row, int col) {
  return std::to_string(row) + "," + std::to_string(col);
}

void Fail(const std::string& what, const char* after) {
  fuzz_support::Fail(__FILE__, __LINE__, (what + " " + after).c_str());
}

// A grid place the encoder believes in (0-based): a shown cell of the grid,
// where the model has the cursor.
bool ShownAt(const View& v, int term_row, int term_col, int row, int col) {
  return row >= 0 && row < kRows && col >= 0 && col < kCols && row != v.skip &&
         TermRowOf(v, row) == term_row && col + v.left == term_col;
}

bool ShownAt(const View& v, const Model& m, int row, int col) {
  return ShownAt(v, m.row, m.col, row, col);
}

void CheckBeliefs(const TermState& state, const Model& m, const char* after) {
  if (!m.failure.empty()) Fail(m.failure, after);
  const View& v = state.view;
  if ((state.row >= 0 || state.col >= 0) &&
      (!ShownAt(v, m, state.row, state.col) || m.pending_wrap)) {
    Fail("the encoder has the cursor at " + Place(state.row, state.col) +
             " of the grid, the terminal at " + Place(m.row, m.col),
         after);
  }
  if (state.pen_known && !(state.pen == m.pen)) {
    Fail("the encoder has the pen " + PenText(state.pen) + ", the terminal " +
             PenText(m.pen),
         after);
  }
  if (state.saved) {
    if (!m.saved ||
        !ShownAt(v, m.saved_row, m.saved_col, state.saved_row,
                 state.saved_col) ||
        !(m.saved_pen == state.saved_pen)) {
      Fail("the encoder has the cursor saved at " +
               Place(state.saved_row, state.saved_col) + " in " +
               PenText(state.saved_pen) + ", the terminal " +
               (m.saved ? "at " + Place(m.saved_row, m.saved_col) + " in " +
                              PenText(m.saved_pen)
                        : std::string("has none")),
           after);
    }
  }
}

// The cursor on grid cell (row, col), 1-based, or where the view leaves
// that row out, on a row next to it.
void CheckCursorOn(const View& v, const Model& m, int row, int col,
                   const char* after) {
  const int r = row - 1;
  const int c = col - 1;
  const bool there = r == v.skip
                         ? ShownAt(v, m, r - 1, c) || ShownAt(v, m, r + 1, c)
                         : ShownAt(v, m, r, c);
  if (!there) {
    Fail("the cursor should be on " + Place(row, col) +
             " of the grid, the terminal has it at " + Place(m.row, m.col),
         after);
  }
}

// Every shown cell of the grid in its place; after a clear, the terminal's
// cells around the grid blank in its own colours.
void CheckScreen(const TermCaps& caps, const View& v, const CellRows& cells,
                 const Model& m, bool margins_known) {
  bool in_grid[kMaxRows][kMaxCols] = {};
  for (int r = 0; r < kRows; ++r) {
    if (r == v.skip) continue;
    for (int c = 0; c < kCols; ++c) {
      const int tr = TermRowOf(v, r);
      const int tc = c + v.left;
      in_grid[tr][tc] = true;
      const Shown& got = m.cells[tr][tc];
      if (!Matches(caps, cells[r][c], got)) {
        Fail("cell " + Place(r + 1, c + 1) + " (character " +
                 std::to_string(cells[r][c].ch) + ", attribute " +
                 std::to_string(cells[r][c].attr) + ") shows glyph " +
                 std::to_string(got.glyph) +
                 (got.acs ? " (line drawing)" : "") + " in " + PenText(got.pen),
             "after the cells");
      }
    }
  }
  if (!margins_known) return;
  for (int tr = 0; tr < m.rows; ++tr) {
    for (int tc = 0; tc < m.cols; ++tc) {
      const Shown& got = m.cells[tr][tc];
      if (in_grid[tr][tc]) continue;
      if (!ShowsBlank(got) || got.pen.bg != -1 || got.pen.reverse) {
        Fail("the terminal's cell " + Place(tr, tc) +
                 " around the grid shows glyph " + std::to_string(got.glyph) +
                 " in " + PenText(got.pen),
             "after the cells");
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  static const TermCaps kProfiles[] = {Xterm(),   Console(), Plain(),
                                       Sixteen(), Mono(),    Ansi()};
  constexpr int kProfileCount = sizeof(kProfiles) / sizeof(kProfiles[0]);
  const uint8_t first = in.Next();
  const TermCaps& caps = kProfiles[first % kProfileCount];

  Model model;
  model.caps = &caps;
  TermState state;
  state.view = ViewOf(first / kProfileCount % 3);
  model.rows = state.view.term_rows;
  model.cols = state.view.term_cols;
  bool margins_known = false;
  static CellRows cells;
  for (auto& row : cells) {
    for (Cell& cell : row) cell = Cell{' ', 0x07};
  }
  int focus_row = 1;
  int focus_col = 1;
  for (int frame = 0; frame < 32 && in.More(); ++frame) {
    const uint8_t how = in.Next();
    const int edits = how >> 4;
    for (int e = 0; e < edits; ++e) {
      const int r = in.Next() % kRows;
      const int c = in.Next() % kCols;
      const uint8_t ch = in.Next();
      const uint8_t attr = in.Next();
      const int run = 1 + in.Next() % kCols;
      for (int k = 0; k < run && c + k < kCols; ++k)
        cells[r][c + k] = {ch, attr};
    }
    std::string out;
    if (how & 1) {
      const uint8_t library = in.Next();
      if ((library & 0x80) == 0) {
        // As the console clears: the terminal library had the terminal
        // first (the normal attributes put back, then its own writing,
        // which leaves the cursor and the pen anywhere), and in 24 rows the
        // row left out may be another.
        if (state.pen_known) {
          platform::EncodeReset(caps, state, &out);
          model.Play(out);
          out.clear();
        }
        state.pen_known = false;
        state.saved = false;
        state.row = -1;
        state.col = -1;
        model.row = in.Next() % model.rows;
        model.col = in.Next() % model.cols;
        model.pending_wrap = false;
        const bool acs = model.pen.acs;
        model.pen = Pen{};
        model.pen.bold = (library & 1) != 0;
        model.pen.blink = (library & 2) != 0;
        model.pen.reverse = (library & 4) != 0;
        model.pen.underline = (library & 8) != 0;
        model.pen.acs = acs;
        if (state.view.skip >= 0) state.view.skip = in.Next() % kRows;
      }
      platform::EncodeClear(caps, cells, state, &out);
      model.Play(out);
      CheckBeliefs(state, model, "after a clear");
      out.clear();
      margins_known = true;
    }
    platform::EncodeCells(caps, cells, state, &out);
    model.Play(out);
    CheckBeliefs(state, model, "after the cells");
    CheckScreen(caps, state.view, cells, model, margins_known);
    out.clear();
    // The cursor rests on what has the focus until the next screen.
    if (how & 8) {
      focus_row = 1 + in.Next() % kRows;
      focus_col = 1 + in.Next() % kCols;
    }
    platform::EncodeRest(caps, focus_row, focus_col, state, &out);
    model.Play(out);
    CheckBeliefs(state, model, "after the rest");
    CheckCursorOn(state.view, model, focus_row, focus_col, "after the rest");
    out.clear();
    if (how & 2) {
      const int r = 1 + in.Next() % kRows;
      const int c = 1 + in.Next() % kCols;
      platform::EncodeMove(caps, r, c, state, &out);
      model.Play(out);
      CheckBeliefs(state, model, "after a move");
      CheckCursorOn(state.view, model, r, c, "after a move");
      out.clear();
    }
    if (how & 4) {
      platform::EncodeReset(caps, state, &out);
      model.Play(out);
      CheckBeliefs(state, model, "after a reset");
      FUZZ_CHECK(model.pen == Pen{});
    }
  }
  return 0;
}
