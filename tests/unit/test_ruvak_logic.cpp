// The pure parts of the report program: the sort and its keys, the settled
// request, elapsed and whole-minute times, the blanking cascade, the footer,
// the printer information line and the port choices.
#include <gtest/gtest.h>

#include "ruvak/elapsed.h"
#include "ruvak/printer_config.h"
#include "ruvak/report.h"
#include "ruvak/report_form.h"
#include "ruvak/report_run.h"
#include "shared/trim.h"

namespace ruvak {
namespace {

// The sort counts its slots from 1, so an unused empty string is put in slot 0 and the first given
// key lands in slot 1.
std::vector<std::string> Keys(std::vector<std::string> from_one) {
  from_one.insert(from_one.begin(), "");
  return from_one;
}

// The starting index, in which slot i refers to key i. It has n + 1 entries because slot 0 is
// there but not sorted.
std::vector<int32_t> Identity(int32_t n) {
  std::vector<int32_t> index(static_cast<size_t>(n) + 1);
  for (int32_t i = 0; i <= n; ++i) index[i] = i;
  return index;
}

// Joins the keys in index order from slot 1, so a whole ordering can be compared as one string.
std::string Order(const std::vector<std::string>& keys,
                  const std::vector<int32_t>& index) {
  std::string out;
  for (size_t i = 1; i < index.size(); ++i) out += keys[index[i]];
  return out;
}

TEST(RuvakMessage, LongMessagesKeepTheirReason) {
  const std::string path = "C:\\SRV\\" + std::string(60, 'X') + "\\TALVEN.LOG";
  // The limit is 78. The part after the colon is kept whole where possible: ": Permission denied"
  // takes 19, which leaves 59 for the front. Less three dots that is 56, shared as 28 from its
  // start and 28 from its end. For 90 letters without a reason, 75 are kept as 37 and 38, the odd
  // one going to the end.
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"short: fits", "short: fits"},
      {std::string(78, 'a'), std::string(78, 'a')},
      // Without a reason the middle goes.
      {std::string(90, 'a'),
       std::string(37, 'a') + "..." + std::string(38, 'a')},
      {"cannot open " + path + ": Permission denied",
       "cannot open C:\\SRV\\" + std::string(9, 'X') + "..." +
           std::string(17, 'X') + "\\TALVEN.LOG: Permission denied"},
      // A reason that would leave no room for what it is about is cut.
      {"x: " + std::string(80, 'r'), "x: " + std::string(75, 'r')},
  };
  for (const auto& c : cases) {
    const std::string shown = FitMessage(c.text, 78);
    EXPECT_EQ(shown, c.shown) << c.text;
    EXPECT_LE(shown.size(), 78u);
  }
}

TEST(RuvakSort, GapSequences) {
  // Each gap is a third of the one before, rounded down, plus 1: 100 gives 34, then 12, 5, 2 and
  // 1. The list stops at 1, and fewer than two entries need no pass.
  EXPECT_EQ(SortGaps(100), (std::vector<int32_t>{34, 12, 5, 2, 1}));
  EXPECT_EQ(SortGaps(2), (std::vector<int32_t>{1}));
  EXPECT_TRUE(SortGaps(1).empty());
  EXPECT_TRUE(SortGaps(0).empty());
}

TEST(RuvakSort, CaseFlagFoldsOnlyWhenZero) {
  const auto keys = Keys({"b", "A", "a", "B"});
  auto index = Identity(4);
  // Four keys give the gaps 2 and 1. With case folded, the gap-2 pass swaps b in slot 1 with a in
  // slot 3, which leaves a, A, b, B, and the gap-1 pass finds nothing smaller to move.
  SortIndex(keys, index, 4, 0);
  // The steps leave a before A, and b before B.
  EXPECT_EQ(Order(keys, index), "aAbB");
  // SortIndex rearranges the index in place, so the second run must start again from the identity.
  index = Identity(4);
  SortIndex(keys, index, 4, 1);
  EXPECT_EQ(Order(keys, index), "ABab");
}

TEST(RuvakSort, EqualKeysKeepTheOrderTheStepsGive) {
  // Nine equal keys around two smaller ones: the gap-4 pass moves the 'a'
  // at slot 9 past slot 5 and slot 1, which reorders the equal 'b's.
  const auto keys =
      Keys({"b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8", "a9"});
  std::vector<std::string> folded = keys;
  // Sorting sees only the first letter, which makes all the b keys equal. The full keys are
  // printed afterwards, and their digits show where each equal key went.
  for (auto& k : folded) k = k.substr(0, 1);
  auto index = Identity(9);
  SortIndex(folded, index, 9, 0);
  EXPECT_EQ(Order(keys, index), "a9b2b3b4b1b6b7b8b5");
}

