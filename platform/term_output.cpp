// The terminal output encoder: cells to bytes, with what the terminal shows
// kept in a TermState. Capabilities come from terminfo; the encoder chooses,
// for each change, the cheapest of the forms the capabilities offer.
#define NCURSES_WIDECHAR 1
#include "platform/term_output.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"

// term.h names every capability as a macro; none of them is used below.
#undef lines
#undef columns

namespace platform {
namespace {

// Terminal colour of each PC colour 0-7, by meaning (ANSI order: black,
// red, green, yellow, blue, magenta, cyan, white).
constexpr int kAnsiColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The terminal's capability string, or empty.
std::string Str(const char* name) {
  char* cap = tigetstr(const_cast<char*>(name));
  if (cap == nullptr || cap == reinterpret_cast<char*>(-1)) return {};
  return cap;
}

bool Flag(const char* name) { return tigetflag(const_cast<char*>(name)) > 0; }

// A capability with one or two numbers filled in and its padding applied;
// empty when it is absent.
std::string Expand(const TermCaps& caps, const std::string& cap, int a,
                   int b = 0) {
  if (cap.empty()) return {};
  const char* text = tiparm(cap.c_str(), a, b);
  return text == nullptr ? std::string() : ApplyPadding(text, caps.pad);
}

bool IsBlank(uint8_t ch) { return ch == 0 || ch == 32 || ch == 255; }

// The character of the alternate set for a box-drawing glyph 179-218 (the
// terminal's sets have single lines only, so double lines become single).
char AcsOf(uint8_t ch) {
  switch (ch) {
    case 179:
    case 186:
      return 'x';
    case 196:
    case 205:
      return 'q';
    case 180:
    case 181:
    case 182:
    case 185:
      return 'u';
    case 195:
    case 198:
    case 199:
    case 204:
      return 't';
    case 193:
    case 202:
    case 207:
    case 208:
      return 'v';
    case 194:
    case 203:
    case 209:
    case 210:
      return 'w';
    case 197:
    case 206:
    case 215:
    case 216:
      return 'n';
    case 183:
    case 184:
    case 187:
    case 191:
      return 'k';
    case 188:
    case 189:
    case 190:
    case 217:
      return 'j';
    case 192:
    case 200:
    case 211:
    case 212:
      return 'm';
    case 201:
    case 213:
    case 214:
    case 218:
      return 'l';
    default:
      return 0;
  }
}

// The bytes of a cell's glyph, and whether they are in the alternate set.
std::string Glyph(const TermCaps& caps, uint8_t ch, bool* acs) {
  *acs = false;
  if (IsBlank(ch)) return " ";
  if (caps.utf8) return Cp437ToUtf8(ch);
  if (Cp437IsLineDrawing(ch) && !caps.smacs.empty()) {
    const char vt = AcsOf(ch);
    if (vt != 0 && caps.acs[static_cast<unsigned char>(vt)] != 0) {
      *acs = true;
      return std::string(1, caps.acs[static_cast<unsigned char>(vt)]);
    }
  }
  return std::string(1, Cp437Ascii(ch));
}

// True when the pen already writes a cell as it should look: exactly, or for
// a blank, with its background.
bool PenFits(const TermState& st, const Pen& want, bool blank) {
  if (!st.pen_known) return false;
  if (!blank) return st.pen == want;
  return st.pen.bg == want.bg && st.pen.reverse == want.reverse &&
         !st.pen.underline && !st.pen.acs;
}

// Cells that look the same: a blank shows only its background.
bool SameLook(const Cell& a, const Cell& b) {
  if (IsBlank(a.ch) && IsBlank(b.ch)) return (a.attr & 0x70) == (b.attr & 0x70);
  return a.ch == b.ch && a.attr == b.attr;
}

// A select-graphic-rendition sequence alone: ESC [ digits and ';' m.
bool IsSgr(const std::string& s, size_t from) {
  if (s.size() < from + 3 || s[from] != '\033' || s[from + 1] != '[' ||
      s.back() != 'm') {
    return false;
  }
  for (size_t i = from + 2; i + 1 < s.size(); ++i) {
    if ((s[i] < '0' || s[i] > '9') && s[i] != ';') return false;
  }
  return true;
}

// Appends piece to seq; two rendition sequences in a row become one, since
// the terminal takes a list of renditions in one sequence as it takes them
// one after another.
void AppendMerged(std::string* seq, const std::string& piece) {
  if (piece.empty()) return;
  const size_t last = seq->rfind('\033');
  if (last != std::string::npos && IsSgr(*seq, last) && IsSgr(piece, 0)) {
    std::string head = seq->substr(last + 2, seq->size() - last - 3);
    std::string tail = piece.substr(2, piece.size() - 3);
    seq->resize(last + 2);
    *seq +=
        (head.empty() ? "0" : head) + ";" + (tail.empty() ? "0" : tail) + "m";
    return;
  }
  *seq += piece;
}

// The bytes that change the pen to want: by adding what differs, or by a
// reset and then all of it, whichever is shorter.
std::string PenChange(const TermCaps& caps, const TermState& st,
                      const Pen& want) {
  std::string full;
  bool full_ok = !caps.sgr0.empty();
  if (full_ok) {
    full = caps.sgr0;
    if (want.bold) AppendMerged(&full, caps.bold);
    if (want.blink) AppendMerged(&full, caps.blink);
    if (want.reverse) AppendMerged(&full, caps.rev);
    if (want.underline) AppendMerged(&full, caps.smul);
    if (want.fg >= 0) AppendMerged(&full, Expand(caps, caps.setaf, want.fg));
    if (want.bg >= 0) AppendMerged(&full, Expand(caps, caps.setab, want.bg));
    if (want.acs) full += caps.smacs;
  }
  const Pen& have = st.pen;
  // Only the reset brings back the terminal's own colours.
  const bool add_ok =
      st.pen_known && !(have.fg >= 0 && want.fg < 0) &&
      !(have.bg >= 0 && want.bg < 0) && !(have.bold && !want.bold) &&
      !(have.blink && !want.blink) && !(have.reverse && !want.reverse) &&
      !(have.underline && !want.underline) &&
      !(have.acs && !want.acs && caps.rmacs.empty());
  if (!add_ok) return full;
  std::string add;
  if (want.bold && !have.bold) AppendMerged(&add, caps.bold);
  if (want.blink && !have.blink) AppendMerged(&add, caps.blink);
  if (want.reverse && !have.reverse) AppendMerged(&add, caps.rev);
  if (want.underline && !have.underline) AppendMerged(&add, caps.smul);
  if (want.fg != have.fg && want.fg >= 0)
    AppendMerged(&add, Expand(caps, caps.setaf, want.fg));
  if (want.bg != have.bg && want.bg >= 0)
    AppendMerged(&add, Expand(caps, caps.setab, want.bg));
  if (want.acs != have.acs) add += want.acs ? caps.smacs : caps.rmacs;
  if (!full_ok || add.size() <= full.size()) return add;
  return full;
}

void SetPen(const TermCaps& caps, TermState& st, const Pen& want,
            std::string* out) {
  *out += PenChange(caps, st, want);
  st.pen = want;
  st.pen_known = true;
}

void Keep(std::string* best, const std::string& candidate) {
  if (!candidate.empty() &&
      (best->empty() || candidate.size() < best->size())) {
    *best = candidate;
  }
}

std::string Repeat(const std::string& s, int n) {
  if (s.empty() || n > 8) return {};
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A line feed moves down only where the line's output settings do not
// turn it into a carriage return and line feed.
std::string Down1(const TermCaps& caps) {
  return caps.cud1 == "\n" && !caps.plain_line_feed ? std::string() : caps.cud1;
}

// The terminal row that shows grid row r (0-based), where the view shows it.
int TermRow(const View& v, int r) {
  return v.top + (v.skip >= 0 && r > v.skip ? r - 1 : r);
}

// The shortest sequence that moves the cursor from where it is to the
// 0-based grid cell (r, c); rewrite, when not empty, is what writing the
// cells between costs (a move to the right over cells that already look
// right). The moves are worked out in the terminal's rows and columns.
std::string MoveBytes(const TermCaps& caps, const TermState& st, int grid_r,
                      int grid_c, const std::string& rewrite) {
  const View& v = st.view;
  const int r = TermRow(v, grid_r);
  const int c = grid_c + v.left;
  std::string best = Expand(caps, caps.cup, r, c);
  if (st.row < 0 || st.col < 0) return best;
  const int dr = r - TermRow(v, st.row);
  const int dc = c - (st.col + v.left);
  std::string horizontal;  // along the row, from the current column
  if (dc > 0) {
    Keep(&horizontal, Expand(caps, caps.cuf, dc));
    Keep(&horizontal, Repeat(caps.cuf1, dc));
    Keep(&horizontal, rewrite);
  } else if (dc < 0) {
    Keep(&horizontal, Expand(caps, caps.cub, -dc));
    Keep(&horizontal, Repeat(caps.cub1, -dc));
  }
  std::string column;  // to the column from anywhere in the row
  Keep(&column, Expand(caps, caps.hpa, c));
  if (!caps.cr.empty()) {
    std::string from_start = c == 0 ? std::string() : Expand(caps, caps.cuf, c);
    if (c > 0) Keep(&from_start, Repeat(caps.cuf1, c));
    if (c == 0 || !from_start.empty()) Keep(&column, caps.cr + from_start);
  }
  // To the next row's column: the next-line move, where the terminal has
  // one that is not a line feed.
  std::string next_row;
  if (dr == 1 && !caps.nel.empty() &&
      caps.nel.find('\n') == std::string::npos) {
    const std::string from_start =
        c == 0 ? std::string() : Expand(caps, caps.cuf, c);
    if (c == 0 || !from_start.empty()) next_row = caps.nel + from_start;
  }
  std::string vertical;
  if (dr > 0) {
    Keep(&vertical, Expand(caps, caps.cud, dr));
    Keep(&vertical, Repeat(Down1(caps), dr));
  } else if (dr < 0) {
    Keep(&vertical, Expand(caps, caps.cuu, -dr));
    Keep(&vertical, Repeat(caps.cuu1, -dr));
  }
  Keep(&vertical, Expand(caps, caps.vpa, r));
  if (dr == 0) {
    if (dc == 0) return {};
    Keep(&best, horizontal);
    Keep(&best, column);
    return best;
  }
  Keep(&best, next_row);
  if (vertical.empty()) return best;
  if (dc == 0) {
    Keep(&best, vertical);
  } else {
    // The column moves do not depend on the row, so they follow the row.
    if (!horizontal.empty() && horizontal != rewrite)
      Keep(&best, vertical + horizontal);
    if (!column.empty()) Keep(&best, vertical + column);
  }
  return best;
}

// What writing cells (r, from) to (r, to - 1) again costs with the current
// pen, or empty when one of them would not come out as it shows.
std::string RewriteBytes(const TermCaps& caps, const TermState& st,
                         const CellRows& cells, int r, int from, int to) {
  std::string bytes;
  for (int c = from; c < to; ++c) {
    const Cell& cell = cells[r][c];
    if (!st.known[r][c] || !SameLook(st.shown[r][c], cell)) return {};
    bool acs = false;
    const std::string g = Glyph(caps, cell.ch, &acs);
    const Pen want = PenOf(caps, cell.attr);
    if (acs != st.pen.acs || !PenFits(st, want, IsBlank(cell.ch))) return {};
    bytes += g;
  }
  return bytes;
}

void MoveTo(const TermCaps& caps, TermState& st, const CellRows& cells, int r,
            int c, std::string* out) {
  if (st.row == r && st.col == c) return;
  std::string rewrite;
  if (st.row == r && st.col >= 0 && c > st.col) {
    rewrite = RewriteBytes(caps, st, cells, r, st.col, c);
  }
  *out += MoveBytes(caps, st, r, c, rewrite);
  st.row = r;
  st.col = c;
}

// True when the saved place can be restored: the pen now is known and, like
// the saved one, outside the line-drawing set, so that the restore leaves
// the set as it was whether the terminal keeps it with the cursor or not.
bool CanRestore(const TermCaps& caps, const TermState& st) {
  return caps.dec_save && st.saved && st.pen_known && !st.pen.acs &&
         !st.saved_pen.acs;
}

// Moves to the grid cell (r, c) and sets the pen for a cell that wants it:
// from where the cursor is, or from the saved place and pen, whichever
// costs fewer bytes.
void MoveAndPen(const TermCaps& caps, TermState& st, const CellRows& cells,
                int r, int c, const Pen& want, bool blank, std::string* out) {
  std::string plain;
  if (st.row != r || st.col != c) {
    std::string rewrite;
    if (st.row == r && st.col >= 0 && c > st.col) {
      rewrite = RewriteBytes(caps, st, cells, r, st.col, c);
    }
    plain = MoveBytes(caps, st, r, c, rewrite);
  }
  const bool plain_pen = !PenFits(st, want, blank);
  if (plain_pen) plain += PenChange(caps, st, want);
  if (CanRestore(caps, st) && !plain.empty()) {
    const int row = st.row;
    const int col = st.col;
    const Pen pen = st.pen;
    const bool pen_known = st.pen_known;
    st.row = st.saved_row;
    st.col = st.saved_col;
    st.pen = st.saved_pen;
    st.pen_known = true;
    std::string restored = caps.rc + MoveBytes(caps, st, r, c, {});
    const bool restored_pen = !PenFits(st, want, blank);
    if (restored_pen) restored += PenChange(caps, st, want);
    if (restored.size() < plain.size()) {
      *out += restored;
      st.row = r;
      st.col = c;
      if (restored_pen) st.pen = want;
      return;
    }
    st.row = row;
    st.col = col;
    st.pen = pen;
    st.pen_known = pen_known;
  }
  *out += plain;
  st.row = r;
  st.col = c;
  if (plain_pen) {
    st.pen = want;
    st.pen_known = true;
  }
}

// The move to the 0-based grid cell (r, c) for the cursor alone: from where
// it is or from the saved place. The restore also brings back the saved
// pen, which costs the change back to the pen of now when the next cells
// are drawn: that counts against it.
void CursorTo(const TermCaps& caps, TermState& st, int r, int c,
              std::string* out) {
  if (st.row == r && st.col == c) return;
  const std::string plain = MoveBytes(caps, st, r, c, {});
  if (CanRestore(caps, st)) {
    const int row = st.row;
    const int col = st.col;
    size_t pen_back = 0;
    if (st.pen_known && !(st.pen == st.saved_pen)) {
      TermState& s = st;
      const Pen now = s.pen;
      s.pen = s.saved_pen;
      pen_back = PenChange(caps, s, now).size();
      s.pen = now;
    }
    st.row = st.saved_row;
    st.col = st.saved_col;
    const std::string restored = caps.rc + MoveBytes(caps, st, r, c, {});
    if (restored.size() + pen_back < plain.size()) {
      *out += restored;
      st.pen = st.saved_pen;
      st.pen_known = true;
      st.row = r;
      st.col = c;
      return;
    }
    st.row = row;
    st.col = col;
  }
  *out += plain;
  st.row = r;
  st.col = c;
}

bool CanInsert(const TermCaps& caps) {
  return (!caps.smir.empty() && !caps.rmir.empty()) || !caps.ich1.empty() ||
         !caps.ich.empty();
}

// The last cell (r, c) of a terminal that would scroll after it: the cell
// written in column c - 1, then the cell of column c - 1 inserted before it.
void PutCorner(const TermCaps& caps, const CellRows& cells, TermState& st,
               int r, int c, std::string* out) {
  for (const int k : {c, c - 1}) {
    const Cell& cell = cells[r][k];
    bool acs = false;
    const std::string glyph = Glyph(caps, cell.ch, &acs);
    Pen want = PenOf(caps, cell.attr);
    want.acs = acs;
    if (IsBlank(cell.ch)) want.underline = false;
    MoveAndPen(caps, st, cells, r, c - 1, want, IsBlank(cell.ch), out);
    if (k == c) {
      *out += glyph;
    } else if (!caps.smir.empty() && !caps.rmir.empty()) {
      *out += caps.smir + glyph + caps.rmir;
    } else {
      *out += caps.ich1.empty() ? Expand(caps, caps.ich, 1) : caps.ich1;
      *out += glyph;
    }
    st.row = r;
    st.col = c;
  }
  st.shown[r][c - 1] = cells[r][c - 1];
  st.known[r][c - 1] = true;
  st.shown[r][c] = cells[r][c];
  st.known[r][c] = true;
  st.row = -1;
  st.col = -1;
}

// After a character in column c of row r: where the cursor is. Past the
// last column the terminal's wrap makes it uncertain.
void Advance(TermState& st, int c) {
  if (c + 1 >= kCols) {
    st.row = -1;
    st.col = -1;
  } else {
    st.col = c + 1;
  }
}

}  // namespace

Pen PenOf(const TermCaps& caps, uint8_t attr) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  Pen pen;
  pen.blink = (attr & 0x80) != 0;
  if (caps.colors >= 8 && !caps.setaf.empty() && !caps.setab.empty()) {
    pen.fg = kAnsiColor[fg & 7];
    if (fg >= 8) {
      if (caps.colors >= 16) {
        pen.fg += 8;
      } else {
        pen.bold = true;
      }
    }
    pen.bg = kAnsiColor[bg];
  } else {
    // Choice: a terminal without colours shows the attributes as a
    // monochrome display would make them out: a screen's usual dark
    // background (black or blue) as normal video and any other (the
    // selection bar's cyan, a grey or red window) as reverse video, a
    // bright text colour as bold, and the yellow of headings and
    // emphasised texts underlined (blanks are never underlined).
    pen.reverse = bg > 1;
    pen.bold = fg >= 8;
    pen.underline = (fg & 7) == 6;
  }
  // A mode the terminal cannot set is no part of its pen: believing it set
  // would cost a reset to leave it.
  if (caps.bold.empty()) pen.bold = false;
  if (caps.blink.empty()) pen.blink = false;
  if (caps.rev.empty()) pen.reverse = false;
  if (caps.smul.empty()) pen.underline = false;
  return pen;
}

std::string ApplyPadding(const std::string& s, const PadRule& rule, int lines) {
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '$' || i + 1 >= s.size() || s[i + 1] != '<') {
      out += s[i++];
      continue;
    }
    // $<digits[.digit]> with '*' (per line) and '/' (mandatory) in any
    // order before the '>'; anything else is text.
    size_t j = i + 2;
    long tenths = 0;
    bool digits = false;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') {
      tenths = std::min(tenths * 10 + (s[j] - '0'), 100000L);
      digits = true;
      ++j;
    }
    tenths *= 10;
    if (j < s.size() && s[j] == '.') {
      ++j;
      if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
        tenths += s[j] - '0';
        digits = true;
        ++j;
      }
      while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
    }
    bool per_line = false;
    bool mandatory = false;
    while (j < s.size() && (s[j] == '*' || s[j] == '/')) {
      (s[j] == '*' ? per_line : mandatory) = true;
      ++j;
    }
    if (!digits || j >= s.size() || s[j] != '>') {
      out += s[i++];
      continue;
    }
    i = j + 1;
    if (per_line) tenths *= std::max(lines, 1);
    const bool needed =
        rule.baud > 0 &&
        (mandatory || (!rule.xon && rule.pb > 0 && rule.baud >= rule.pb));
    // Choice: a terminal without a pad character would need the program to
    // sleep in the middle of its output; it gets none.
    if (!needed || rule.npc) continue;
    // A character takes about nine bit times on the line.
    const long count = tenths * rule.baud / 90000;
    out.append(static_cast<size_t>(count), rule.pad);
  }
  return out;
}

