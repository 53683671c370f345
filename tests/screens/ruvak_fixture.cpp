// The report program's test fixture: settings in a temporary directory and a
// state started as if the setup program had handed over.
#include "tests/screens/ruvak_fixture.h"

#include <stdexcept>

namespace ruvak_test {

// Writes an encoded settings file into a temporary directory, starts a report state on it and runs
// the report loop on scripted input. Constructing the fixture resets the scripted platform, so
// keys must be pushed after that and before Run. The tone counters then search the platform's
// record for the frequencies set here.
shared::Settings MakeSettings(const std::string& system_directory) {
  shared::Settings s;
  s.system_title = "Test Site";
  s.system_drive = "C";
  s.system_directory = system_directory;
  s.colors =
      shared::Colors{kTitle, kText, kFrame, kBarBg, kBarFg, kBackground, 0};
  s.screen_blank_delay = "00:00";
  s.key_click = 1;
  s.key_click_frequency = kClickHz;
  s.error_tone = 1;
  s.error_tone_frequency = kErrorHz;
  s.reserved = "       ";
  return s;
}

RuvakFixture::RuvakFixture() {
  platform::script::Reset();
  testing_support::WriteFile(
      dir.File("TALVEN.SET"),
      shared::EncodeSettings(MakeSettings(dir.SystemDirectory())));
  st.hand_over.user.user_name = "ADMIN";
  std::string why;
  // Throwing stops the test at once instead of letting it run on a state that never started.
  if (!ruvak::StartReport(st, &why)) throw std::runtime_error(why);
}

// Both exceptions are ordinary ends of a run, and the state keeps what the loop left for the test
// to look at. Any other exception goes through.
void RuvakFixture::Run(ruvak::ReportStep first) {
  try {
    ruvak::RunReportLoop(st, first);
  } catch (const platform::script::ScriptEnd&) {
  } catch (const platform::script::ProgramEnd&) {
  }
}

static int CountRecord(const std::string& line) {
  int n = 0;
  for (const std::string& r : platform::script::Record())
    n += r == line ? 1 : 0;
  return n;
}

int RuvakFixture::ErrorTones() const {
  // The whole recorded line must match, here "tone 440 55"; clicks use 1000, so the two counts
  // stay apart.
  return CountRecord("tone " + std::to_string(kErrorHz) + " 55");
}
int RuvakFixture::Clicks() const {
  return CountRecord("tone " + std::to_string(kClickHz) + " 5");
}

uint8_t A(int fg, int bg) { return shared::MakeAttribute(fg, bg); }

shared::LogRecord Use(const std::string& user, const std::string& app,
                      const std::string& date, const std::string& start,
                      const std::string& stop) {
  return shared::LogRecord{user, app, date, start, stop};
}

std::string LogBytes(const std::vector<shared::LogRecord>& records) {
  // The 2 counts the header and the blank record: six uses give " 8".
  shared::LogRecord header{"", "TALVEN", "01-01-26",
                           " " + std::to_string(records.size() + 2), ""};
  std::string bytes = shared::EncodeLogRecord(header);
  bytes += std::string(shared::kLogRecordSize, ' ');
  for (const auto& r : records) bytes += shared::EncodeLogRecord(r);
  return bytes;
}

void PushKeys(const std::vector<platform::Key>& keys) {
  for (const auto& k : keys) platform::script::PushKey(k);
}
platform::Key Ext(uint8_t scan) { return platform::Key{0, scan}; }
platform::Key Ch(char c) { return platform::Key{static_cast<uint8_t>(c), 0}; }

}  // namespace ruvak_test
