// A menu of lettered items, "A) ..." on every second row, under a selection
// bar: the report program's main menu and the setup hub. The caller reads
// the keys and decides what a chosen item and [ESC] do.
#pragma once

#include "shared/program_frame.h"

namespace shared {

struct BarMenu {
  const char* const* texts = nullptr;
  int items = 0;
  int first_row = 0;
  int letter_col = 0;  // the letter; the bar starts two columns after it
  int current = 0;     // the item under the bar
  int previous = 0;    // where the bar was drawn last
};

// Draws the lettered items and the bar on the current item.
void DrawBarMenu(ProgramFrame& f, BarMenu& m);
// Moves the bar to item.
void MoveBar(ProgramFrame& f, BarMenu& m, int item);

enum class BarKey { kMoved, kChosen, kCancelled, kRefused };
// Applies one key. The arrows, [HOME] and [END] move the bar round the items
// with a key click; [RETURN] or an item's letter in either case chooses it,
// the bar moved onto it; [ESC] is left to the caller; any other key sounds
// the error tone.
BarKey BarMenuKey(ProgramFrame& f, BarMenu& m, const Key& key);

}  // namespace shared