TEST(RuvakSort, SortsLongerTablesAscending) {
  std::vector<std::string> keys(1);
  // A fixed seed and unsigned arithmetic, which wraps at 32 bits, give the same keys in every run.
  uint32_t seed = 12345;
  for (int i = 0; i < 500; ++i) {
    seed = seed * 1103515245u + 12345u;
    keys.push_back(std::string(1, static_cast<char>('a' + (seed >> 16) % 26)) +
                   std::to_string((seed >> 8) % 100));
  }
  auto index = Identity(500);
  SortIndex(keys, index, 500, 0);
  for (int i = 2; i <= 500; ++i) {
    // Neighbours may be equal, because the generated keys can repeat; only a larger key before a
    // smaller one is wrong.
    EXPECT_LE(CompareKeys(keys[index[i - 1]], keys[index[i]], 0), 0) << i;
  }
}

// The passes of SortIndex written plainly with CompareKeys: the order any
// faster form of the comparison must give, equal keys included.
std::vector<int32_t> ReferenceOrder(const std::vector<std::string>& keys,
                                    int32_t count, int16_t flag) {
  std::vector<int32_t> index = Identity(count);
  for (const int32_t gap : SortGaps(count)) {
    // The first slot that has a partner one gap below it is gap + 1, as slots count from 1.
    for (int32_t t = gap + 1; t <= count; ++t) {
      // The test k >= 1 comes first, so slot 0 and below are never compared. The strict comparison
      // stops at an equal key; swapping equals too would give a different order among them.
      for (int32_t k = t - gap; k >= 1 && CompareKeys(keys[index[k + gap]],
                                                      keys[index[k]], flag) < 0;
           k -= gap) {
        std::swap(index[k], index[k + gap]);
      }
    }
  }
  return index;
}

TEST(RuvakSort, SameOrderAsThePlainComparison) {
  // Short and long keys with equal ones, case, blanks, prefixes and bytes
  // 0 and above 127.
  const char kBytes[] = {'a', 'A', 'b', 'B', ' ', '\0', '\xE9', 'z'};
  for (const size_t longest : {6u, 14u, 16u, 17u, 32u}) {
    for (const int16_t flag : {0, 1}) {
      std::vector<std::string> keys(1);
      // The seed depends on the length but not on the flag, so both flag values sort the same
      // keys.
      uint32_t seed = 777 + static_cast<uint32_t>(longest);
      for (int i = 0; i < 400; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Lengths run from 0 to longest, so a key can be empty or a prefix of another.
        std::string key((seed >> 8) % (longest + 1), 'a');
        for (char& ch : key) {
          seed = seed * 1103515245u + 12345u;
          ch = kBytes[(seed >> 16) % 8];
        }
        keys.push_back(key);
      }
      SCOPED_TRACE(testing::Message()
                   << "longest " << longest << " flag " << flag);
      auto index = Identity(400);
      SortIndex(keys, index, 400, flag);
      // The indexes themselves are compared, not the sorted keys. Two equal keys in exchanged
      // places would pass an ordering check but fail here.
      EXPECT_EQ(index, ReferenceOrder(keys, 400, flag));
    }
  }
}

// The result is exactly -1, 0 or 1, not just a sign. Folding turns a into A, 65, which is below
// the bracket at 91, while the unfolded a is 97 and above it. The byte 0xE9 counts as 233, above z
// at 122.
TEST(RuvakSort, CompareKeys) {
  struct Case {
    const char* a;
    const char* b;
    int16_t flag;
    int want;
  };
  const Case cases[] = {
      {"BOB ", "BOBBY", 0, -1},  // a blank is smaller than a letter
      {"BOB", "BOBBY", 0, -1},   // the shorter is smaller
      {"Ledger", "LEDGER", 0, 0},
      {"Ledger", "LEDGER", 1, 1},
      {"[", "a", 0, 1},  // a folds to A, which is below [
      {"[", "a", 1, -1},
      {"\xE9", "z", 0, 1},  // bytes are unsigned
      {"", "", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareKeys(c.a, c.b, c.flag), c.want) << c.a << " vs " << c.b;
  }
}

