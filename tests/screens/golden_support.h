// Expected screens: a whole screen written out as text (the glyphs, the
// attribute of every cell through a legend, the cursor) and compared with a
// file under tests/screens/golden/.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "shared/screen.h"

namespace golden {

// The screen as text: 25 lines of 80 glyphs (UTF-8), a line "--", a legend
// line "attributes a=1E b=1F ..." naming the attribute byte of each letter
// (letters handed out in order of first appearance, row by row), 25 lines of
// 80 attribute letters, and a line "cursor ROW COL visible|hidden".
std::string DumpScreen(const shared::Screen& s);
// The same for a grid as the console shows it.
std::string DumpGrid(const platform::Grid& g);

// The path of the expected screen NAME.
std::string GoldenPath(const std::string& name);

// Compares a dump with the expected screen NAME. On a mismatch the result
// names the first differing line and prints both screens in full.
//
// With the environment variable TALVEN_UPDATE_GOLDEN=1 the dump is written
// to the file instead and the comparison passes. Writing expected screens is
// a deliberate act: every file so written must be checked by hand against
// the layout before it is committed.
::testing::AssertionResult MatchesGolden(const std::string& name,
                                         const std::string& dump);

}  // namespace golden