TermCaps LoadTermCaps(bool utf8, int baud) {
  TermCaps caps;
  caps.pad.baud = baud;
  caps.pad.xon = Flag("xon");
  caps.pad.pb = std::max(tigetnum(const_cast<char*>("pb")), 0);
  caps.pad.npc = Flag("npc");
  caps.pad.pad = Str("pad").empty() ? '\0' : Str("pad")[0];
  caps.cup = Str("cup");
  caps.hpa = Str("hpa");
  caps.vpa = Str("vpa");
  caps.cuf = Str("cuf");
  caps.cuf1 = Str("cuf1");
  caps.cub = Str("cub");
  caps.cub1 = Str("cub1");
  caps.cuu = Str("cuu");
  caps.cuu1 = Str("cuu1");
  caps.cud = Str("cud");
  caps.cud1 = Str("cud1");
  caps.cr = Str("cr");
  caps.nel = Str("nel");
  caps.sgr0 = Str("sgr0");
  caps.setaf = Str("setaf");
  caps.setab = Str("setab");
  caps.bold = Str("bold");
  caps.blink = Str("blink");
  caps.rev = Str("rev");
  caps.smul = Str("smul");
  caps.smacs = Str("smacs");
  caps.rmacs = Str("rmacs");
  caps.ech = Str("ech");
  caps.el = Str("el");
  caps.clear_all = Str("clear");
  caps.rmam = Str("rmam");
  caps.smam = Str("smam");
  caps.sc = Str("sc");
  caps.smir = Str("smir");
  caps.rmir = Str("rmir");
  caps.ich1 = Str("ich1");
  caps.ich = Str("ich");
  caps.rc = Str("rc");
  const std::string acsc = Str("acsc");
  for (size_t i = 0; i + 1 < acsc.size(); i += 2) {
    const unsigned char vt = static_cast<unsigned char>(acsc[i]);
    if (vt < 128) caps.acs[vt] = acsc[i + 1];
  }
  caps.am = Flag("am");
  caps.xenl = Flag("xenl");
  caps.bce = Flag("bce");
  caps.colors = std::max(tigetnum(const_cast<char*>("colors")), 0);
  caps.utf8 = utf8;
  // The strings without parameters are padded once, here.
  for (std::string* plain :
       {&caps.cuf1, &caps.cub1,  &caps.cuu1,  &caps.cud1,  &caps.cr,
        &caps.nel,  &caps.sgr0,  &caps.bold,  &caps.blink, &caps.rev,
        &caps.smul, &caps.smacs, &caps.rmacs, &caps.el,    &caps.rmam,
        &caps.smam, &caps.sc,    &caps.rc,    &caps.smir,  &caps.rmir,
        &caps.ich1}) {
    *plain = ApplyPadding(*plain, caps.pad);
  }
  caps.dec_save = caps.sc == "\0337" && caps.rc == "\0338";
  caps.clear_all = ApplyPadding(caps.clear_all, caps.pad, kRows);
  return caps;
}

