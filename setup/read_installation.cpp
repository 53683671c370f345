// Reads the configuration files of a system directory back into a
// description, through the same decoders the menu shell and the report
// program use, noting whatever the programs would not read.
#include <algorithm>

#include "platform/file_system.h"
#include "platform/platform.h"
#include "setup/install.h"
#include "setup/text.h"
#include "shared/limits.h"
#include "shared/setup_files.h"
#include "shared/text.h"
#include "shared/trim.h"
#include "shared/usage_log.h"
#include "shared/usage_syslog.h"

namespace setup {
namespace {

// Sub-menu numbers run from 0 to 255, each a block of records.
constexpr size_t kSubFileLimit =
    size_t{256} * shared::kSubBlockSize * shared::kSubRecordSize;
constexpr size_t kMainFileLimit =
    static_cast<size_t>(shared::kLastMenuRecord) * shared::kMainRecordSize;
// 1 MiB, 1048576 bytes; a batch file of exactly this size is still taken.
constexpr size_t kBatchFileLimit = size_t{1} << 20;

// The file's bytes, at most limit of them; false when it cannot be opened
// as a regular file.
bool ReadIfPresent(const std::string& path, size_t limit, std::string* bytes) {
  // The reason for a failure is dropped here, so callers cannot tell a missing file from one that
  // would not open.
  return platform::ReadWholeFile(path, limit, bytes, nullptr);
}

// Turns the mask into the ascending list of numbers it allows; a mask that allows none gives an
// empty list.
std::vector<int> AccessList(const shared::AccessMask& mask) {
  std::vector<int> out;
  // The upper bound is inclusive: kMaxAccessNumber is itself a valid number.
  for (int n = 0; n <= shared::kMaxAccessNumber; ++n) {
    if (shared::AccessAllowed(mask, n)) out.push_back(n);
  }
  return out;
}

// The one reader whose failure ends the whole read. A file longer than kSettingsSize is accepted,
// since the read stops at that size.
bool ReadSettingsFile(const std::string& dir, Config* config,
                      std::string* error) {
  const std::string path = platform::LinuxPath(dir + "/TALVEN.SET");
  std::string bytes;
  if (!ReadIfPresent(path, shared::kSettingsSize, &bytes)) {
    *error = "cannot open " + path + ": there is no installation in " + dir;
    return false;
  }
  // Checked before decoding, because the substr for the directory field below relies on a
  // full-sized buffer.
  if (bytes.size() < static_cast<size_t>(shared::kSettingsSize)) {
    *error = path + " is too short: " + std::to_string(bytes.size()) +
             " bytes, " + std::to_string(shared::kSettingsSize) + " needed";
    return false;
  }
  shared::KeyStream ks;
  config->settings = shared::DecodeSettings(ks, bytes);
  // The reader puts "." for a blank directory; the description keeps the
  // blank so that it is written back as it was.
  shared::KeyStream at_dir;
  // The key depends on the position in the file, so a second stream is moved forward to the
  // field's offset before the field is descrambled alone; starting it at zero would give wrong
  // text.
  shared::SkipKeyPositions(at_dir, shared::kSystemDirectoryOffset);
  const std::string dir_field =
      shared::Descramble(at_dir, bytes.substr(shared::kSystemDirectoryOffset,
                                              shared::kSystemDirectoryWidth));
  if (shared::TrimRight(dir_field).empty()) {
    config->settings.system_directory.clear();
  }
  // Set even when the field was blank, so a blank directory counts as a stated value and not as an
  // omitted one.
  config->system_directory_given = true;
  return true;
}

// Takes records up to the first with an empty title. A missing file leaves the menu empty without
// a note.
void ReadMainMenu(const std::string& dir, Config* config,
                  std::vector<std::string>* notes) {
  std::string bytes;
  if (!ReadIfPresent(platform::LinuxPath(dir + "/TALVEN.MAN"), kMainFileLimit,
                     &bytes)) {
    return;
  }
  const size_t size = static_cast<size_t>(shared::kMainRecordSize);
  // One stream serves the whole file: it is declared outside the loop so that each record is
  // decoded where the one before left off. Records must therefore be decoded in file order, none
  // skipped.
  shared::KeyStream ks;
  size_t i = 0;
  // Only whole records are decoded; a shorter remainder ends the loop and is caught by the check
  // after it.
  for (; (i + 1) * size <= bytes.size(); ++i) {
    const shared::MainMenuRecord r =
        shared::DecodeMainMenuRecord(ks, bytes.substr(i * size, size));
    if (r.title.empty()) break;
    MainEntry e;
    e.title = r.title;
    e.sub_menu = r.sub_menu;
    e.password = r.password;
    e.access = AccessList(r.access);
    config->main_menu.push_back(e);
  }
  // Here i is the number of entries kept. With three records of which the second has no title, the
  // loop stops at i = 1 and the note speaks of the bytes after record 1.
  if (i * size < bytes.size()) {
    notes->push_back("TALVEN.MAN: the bytes after record " + std::to_string(i) +
                     " are never read by the menu shell and are left out");
  }
}

// The file is a row of fixed-size blocks, and a block's position is its sub-menu number. No key
// stream is carried between records here, so each can be decoded by itself.
void ReadSubMenus(const std::string& dir, Config* config,
                  std::vector<std::string>* notes) {
  std::string bytes;
  if (!ReadIfPresent(platform::LinuxPath(dir + "/TALVEN.SUB"), kSubFileLimit,
                     &bytes)) {
    return;
  }
  const size_t size = static_cast<size_t>(shared::kSubRecordSize);
  const size_t block = static_cast<size_t>(shared::kSubBlockSize);
  // Rounds down, so a part record at the end is never decoded.
  const size_t records = bytes.size() / size;
  if (bytes.size() % size != 0) {
    notes->push_back("TALVEN.SUB: a part record at the end is left out");
  }
  // The last block may be short. If a block held 10 records, a file of 25 would give m = 0, 1 and
  // 2, the third with 5 records.
  for (size_t m = 0; m * block < records && m <= 255; ++m) {
    std::vector<SubEntry> entries;
    for (size_t k = 0; k < block && m * block + k < records; ++k) {
      const shared::SubMenuRecord r = shared::DecodeSubMenuRecord(
          bytes.substr((m * block + k) * size, size));
      // An empty title ends this block only; the next block still starts at its own fixed place.
      if (r.title.empty()) break;
      SubEntry e;
      e.title = r.title;
      e.password = shared::TrimRight(r.password);
      e.access = AccessList(r.access);
      // A single blank stands for no drive and becomes an empty string in the description.
      e.drive = r.drive == " " ? "" : r.drive;
      e.directory = shared::TrimRight(r.directory);
      e.command = shared::TrimRight(r.command);
      entries.push_back(e);
    }
    // Choice: a block without entries is kept only when it is the last one
    // in the file, so that a rebuild gives the file its length again.
    const bool last = (m + 1) * block >= records;
    if (!entries.empty() || last) {
      // The block number is the key, so dropping an empty block does not renumber the others: with
      // blocks 0 and 2 filled and 1 empty, the keys are 0 and 2.
      config->sub_menus[static_cast<int>(m)] = entries;
    }
  }
}

void ReadUsers(const std::string& dir, Config* config,
               std::vector<std::string>* notes) {
  std::string bytes;
  if (!ReadIfPresent(platform::LinuxPath(dir + "/TALVEN.USR"),
                     shared::kUserFileLimit, &bytes)) {
    notes->push_back(
        "TALVEN.USR is missing; the menu shell needs it to "
        "sign anyone on");
    return;
  }
  // Shared by all users in file order, as in the main menu; a stream per user would start the key
  // again for each password.
  shared::KeyStream ks;
  for (const shared::UserLine& line : shared::ParseUserFile(bytes)) {
    User u;
    u.name = line.name;
    // The first byte of the field holds the access number as its complement to 255: byte 245 means
    // 10. The cast matters where char is signed, as byte 255 would otherwise count as -1 and give
    // 256 instead of 0.
    u.access_number = 255 - static_cast<uint8_t>(line.password_field[0]);
    u.password = shared::Descramble(ks, line.password_field.substr(1));
    config->users.push_back(u);
  }
}

void ReadLogo(const std::string& dir, Config* config,
              std::vector<std::string>* notes) {
  std::string bytes;
  // One byte more than the shell reads tells a longer file apart.
  if (!ReadIfPresent(platform::LinuxPath(dir + "/LOGO.TXT"),
                     shared::kLogoFileLimit + 1, &bytes)) {
    return;
  }
  // Set before any line is read, so an empty file still counts as a logo, one with no lines.
  config->has_logo = true;
  const size_t size = static_cast<size_t>(shared::kLogoBlockSize);
  bool as_written = bytes.size() % size == 0;
  for (size_t i = 0;
       i < static_cast<size_t>(shared::kLogoBlocks) && i * size < bytes.size();
       ++i) {
    const std::string block = bytes.substr(i * size, size);
    // The size is tested first because compare throws when its start lies past the end of a short
    // last block.
    if (block.size() != size ||
        block.compare(shared::kLogoLineWidth, 2, "\r\n") != 0) {
      as_written = false;
    }
    config->logo.push_back(
        shared::TrimRight(block.substr(0, shared::kLogoLineWidth)));
  }
  if (bytes.size() > static_cast<size_t>(shared::kLogoBlocks) * size) {
    as_written = false;
  }
  if (!as_written) {
    notes->push_back(
        "LOGO.TXT is not in lines of 72 characters ended by CR "
        "LF; its lines are shown as the shell shows them and a "
        "build writes them in that form");
  }
}

// Collects the START batch files in name order. One that is too large or not UTF-8 costs a note,
// not the whole read.
void ReadBatchFiles(const std::string& dir, Config* config,
                    std::vector<std::string>* notes) {
  std::vector<std::string> names;
  for (const std::string& name : platform::DirectoryNames(dir)) {
    const std::string upper = shared::UpperCase(name);
    // Five letters, three free characters and the extension make 12, as in START001.BAT. Case is
    // ignored for the match, but the name is kept as spelled on disk.
    if (upper.size() == 12 && upper.compare(0, 5, "START") == 0 &&
        upper.compare(8, 4, ".BAT") == 0 &&
        name.find(' ') == std::string::npos &&
        platform::IsRegularFile(dir + "/" + name)) {
      names.push_back(name);
    }
  }
  // Sorting makes the result independent of the order in which the directory lists its names.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    BatchFile b;
    b.name = name;
    if (!ReadIfPresent(dir + "/" + name, kBatchFileLimit + 1, &b.text))
      continue;
    if (b.text.size() > kBatchFileLimit) {
      notes->push_back(name + " is larger than " +
                       std::to_string(kBatchFileLimit) +
                       " bytes and is left out");
      continue;
    }
    // The text has to fit into the UTF-8 configuration file, so other bytes are refused, not
    // converted.
    if (!IsUtf8(b.text)) {
      notes->push_back(name + " is not UTF-8 text and is left out");
      continue;
    }
    config->batch_files.push_back(b);
  }
}

// TALVEN.SYS, when there is one; without it the default stands, as the
// shell takes it.
void ReadSystemLog(const std::string& dir, Config* config,
                   std::vector<std::string>* notes) {
  std::string bytes, why;
  const std::string name = shared::kSystemLogFileName;
  if (!ReadIfPresent(platform::LinuxPath(dir + "/" + name),
                     shared::kSystemLogFileLimit, &bytes)) {
    return;
  }
  // A setting that cannot be decoded is not fatal; the decoder's reason opens the note.
  if (!shared::DecodeSystemLogSetting(bytes, &config->system_log, &why)) {
    notes->push_back(why +
                     "; the shell takes the default (on, facility "
                     "user) and so does this configuration");
  }
}

}  // namespace

// Starts from an empty Config because the readers append to its lists. Notes are added to what the
// caller already has there, and error is set only when the result is false.
bool ReadInstallation(const std::string& dir, Config* config,
                      std::vector<std::string>* notes, std::string* error) {
  *config = Config{};
  // Runs first, so a directory without usable settings is rejected before the other files are
  // opened.
  if (!ReadSettingsFile(dir, config, error)) return false;
  ReadMainMenu(dir, config, notes);
  ReadSubMenus(dir, config, notes);
  ReadUsers(dir, config, notes);
  ReadLogo(dir, config, notes);
  ReadBatchFiles(dir, config, notes);
  ReadSystemLog(dir, config, notes);
  return true;
}

}  // namespace setup