TEST(RuvakSort, DateKey) {
  // The key is the last two characters, then the first two, then the fourth and fifth, so text
  // comparison orders by year, month and day. Short text follows the same steps: "12-3" gives
  // "-3", "12" and "3", and "1" is used as both its end and its start.
  const std::pair<const char*, const char*> cases[] = {
      {"12-31-99", "991231"},
      {"01-01-00", "000101"},
      {"12-3", "-3123"},
      {"1", "11"},
      {"", ""},
      {"12-05-26", "261205"},
  };
  for (const auto& [text, key] : cases) EXPECT_EQ(DateKey(text), key) << text;
  EXPECT_EQ(DateOfKey("261205"), "12-05-26");
}

TEST(RuvakRequest, SettleRequest) {
  ReportRequest r;
  r.primary_sort = kSortDate;
  // A secondary key equal to the primary is replaced, here by the user. Below, application twice
  // becomes date.
  r.secondary_sort = kSortDate;
  // Both ranges are given backwards and must come back with their ends exchanged.
  r.from_user = "M";
  r.to_user = "C";
  r.from_date = "12-31-88";
  r.to_date = "01-01-88";
  SettleRequest(r);
  EXPECT_EQ(r.secondary_sort, kSortUser);
  EXPECT_EQ(r.from_user, "C");
  EXPECT_EQ(r.to_user, "M");
  EXPECT_EQ(r.from_date, "01-01-88");
  EXPECT_EQ(r.to_date, "12-31-88");

  r.primary_sort = r.secondary_sort = kSortApplication;
  SettleRequest(r);
  EXPECT_EQ(r.secondary_sort, kSortDate);
  // The third key is whichever of the three neither argument names.
  EXPECT_EQ(ThirdKey(kSortApplication, kSortDate), kSortUser);
  EXPECT_EQ(ThirdKey(kSortUser, kSortApplication), kSortDate);
  EXPECT_EQ(ThirdKey(kSortDate, kSortUser), kSortApplication);
}

TEST(RuvakElapsed, ElapsedTime) {
  // A stop before the start counts as the next day: 24:20 less 23:50 is 00:30. Equal times give
  // zero, not a full day. In the third row the seconds 10 less 40 borrow a minute to make 30, and
  // the minutes 4 less 15 borrow an hour to make 49.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"23:50:00", "00:20:00", "00:30:00"},  // over midnight
      {"10:00:00", "10:00:00", "00:00:00"},
      {"09:15:40", "11:05:10", "01:49:30"},  // borrows from both fields
      {"00:00:01", "00:00:00", "23:59:59"},
      {"        ", "10:20:00", "10:20:00"},  // blanks count as 0
  };
  for (const auto& [start, stop, want] : cases) {
    EXPECT_EQ(ElapsedTime(start, stop), want) << start << " " << stop;
  }
}

TEST(RuvakElapsed, TimeColumns) {
  using Cols = std::array<std::string, 3>;
  EXPECT_EQ(TimeColumns("23:50:00", "00:20:00"),
            (Cols{"23:50", "00:20", "00:30"}));
  // Seconds are cut off before subtracting, so times one second apart show as a whole minute, and
  // the total agrees with the two columns printed beside it.
  EXPECT_EQ(TimeColumns("10:00:59", "10:01:00"),
            (Cols{"10:00", "10:01", "00:01"}));
  // One blank time is enough to make the total unavailable, whichever side it is on.
  EXPECT_EQ(TimeColumns("10:00:00", "        "),
            (Cols{"10:00", " --- ", " N/A "}));
  EXPECT_EQ(TimeColumns("        ", "10:00:00"),
            (Cols{" --- ", "10:00", " N/A "}));
  EXPECT_EQ(WholeMinutes("12:34:56"), "12:34:00");
  EXPECT_EQ(WholeMinutes("        "), "        ");
}