bool LoadTermCapsFor(const std::string& term, bool utf8, TermCaps* caps,
                     int baud) {
  TERMINAL* before = cur_term;
  int error = 0;
  if (setupterm(term.c_str(), -1, &error) != OK) {
    set_curterm(before);
    return false;
  }
  *caps = LoadTermCaps(utf8, baud);
  del_curterm(set_curterm(before));
  return true;
}

void EncodeReset(const TermCaps& caps, TermState& state, std::string* out) {
  if (state.pen_known && state.pen == Pen{}) return;
  *out += caps.sgr0;
  state.pen = Pen{};
  state.pen_known = true;
}

void EncodeMove(const TermCaps& caps, int row, int col, TermState& state,
                std::string* out) {
  int r = row - 1;
  const int c = col - 1;
  // The row a 24-row view leaves out: the nearest shown one.
  if (r == state.view.skip) r = r > 0 ? r - 1 : r + 1;
  CursorTo(caps, state, r, c, out);
}

void EncodeRest(const TermCaps& caps, int row, int col, TermState& state,
                std::string* out) {
  EncodeMove(caps, row, col, state, out);
  // Saved only outside the line-drawing set: not every terminal keeps its
  // switch to that set with the cursor (the Linux console does not).
  if (!caps.dec_save || !state.pen_known || state.pen.acs || state.row < 0) {
    return;
  }
  if (state.saved && state.saved_row == state.row &&
      state.saved_col == state.col) {
    return;
  }
  *out += caps.sc;
  state.saved = true;
  state.saved_row = state.row;
  state.saved_col = state.col;
  state.saved_pen = state.pen;
}

