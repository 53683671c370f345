// A report program ready to run on the scripted platform: a temporary system
// directory with its settings file, a state started as through a hand-over,
// and helpers for usage logs and the tones the program made.
#pragma once

#include <string>
#include <vector>

#include "platform/script.h"
#include "ruvak/report.h"
#include "shared/usage_log.h"
#include "tests/support/test_support.h"

namespace ruvak_test {

// The names every report program test file uses.
using platform::Key;
using platform::scan::kDelete;
using platform::scan::kDown;
using platform::scan::kEnd;
using platform::scan::kF1;
using platform::scan::kF5;
using platform::scan::kHome;
using platform::scan::kLeft;
using platform::scan::kRight;
using platform::scan::kUp;
using ruvak::ReportStep;
using testing_support::ReadFile;
using testing_support::WriteFile;

// Colours chosen so that every role has its own attribute.
inline constexpr int kTitle = 14, kText = 7, kFrame = 3, kBarBg = 1,
                     kBarFg = 15, kBackground = 0;
inline constexpr int kClickHz = 1000, kErrorHz = 440;

shared::Settings MakeSettings(const std::string& system_directory);

struct RuvakFixture {
  testing_support::TempDir dir;
  ruvak::ReportState st;

  RuvakFixture();
  // Runs the loop from first until the script runs out or the program ends.
  void Run(ruvak::ReportStep first);
  // The number of error tones and key clicks recorded so far.
  int ErrorTones() const;
  int Clicks() const;
  std::string Row(int row) const {
    return testing_support::Row(st.screen, row);
  }
  std::string Text(int row, int col, int len) const {
    return testing_support::Text(st.screen, row, col, len);
  }
  uint8_t Attr(int row, int col) const {
    return testing_support::Attr(st.screen, row, col);
  }
  std::string LogFile() const { return dir.File("TALVEN.LOG"); }
};

uint8_t A(int fg, int bg);

// A usage record.
shared::LogRecord Use(const std::string& user, const std::string& app,
                      const std::string& date, const std::string& start,
                      const std::string& stop);
// The bytes of a log: header naming the last record, record 2 blank, then
// the usage records from record 3.
std::string LogBytes(const std::vector<shared::LogRecord>& records);

void PushKeys(const std::vector<platform::Key>& keys);
platform::Key Ext(uint8_t scan);
platform::Key Ch(char c);
inline const platform::Key kRet{13, 0}, kEscKey{27, 0};

}  // namespace ruvak_test