// Clock times take a short way; it must give what the general rule gives,
// and times it does not take must still go the general way.
TEST(RuvakElapsed, TimeColumnsShortWayEqualsTheRule) {
  using Cols = std::array<std::string, 3>;
  // The general rule in plain steps: cut both times to minutes, subtract, replace what is blank,
  // then fit each column to 5 characters.
  auto rule = [](const std::string& start_time, const std::string& stop_time) {
    std::string start = WholeMinutes(start_time);
    std::string stop = WholeMinutes(stop_time);
    std::string total = ElapsedTime(start, stop);
    // An empty string also counts as blank, since no character other than a blank is found in it.
    auto blank = [](const std::string& t) {
      return t.find_first_not_of(' ') == std::string::npos;
    };
    // Each line sets two values through the comma operator. This must follow the subtraction,
    // which takes blanks as 0 and would otherwise leave a figure in place of N/A.
    if (blank(start)) start = " --- ", total = " N/A ";
    if (blank(stop)) stop = " --- ", total = " N/A ";
    total = WholeMinutes(total);
    return Cols{shared::PadRight(start, 5), shared::PadRight(stop, 5),
                shared::PadRight(total, 5)};
  };
  // Times that are not ordinary clock times: hour 24, minute 60, a letter or dots inside, zero
  // bytes, too short or empty.
  std::vector<std::string> times = {
      "24:00:00",           "10:60:00", "1:00:00 ", "10:00:0x", "10.00.00",
      std::string(8, '\0'), "99:99:99", "        ", "10:00",    ""};
  for (const char* h : {"00", "01", "09", "10", "12", "23"}) {
    for (const char* m : {"00", "01", "30", "59"}) {
      times.push_back(std::string(h) + ":" + m + ":" +
                      (m[0] == '3' ? "45" : "00"));
    }
  }
  // Every time is paired with every other and itself, so 10 odd and 24 clock times make 1156
  // pairs, including those where only one side is a clock time.
  for (const std::string& a : times) {
    for (const std::string& b : times) {
      EXPECT_EQ(TimeColumns(a, b), rule(a, b)) << "'" << a << "' '" << b << "'";
    }
  }
}

TEST(RuvakOutput, BlankingCascade) {
  // BlankRepeats stores each row here for the next call, so the calls below depend on their order.
  // It starts as three empty strings, which is why the first row is printed in full. Blanks take
  // the width of the text they replace.
  std::array<std::string, 3> previous;
  using Row = std::array<std::string, 3>;
  EXPECT_EQ(BlankRepeats(previous, {"ANN", "EDIT", "01"}),
            (Row{"ANN", "EDIT", "01"}));
  EXPECT_EQ(BlankRepeats(previous, {"ANN", "EDIT", "02"}),
            (Row{"   ", "    ", "02"}));
  EXPECT_EQ(BlankRepeats(previous, {"ANN", "EDIT", "02"}),
            (Row{"   ", "    ", "  "}));
  // A change to the left writes everything to its right in full.
  EXPECT_EQ(BlankRepeats(previous, {"ANN", "MAIL", "02"}),
            (Row{"   ", "MAIL", "02"}));
  EXPECT_EQ(BlankRepeats(previous, {"BOB", "MAIL", "02"}),
            (Row{"BOB", "MAIL", "02"}));
  // A repeat to the right of a change is not blanked, even if it matches.
  previous = {"X", "Y", "Z"};
  EXPECT_EQ(BlankRepeats(previous, {"X", "Q", "Z"}), (Row{" ", "Q", "Z"}));
}

TEST(RuvakOutput, FooterLine) {
  const platform::DateTime today{2026, 12, 5, 14, 30, 0};
  const std::string line = FooterLine("14:05:09", 3, today);
  ASSERT_EQ(line.size(), 80u);
  EXPECT_EQ(line.substr(0, 8), "14:05:09");
  // The page number is right-aligned in two places. Three digits widen the block to the left:
  // offset 36 plus 6 and offset 35 plus 7 both end at 42, so the date stays at offset 70.
  EXPECT_EQ(line.substr(36, 6), "-  3 -");
  EXPECT_EQ(line.substr(70, 10), "12-05-2026");
  const std::string wide = FooterLine("14:05:09", 123, today);
  ASSERT_EQ(wide.size(), 80u);
  EXPECT_EQ(wide.substr(35, 7), "- 123 -");
  EXPECT_EQ(wide.substr(70, 10), "12-05-2026");
}