void EncodeClear(const TermCaps& caps, const CellRows& cells, TermState& state,
                 std::string* out) {
  int count[8] = {};
  for (const auto& row : cells) {
    for (const Cell& cell : row) {
      if (IsBlank(cell.ch)) ++count[(cell.attr >> 4) & 7];
    }
  }
  int bg = 0;
  for (int i = 1; i < 8; ++i) {
    if (count[i] > count[bg]) bg = i;
  }
  const uint8_t attr = static_cast<uint8_t>(bg << 4 | 7);
  Pen pen = PenOf(caps, attr);
  // Only the background matters to a clear: the pen keeps what it has.
  if (state.pen_known && !state.pen.acs && state.pen.bg == pen.bg &&
      state.pen.reverse == pen.reverse) {
    pen = state.pen;
  }
  // A grid that does not fill the terminal is surrounded by the terminal's
  // own colours, cleared in those; its cells are all drawn afterwards.
  const View& v = state.view;
  const bool fills = v.top == 0 && v.left == 0 && v.term_cols == kCols &&
                     v.term_rows == (v.skip >= 0 ? kRows - 1 : kRows);
  if (!fills) pen = Pen{};
  SetPen(caps, state, pen, out);
  *out += caps.clear_all;
  state.saved = false;
  // The cursor is at the terminal's top left, which may be no grid cell;
  // where the view leaves out the first row it shows the second.
  state.row = fills ? (v.skip == 0 ? 1 : 0) : -1;
  state.col = fills ? 0 : -1;
  // Without back-colour erase the cleared screen has the terminal's own
  // colours, which no cell has.
  const bool coloured = fills && caps.bce && !pen.reverse;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      state.shown[r][c] = Cell{' ', attr};
      state.known[r][c] = fills && (coloured || (pen.bg < 0 && !pen.reverse));
    }
  }
}

