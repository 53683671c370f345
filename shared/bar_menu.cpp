// The lettered menu under a selection bar.
#include "shared/bar_menu.h"

namespace shared {
namespace {

// Draws a lettered menu and moves its bar as keys come in. DrawBarMenu has to run first, since it
// records where the bar stands; after that BarMenuKey turns a key into an item and MoveBar
// repaints just the old and the new entry.
int ItemRow(const BarMenu& m, int item) { return m.first_row + 2 * item; }

void DrawBar(ProgramFrame& f, const BarMenu& m, int item, bool selected) {
  const Colors& c = f.settings.colors;
  // The leading blank falls on the one after ")", so the text keeps its columns with or without
  // the bar.
  PutTextIn(f, ItemRow(m, item), m.letter_col + 2, selected ? c.bar_fg : c.text,
            selected ? c.bar_bg : c.background,
            std::string(" ") + m.texts[item] + " ");
  // The terminal's cursor rests on the entry's first letter.
  if (selected) SetFocus(f.screen, ItemRow(m, item), m.letter_col + 3);
}

}  // namespace

void DrawBarMenu(ProgramFrame& f, BarMenu& m) {
  for (int i = 0; i < m.items; ++i) {
    PutText(f, ItemRow(m, i), m.letter_col, f.settings.colors.text,
            std::string(1, static_cast<char>('A' + i)) + ") " + m.texts[i]);
  }
  m.previous = m.current;
  DrawBar(f, m, m.current, true);
}

void MoveBar(ProgramFrame& f, BarMenu& m, int item) {
  m.current = item;
  // The old entry is cleared first, so that when item is already under the bar the second call
  // leaves it highlighted.
  DrawBar(f, m, m.previous, false);
  DrawBar(f, m, m.current, true);
  m.previous = m.current;
}

BarKey BarMenuKey(ProgramFrame& f, BarMenu& m, const Key& key) {
  const int n = m.items;
  int chosen = -1;
  int moved = -1;
  if (key.ch == kReturn) {
    chosen = m.current;
  } else if (key.ch == kEscape) {
    return BarKey::kCancelled;
  } else if (key.ch >= 'A' && key.ch < 'A' + n) {
    chosen = key.ch - 'A';
  } else if (key.ch >= 'a' && key.ch < 'a' + n) {
    chosen = key.ch - 'a';
  } else if (key.Extended() && (key.scan == platform::scan::kUp ||
                                key.scan == platform::scan::kLeft)) {
    // Adding n keeps the remainder from going negative: from item 0 of 5, 4 % 5 = 4, the last.
    moved = (m.current + n - 1) % n;
  } else if (key.Extended() && (key.scan == platform::scan::kDown ||
                                key.scan == platform::scan::kRight)) {
    moved = (m.current + 1) % n;
  } else if (key.Extended() && key.scan == platform::scan::kHome) {
    moved = 0;
  } else if (key.Extended() && key.scan == platform::scan::kEnd) {
    moved = n - 1;
  } else {
    ErrorBeep(f);
    return BarKey::kRefused;
  }
  if (moved >= 0) {
    MoveBar(f, m, moved);
    Click(f);
    return BarKey::kMoved;
  }
  MoveBar(f, m, chosen);
  return BarKey::kChosen;
}

}  // namespace shared