TEST(RuvakPrinterInfo, Format) {
  EXPECT_EQ(EncodePrinterInfo(PrinterInfo{"LPT1", 66}), "LPT1, 66 \r\n");
  EXPECT_EQ(EncodePrinterInfo(PrinterInfo{"(none)", 66}), "(none), 66 \r\n");
  EXPECT_EQ(EncodePrinterInfo(PrinterInfo{"COM2", 999}), "COM2, 999 \r\n");
  struct Case {
    const char* bytes;
    bool ok;
    const char* port;
    int lines;
  };
  // Blanks before the port are skipped, but one before the comma stays part of it, as in "LPT2 ".
  // The number may have a sign, must not run into a letter, and is refused when as large as
  // 999999. What follows the line end is ignored.
  const Case cases[] = {
      {"LPT1, 66 \r\n", true, "LPT1", 66},
      {"  COM3,72", true, "COM3", 72},
      {"LPT2 ,  5  \r\nrest", true, "LPT2 ", 5},
      {"LPT1,-4 \r\n", true, "LPT1", -4},
      {"LPT1 66\r\n", false, "", 0},  // no comma
      {"LPT1,\r\n", false, "", 0},    // no number
      {"LPT1, 6x\r\n", false, "", 0},
      {"LPT1, 999999\r\n", false, "", 0},
      {"", false, "", 0},
  };
  for (const Case& c : cases) {
    PrinterInfo info;
    ASSERT_EQ(DecodePrinterInfo(c.bytes, &info), c.ok) << c.bytes;
    // A refused line has no port or count to compare.
    if (!c.ok) continue;
    EXPECT_EQ(info.port, c.port);
    EXPECT_EQ(info.lines_per_page, c.lines);
  }
}

TEST(RuvakPrinterInfo, PortChoicesAndColumn) {
  EXPECT_TRUE(PortChoices({640, 0, 0, 0}).empty());
  EXPECT_EQ(PortChoices({640, 2, 2, 0}),
            (std::vector<std::string>{"LPT1", "LPT2", "COM1", "COM2"}));
  // The 5 is cut to 3 and the 9 to 7, which makes 10 choices.
  EXPECT_EQ(PortChoices({640, 5, 9, 0}).size(), 10u);  // at most 3 and 7
  // Each port moves the block three columns to the left from 32: one port gives 29, four give 20
  // and ten give 2. No ports is a case of its own at 30, not 32.
  EXPECT_EQ(PortBlockColumn(0), 30);
  EXPECT_EQ(PortBlockColumn(1), 29);
  EXPECT_EQ(PortBlockColumn(4), 20);
  EXPECT_EQ(PortBlockColumn(10), 2);
}

TEST(RuvakForm, DateDigitRules) {
  struct Case {
    const char* value;
    char digit;
    bool allowed;
  };
  // The value is the text entered so far and the digit is the next one. What may follow depends on
  // the digit before: after month digit 1 only up to 2, after day digit 3 only up to 1, while
  // after 0 or 2 a 9 is fine. A full date of eight characters takes no more digits.
  const Case cases[] = {
      {"", '1', true},          {"", '2', false},
      {"", '0', true},          {"1", '2', true},
      {"1", '3', false},        {"0", '9', true},
      {"12-", '3', true},       {"12-", '4', false},
      {"12-3", '1', true},      {"12-3", '2', false},
      {"12-2", '9', true},      {"12-31-", '9', true},
      {"12-31-9", '9', true},   {"12-31-99", '0', false},
      {"00-00-00", '0', false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateDigitAllowed(c.value, c.digit), c.allowed)
        << '"' << c.value << "\" + " << c.digit;
  }
}

TEST(RuvakForm, Defaults) {
  ReportRequest r;
  // The upper date is the given day in month-day-year form with a two-digit year, and the lower
  // one is all zeros, which sorts before any real date.
  FillFormDefaults(r, platform::DateTime{2026, 12, 5, 10, 0, 0});
  EXPECT_EQ(r.report_title, "System Usage Report as of December 5, 2026");
  EXPECT_EQ(r.from_user, "A");
  EXPECT_EQ(r.to_user, "Z");
  EXPECT_EQ(r.from_date, "00-00-00");
  EXPECT_EQ(r.to_date, "12-05-26");
  EXPECT_EQ(r.primary_sort, kSortUser);
  EXPECT_EQ(r.secondary_sort, kSortApplication);
  EXPECT_EQ(r.output_to, kOutputScreen);
  // Values given before stay.
  r.to_user = "K";
  r.output_to = kOutputPrinter;
  // The second call has a later day, so a default written over a given value would show.
  FillFormDefaults(r, platform::DateTime{2027, 1, 15, 10, 0, 0});
  EXPECT_EQ(r.to_user, "K");
  EXPECT_EQ(r.output_to, kOutputPrinter);
  // The January title is asked of DefaultTitle directly, because the title in r was already filled
  // by the first call.
  EXPECT_EQ(DefaultTitle({2027, 1, 15, 0, 0, 0}),
            "System Usage Report as of January 15, 2027");
}

}  // namespace
}  // namespace ruvak