void EncodeCells(const TermCaps& caps, const CellRows& cells, TermState& state,
                 std::string* out) {
  const View& v = state.view;
  // Erasing to the end of the line stays in the grid only where the grid
  // reaches the terminal's right edge.
  const bool el_ok = v.left + kCols == v.term_cols;
  for (int r = 0; r < kRows; ++r) {
    if (r == v.skip) continue;
    for (int c = 0; c < kCols; ++c) {
      const Cell& cell = cells[r][c];
      if (state.known[r][c] && SameLook(state.shown[r][c], cell)) continue;
      const bool corner =
          TermRow(v, r) == v.term_rows - 1 && c + v.left == v.term_cols - 1;
      // Where the last cell would scroll the screen and the wrap cannot be
      // turned off, the cell is written one to the left and the cell that
      // belongs there inserted before it, as the terminal library does.
      // Choice: a terminal that cannot insert either keeps the cell as it
      // was.
      if (corner && caps.am && !caps.xenl &&
          (caps.rmam.empty() || caps.smam.empty())) {
        if (c > 0 && CanInsert(caps)) {
          PutCorner(caps, cells, state, r, c, out);
        } else {
          state.shown[r][c] = cell;
          state.known[r][c] = true;
        }
        continue;
      }
      bool acs = false;
      const std::string glyph = Glyph(caps, cell.ch, &acs);
      const bool blank = IsBlank(cell.ch);
      Pen want = PenOf(caps, cell.attr);
      want.acs = acs;
      if (blank) want.underline = false;
      // A blank shows only its background: the rest of the pen stays,
      // unless the character drawn next needs it changed anyway.
      const bool next_needs_pen =
          c + 1 < kCols && !IsBlank(cells[r][c + 1].ch) &&
          !(state.known[r][c + 1] &&
            SameLook(state.shown[r][c + 1], cells[r][c + 1]));
      if (blank && state.pen_known && !state.pen.acs && !next_needs_pen) {
        want.fg = state.pen.fg;
        want.bold = state.pen.bold;
        want.blink = state.pen.blink;
      } else if (blank && next_needs_pen) {
        // ... and when it does, the blank takes the next character's colour
        // with its own background, so that only the background changes.
        const Pen next = PenOf(caps, cells[r][c + 1].attr);
        want.fg = next.fg;
        want.bold = next.bold;
      }
      // A run of blanks in one background: erased rather than written,
      // where that is shorter and the terminal erases in its background.
      if (blank && caps.bce && !want.reverse && want.bg >= 0) {
        int end = c;
        int last_changed = c;
        while (end < kCols && IsBlank(cells[r][end].ch) &&
               (cells[r][end].attr & 0x70) == (cell.attr & 0x70)) {
          if (!state.known[r][end] ||
              !SameLook(state.shown[r][end], cells[r][end])) {
            last_changed = end;
          }
          ++end;
        }
        const int n = last_changed - c + 1;
        std::string erase;
        if (end == kCols && el_ok) erase = caps.el;
        const std::string ech = Expand(caps, caps.ech, n);
        if (!ech.empty() && (erase.empty() || ech.size() < erase.size()))
          erase = ech;
        // The erase leaves the cursor where it was: count a move after it.
        if (!erase.empty() && erase.size() + 4 < static_cast<size_t>(n)) {
          MoveTo(caps, state, cells, r, c, out);
          if (!PenFits(state, want, true)) SetPen(caps, state, want, out);
          *out += erase;
          const int cleared = erase == caps.el ? kCols : c + n;
          for (int k = c; k < cleared; ++k) {
            state.shown[r][k] = cells[r][k];
            state.known[r][k] = true;
          }
          c = cleared - 1;
          continue;
        }
      }
      MoveAndPen(caps, state, cells, r, c, want, blank, out);
      if (corner && caps.am && !caps.xenl) *out += caps.rmam;
      *out += glyph;
      if (corner && caps.am && !caps.xenl) *out += caps.smam;
      state.shown[r][c] = cell;
      state.known[r][c] = true;
      Advance(state, c);
    }
  }
}

}  // namespace platform
