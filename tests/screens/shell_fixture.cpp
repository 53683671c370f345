// Fixture installations and scripted runs of the menu shell.
#include "tests/screens/shell_fixture.h"

#include <filesystem>

#include "shared/usage_log.h"

namespace shell_test {

// Builds an installation in memory, encodes it into the files of a temporary system directory and
// runs the shell's loop on them. A test takes Standard, changes what it is about, calls Write and
// queues its keys in either order, then calls RunShell, which needs both. The result holds the
// shell's state and how the run ended; RowText, Count and LogRecords help to examine the outcome.
shared::Settings TestSettings(const TempDir& dir) {
  shared::Settings s;
  s.system_title = "TEST SYSTEM";
  s.system_drive = "C";
  s.system_directory = dir.SystemDirectory();
  s.sign_on_security = 1;
  s.logging = 1;
  s.mouse = 0;
  // The header's attribute constants follow from these colours: title 1 x 16 + 14 = 1E, bar 3 x 16
  // + 0 = 30. Change both together.
  s.colors =
      shared::Colors{kTitle, kText, kFrame, kBarBg, kBarFg, kBackground, 0};
  s.screen_blank_delay = "00:00";
  s.password_attempts = 3;
  s.auto_run = 0;
  s.letter_select = 1;
  s.key_click = 1;
  // kClick and kError spell out this frequency and the 200 below, so they must change with them.
  s.key_click_frequency = 1000;
  s.error_tone = 1;
  s.error_tone_frequency = 200;
  s.reserved = "       ";
  return s;
}

shared::AccessMask Mask(std::initializer_list<int> access_numbers) {
  shared::AccessMask mask{};
  for (int n : access_numbers) shared::AllowAccess(mask, n);
  return mask;
}

shared::MainMenuRecord Main(const std::string& title, int sub_menu,
                            shared::AccessMask mask,
                            const std::string& password) {
  shared::MainMenuRecord r;
  r.title = title;
  // Only the low 8 bits are kept: 255 fits, while 256 would become 0.
  r.sub_menu = static_cast<uint8_t>(sub_menu);
  r.password = password;
  r.access = mask;
  return r;
}

shared::SubMenuRecord Sub(const std::string& title, const std::string& command,
                          shared::AccessMask mask, const std::string& directory,
                          const std::string& password) {
  shared::SubMenuRecord r;
  r.title = title;
  r.password = password;
  r.access = mask;
  r.drive = " ";
  r.directory = directory;
  r.command = command;
  return r;
}

Installation Standard(const TempDir& dir) {
  Installation inst;
  inst.settings = TestSettings(dir);
  // ALICE (3) is let into all three main entries but not Restore; BOB (9) is let into Restore but
  // not Games.
  const shared::AccessMask all = Mask({0, 3, 9});
  inst.main = {Main("Office", 0, all), Main("Games", 1, Mask({3})),
               Main("Tools", 2, all)};
  inst.subs[0] = {Sub("Editor", "echo edit", all),
                  Sub("Sheets", "echo sheets", all)};
  inst.subs[1] = {Sub("Chess", "echo chess", all)};
  inst.subs[2] = {Sub("Backup", "echo backup", all),
                  Sub("Restore", "echo restore", Mask({9}))};
  inst.users = {{"ALICE", 3, "SECRET"}, {"BOB", 9, ""}};
  inst.logo = {"LOGO LINE ONE", "LOGO LINE TWO"};
  return inst;
}

// With a flag off, or a logo without lines, that file is not touched, so one already in dir stays
// as it was.
void Write(const TempDir& dir, const Installation& inst) {
  std::string error;
  testing_support::WriteFile(dir.File("TALVEN.SET"),
                             shared::EncodeSettings(inst.settings));
  if (inst.write_main) {
    std::string bytes;
    if (!shared::EncodeMainMenuFile(inst.main, &bytes, &error)) {
      // Records the writer refuses are written one by one as they stand.
      shared::KeyStream ks;
      // Drops whatever the refused call left behind before the records are appended.
      bytes.clear();
      for (const auto& r : inst.main)
        bytes += shared::EncodeMainMenuRecord(ks, r);
    }
    testing_support::WriteFile(dir.File("TALVEN.MAN"), bytes);
  }
  if (inst.write_subs) {
    std::string bytes;
    // A refusal here, and for the users below, writes an empty file rather than none, and the
    // error text is not passed on.
    if (!shared::EncodeSubMenuFile(inst.subs, &bytes, &error)) bytes.clear();
    testing_support::WriteFile(dir.File("TALVEN.SUB"), bytes);
  }
  if (inst.write_users) {
    std::string bytes;
    if (!shared::EncodeUserFile(inst.users, &bytes, &error)) bytes.clear();
    testing_support::WriteFile(dir.File("TALVEN.USR"), bytes);
  }
  if (!inst.logo.empty()) {
    testing_support::WriteFile(dir.File("LOGO.TXT"),
                               shared::EncodeLogo(inst.logo));
  }
}

// Has three outcomes: returned is set when the loop comes back by itself, ended when the program
// ends, and neither when the script runs out of input, which leaves the screen as it was at that
// moment.
Run RunShell() {
  Run run;
  // Made before the try and owned by run, so the state outlives an exception thrown out of the
  // loop.
  run.st = std::make_unique<talven::ShellState>();
  try {
    talven::RunShell(*run.st);
    run.returned = true;
  } catch (const platform::script::ScriptEnd&) {
  } catch (const platform::script::ProgramEnd& end) {
    run.ended = true;
    run.status = end.status;
    run.message = end.message;
  }
  return run;
}

void UseSeat(const testing_support::TempDir& dir, const std::string& terminal,
             long process, long session) {
  // An existing directory is no error, so a test may call this again with another terminal or
  // process.
  std::filesystem::create_directories(dir.File("seat"));
  platform::script::SetSeat(dir.File("seat"), terminal, process, session);
}

void Type(const std::string& text) { platform::script::PushText(text); }
void TypeLine(const std::string& text) {
  platform::script::PushText(text);
  platform::script::PushChar('\r');
}
void Code(uint8_t ch) { platform::script::PushKey(platform::Key{ch, 0}); }
// Only queues keys, so it may come before Write. The name and password must match a user in the
// installation.
void SignOnAlice() {
  TypeLine("ALICE");
  TypeLine("SECRET");
}

std::string RowText(const talven::ShellState& st, int row) {
  return testing_support::Text(st.screen, row, 1, 80);
}

// Counts whole lines that are equal, not lines that contain the text.
int Count(const std::vector<std::string>& record, const std::string& line) {
  int n = 0;
  for (const auto& r : record) n += r == line ? 1 : 0;
  return n;
}

std::vector<shared::LogRecord> LogRecords(const TempDir& dir) {
  const std::string bytes = testing_support::ReadFile(dir.File("TALVEN.LOG"));
  std::vector<shared::LogRecord> records;
  // A partial record at the end is left out: two and a half records give two. Nothing is skipped
  // at the front, so in a log of header, blank record and uses the first use is at index 2.
  for (size_t at = 0; at + shared::kLogRecordSize <= bytes.size();
       at += shared::kLogRecordSize) {
    records.push_back(
        shared::DecodeLogRecord(bytes.substr(at, shared::kLogRecordSize)));
  }
  return records;
}

}  // namespace shell_test
