// Checks an installation's description against every limit of the file
// formats, encodes the configuration files in memory and writes them into a
// system directory so that either all of them change or none does.
#include "setup/install.h"

#include <set>

#include "platform/platform.h"
#include "shared/limits.h"
#include "shared/setup_files.h"
#include "shared/text.h"
#include "shared/usage_log.h"

namespace setup {
namespace {

// Collects problems with their lines.
struct Checker {
  // Problems stay in the order they were found. CheckConfig reports the first one, and
  // CheckMainMenu and CheckUsers compare the list's size before and after an item to learn whether
  // that item failed, so entries must not be removed or merged here.
  std::vector<Problem> problems;
  void Add(int line, const std::string& field, const std::string& text) {
    problems.push_back({line, field, text});
  }
};

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

// An empty text counts as blank too, since the search for a character other than a blank then also
// finds nothing.
bool IsBlank(const std::string& text) {
  return text.find_first_not_of(' ') == std::string::npos;
}

// Counts bytes, which are characters in the PC character set the texts are held in. A value of
// exactly the given width passes.
void CheckWidth(Checker& ck, int line, const std::string& field,
                const std::string& value, int width) {
  if (value.size() > static_cast<size_t>(width)) {
    ck.Add(line, field,
           "is " + std::to_string(value.size()) + " characters long; the " +
               "file has room for " + std::to_string(width));
  }
}

// A password or name that the prompt must be able to take.
// Choice: one given as the list of its stored bytes (as dump writes what the
// prompt cannot take, from an installation made elsewhere) is kept as it is,
// so that such an installation is built again byte for byte.
void CheckTypeable(Checker& ck, int line, const std::string& field,
                   const std::string& value, bool is_password, bool as_stored) {
  // At most one problem is reported per value, with the length tested first. A value given as
  // stored bytes skips the typing test only: it must still fit the prompt's width, and as a
  // password it may still not be the placeholder.
  if (value.size() > static_cast<size_t>(shared::kPromptWidth)) {
    ck.Add(line, field,
           "is longer than the " + std::to_string(shared::kPromptWidth) +
               " characters the prompt takes (" + std::to_string(value.size()) +
               ")");
  } else if (!as_stored && !shared::PromptCanType(value)) {
    ck.Add(line, field,
           Quote(value) +
               " cannot be typed at the prompt, which takes only capitals, "
               "digits, blanks and punctuation (small letters become "
               "capitals)");
  } else if (is_password && value == kHiddenPassword) {
    // Without this test, a dump made with hidden passwords and built again unedited would turn
    // every hidden password into eight asterisks.
    ck.Add(line, field,
           "is the placeholder that dump writes for a hidden password; "
           "write the password itself (dump --show-passwords shows it)");
  }
}

bool AsStored(const Lines& lines, const std::string& field) {
  return lines.as_stored.count(field) != 0;
}

// The screen-blank delay in its documented form "MM:SS" (seconds 00-59).
bool IsBlankDelay(const std::string& text) {
  // The length is tested before any character is looked at, so the indexes up to 4 stay in range.
  // "01:30" passes; "01:60" fails because the tens of seconds may not exceed 5, and "1:30" fails
  // because it has four characters.
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return text.size() == 5 && digit(text[0]) && digit(text[1]) &&
         text[2] == ':' && text[3] >= '0' && text[3] <= '5' && digit(text[4]);
}

void CheckAccess(Checker& ck, int line, const std::string& field,
                 const std::vector<int>& access) {
  // Each number out of range gives its own problem, so a list holding 120 and -1 is reported
  // twice. MaskOf relies on this range when it sets the bits.
  for (int n : access) {
    if (n < 0 || n > shared::kMaxAccessNumber) {
      ck.Add(line, field,
             "access number " + std::to_string(n) + " is outside 0 to 119");
    }
  }
}

void CheckTitle(Checker& ck, int line, const std::string& field,
                const std::string& title) {
  // The blank test comes first because a blank title would be read as the end of the menu and hide
  // the entries after it. It also covers an empty title.
  if (IsBlank(title)) {
    ck.Add(line, field, "is blank; a blank title ends the menu");
  } else {
    CheckWidth(ck, line, field, title, shared::kTitleWidth);
  }
}

// What the settings file cannot hold, through the writer's own check; the
// drive, the directory and the passwords are checked more closely here and
// said in their own words.
void CheckSettingsFields(Checker& ck, const Config& c) {
  // The loop below skips the writer's own complaints about passwords, so their width is checked
  // here only against the prompt's. This assertion keeps that sufficient: if the prompt were ever
  // widened beyond the field, the build would stop here.
  static_assert(shared::kPromptWidth <= shared::kSettingsPasswordWidth,
                "a password the prompt takes fits its field");
  const shared::Settings& s = c.settings;
  auto line = [&](const char* key) { return LineOf(c.settings_lines, key); };
  auto field = [](const std::string& key) { return "settings." + key; };
  const std::string& drive = s.system_drive;
  const std::string& dir = s.system_directory;
  const int dir_line = line("system_directory");
  // The fields skipped in this loop are examined further down, so that one mistake does not give
  // two messages. A new field in the settings table is covered here without further work, unless
  // it is a password, which the later loop takes.
  for (const shared::SettingProblem& p : shared::SettingsProblems(s)) {
    const shared::SettingField& f = shared::kSettingTable[p.field];
    if (p.field == shared::kSystemDriveField ||
        p.field == shared::kSystemDirectoryField ||
        f.text == shared::SettingText::kPassword) {
      continue;
    }
    ck.Add(line(f.key), field(f.key), p.text);
  }
  // The size is tested first, so an empty drive is refused without its first character being read.
  // Unlike the drive of a sub-menu entry, this one may not be left empty, as it is the drive those
  // entries fall back on.
  if (drive.size() != 1 || !((drive[0] >= 'A' && drive[0] <= 'Z') ||
                             (drive[0] >= 'a' && drive[0] <= 'z'))) {
    ck.Add(line("system_drive"), field("system_drive"),
           Quote(drive) + " is not one drive letter");
  }
  // The directory is held without its leading "/", which is why the message puts one in front and
  // the count leaves it out. The tests form one chain, so at most one problem is given. An empty
  // directory passes; the emptiness tests also guard the calls of front and back.
  if (dir.size() > static_cast<size_t>(shared::kSystemDirectoryWidth)) {
    ck.Add(dir_line, field("system_directory"),
           "the system directory /" + dir +
               " is too long: " + std::to_string(dir.size()) +
               " characters without the leading \"/\", at most " +
               std::to_string(shared::kSystemDirectoryWidth));
  } else if (dir.find('\\') != std::string::npos) {
    ck.Add(dir_line, field("system_directory"),
           "holds a backslash, which the programs read as a separator");
  } else if (!dir.empty() && (dir.front() == '/' || dir.back() == '/')) {
    ck.Add(dir_line, field("system_directory"),
           "is written without a leading or trailing \"/\" (\"srv/talven\" "
           "for /srv/talven)");
  } else if (!dir.empty() && dir.back() == ' ') {
    ck.Add(dir_line, field("system_directory"),
           "ends in a blank, which the settings file cannot keep");
  }
  // Goes through the table instead of naming the passwords, so that a password setting added to
  // the table is checked without a change here.
  for (const shared::SettingField& f : shared::kSettingTable) {
    if (f.text != shared::SettingText::kPassword) continue;
    CheckTypeable(ck, line(f.key), field(f.key), shared::SettingTextOf(s, f),
                  true, AsStored(c.settings_lines, f.key));
  }
  // A delay too long for its field is refused for that already.
  if (s.screen_blank_delay.size() <= 5 && !IsBlankDelay(s.screen_blank_delay)) {
    ck.Add(line("screen_blank_delay"), field("screen_blank_delay"),
           Quote(s.screen_blank_delay) +
               " is not a delay of the form MM:SS (two digits of minutes, "
               "\":\", two digits of seconds from 00 to 59, such as "
               "\"01:30\"; \"00:00\" never blanks)");
  }
}

// The index counts from 0 and the message from 1: index 0 with the title EDITOR gives main menu
// entry 1 ("EDITOR").
std::string MainWhat(size_t i, const MainEntry& e) {
  return "main menu entry " + std::to_string(i + 1) + " (" + Quote(e.title) +
         ")";
}

// The sub-menu number is printed as it is, being the menu's own number, while the entry's index is
// raised by one.
std::string SubWhat(int number, size_t i, const SubEntry& e) {
  return "sub-menu " + std::to_string(number) + " entry " +
         std::to_string(i + 1) + " (" + Quote(e.title) + ")";
}

std::string UserWhat(size_t i, const User& u) {
  return "user " + std::to_string(i + 1) + " (" + Quote(u.name) + ")";
}

void CheckMainMenu(Checker& ck, const Config& c) {
  // Follows the scrambling key through the file as the encoder will use it. Whether a password can
  // be stored depends on its place, and so on the length of every password before it.
  shared::KeyStream ks;
  bool stream_known = true;
  for (size_t i = 0; i < c.main_menu.size(); ++i) {
    const MainEntry& e = c.main_menu[i];
    const std::string what = MainWhat(i, e);
    // Remembered so that any problem added for this entry can be noticed below, whichever check
    // added it.
    const size_t before = ck.problems.size();
    CheckTitle(ck, LineOf(e.lines, "title"), what + ", title", e.title);
    if (e.sub_menu < 0 || e.sub_menu > shared::kMaxSubMenuNumber) {
      ck.Add(LineOf(e.lines, "sub_menu"), what + ", sub_menu",
             "sub-menu number " + std::to_string(e.sub_menu) +
                 " is outside 0 to 255");
    }
    CheckTypeable(ck, LineOf(e.lines, "password"), what + ", password",
                  e.password, true, AsStored(e.lines, "password"));
    CheckAccess(ck, LineOf(e.lines, "access"), what + ", access", e.access);
    // The key stream runs through the sub-menu byte and the password of
    // every record before this one.
    if (ck.problems.size() != before) stream_known = false;
    // A copy is moved past this record's sub-menu byte, so that ks itself still stands at the
    // start of the record. With earlier passwords of 4 and 0 characters, ks has passed 5 + 1 = 6
    // positions, and the third password starts after 7.
    shared::KeyStream at_password = ks;
    shared::SkipKeyPositions(at_password, 1);
    // Once an entry has failed, its password may still change and shift the key for all that
    // follow, so this test is dropped for the rest of the menu. A refusal made here does not set
    // stream_known to false, so later entries are still tested.
    if (stream_known && shared::ScrambledEndsInBlank(at_password, e.password)) {
      ck.Add(LineOf(e.lines, "password"), what + ", password",
             "cannot be stored at this place in the file (its scrambled "
             "form ends in a blank, which the reader removes); change the "
             "password or the order of the entries");
    }
    // One position for the sub-menu byte and one for each character of the password. This has to
    // agree with the way the encoder uses up the key.
    shared::SkipKeyPositions(ks, 1 + static_cast<int>(e.password.size()));
  }
}

void CheckSubMenus(Checker& ck, const Config& c) {
  for (const auto& [number, entries] : c.sub_menus) {
    const auto found = c.sub_menu_lines.find(number);
    const Lines block_lines =
        found == c.sub_menu_lines.end() ? Lines{} : found->second;
    const std::string block = "sub-menu " + std::to_string(number);
    if (number < 0 || number > shared::kMaxSubMenuNumber) {
      ck.Add(LineOf(block_lines, "number"), block + ", number",
             "sub-menu numbers run from 0 to 255");
    }
    // This is reported for the sub-menu as a whole, and the entries are still checked one by one,
    // so one run shows every problem in them.
    if (entries.size() > static_cast<size_t>(shared::kSubBlockSize)) {
      ck.Add(block_lines.item, block,
             "has " + std::to_string(entries.size()) +
                 " entries; a sub-menu holds at most 26");
    }
    for (size_t i = 0; i < entries.size(); ++i) {
      const SubEntry& e = entries[i];
      const std::string what = SubWhat(number, i, e);
      CheckTitle(ck, LineOf(e.lines, "title"), what + ", title", e.title);
      CheckTypeable(ck, LineOf(e.lines, "password"), what + ", password",
                    e.password, true, AsStored(e.lines, "password"));
      CheckAccess(ck, LineOf(e.lines, "access"), what + ", access", e.access);
      // An empty drive stands for the system drive, and a single blank is accepted as well. The
      // size test protects the look at the first character.
      if (!e.drive.empty() &&
          !(e.drive.size() == 1 &&
            ((e.drive[0] >= 'A' && e.drive[0] <= 'Z') ||
             (e.drive[0] >= 'a' && e.drive[0] <= 'z') || e.drive[0] == ' '))) {
        ck.Add(LineOf(e.lines, "drive"), what + ", drive",
               Quote(e.drive) +
                   " is not one drive letter (leave it empty for the "
                   "system drive)");
      }
      CheckWidth(ck, LineOf(e.lines, "directory"), what + ", directory",
                 e.directory, shared::kSubDirectoryWidth);
      CheckWidth(ck, LineOf(e.lines, "command"), what + ", command", e.command,
                 shared::kSubCommandWidth);
    }
  }
}

void CheckUsers(Checker& ck, const Config& c) {
  // The same walk along the key as in CheckMainMenu, but what cannot be stored here is a double
  // quote, because it ends an item of the user file.
  shared::KeyStream ks;
  bool stream_known = true;
  for (size_t i = 0; i < c.users.size(); ++i) {
    const User& u = c.users[i];
    const std::string what = UserWhat(i, u);
    const size_t before = ck.problems.size();
    if (u.name.empty()) {
      ck.Add(LineOf(u.lines, "name"), what + ", name", "is empty");
    } else if (u.name.find('"') != std::string::npos) {
      // A double quote is refused even in a name given as stored bytes, which CheckTypeable would
      // let through, since the reader would end the name there.
      ck.Add(LineOf(u.lines, "name"), what + ", name",
             "may not hold a double quote, which ends an item of the user "
             "file");
    } else {
      CheckTypeable(ck, LineOf(u.lines, "name"), what + ", name", u.name, false,
                    AsStored(u.lines, "name"));
    }
    CheckTypeable(ck, LineOf(u.lines, "password"), what + ", password",
                  u.password, true, AsStored(u.lines, "password"));
    if (u.access_number < 0 || u.access_number > shared::kMaxUserAccessNumber) {
      ck.Add(LineOf(u.lines, "access_number"), what + ", access_number",
             std::to_string(u.access_number) + " is outside 0 to 255");
    }
    if (ck.problems.size() != before) stream_known = false;
    // By now the access number is known to lie in 0 to 255, so the byte formed from it below
    // cannot wrap round.
    if (stream_known) {
      // A copy of the key turns the plain password into its stored form while ks stays at the
      // start of this password. The access number is stored as 255 minus its value and is not
      // scrambled: 221 gives 34, the code of the double quote, and is refused with any password.
      shared::KeyStream probe = ks;
      const std::string field =
          std::string(1, static_cast<char>(255 - u.access_number)) +
          shared::Descramble(probe, u.password);
      if (field.find('"') != std::string::npos) {
        // With an empty password the access number is the sole cause, so the message then points
        // at its line.
        ck.Add(
            LineOf(u.lines, u.password.empty() ? "access_number" : "password"),
            what,
            "this access number and password cannot be stored at this "
            "place in the user file (the stored form would hold a double "
            "quote); change the password, the access number or the "
            "order of the users");
      }
    }
    // Only the password uses up the key here. The access number takes no position, unlike the
    // sub-menu byte of the main menu.
    shared::SkipKeyPositions(ks, static_cast<int>(u.password.size()));
  }
}

void CheckLogo(Checker& ck, const Config& c) {
  // Lines of a logo are not looked at when has_logo is false, as EncodeInstallation writes no logo
  // file then.
  if (!c.has_logo) return;
  const int line = LineOf(c.logo_lines, "text");
  if (c.logo.size() > static_cast<size_t>(shared::kLogoBlocks)) {
    ck.Add(line, "logo, text",
           "has " + std::to_string(c.logo.size()) +
               " lines; the logo has room for 15 (more than 15 lines)");
  }
  for (size_t i = 0; i < c.logo.size(); ++i) {
    if (c.logo[i].size() > static_cast<size_t>(shared::kLogoLineWidth)) {
      ck.Add(line + (line > 0 ? static_cast<int>(i) + 1 : 0),
             "logo, line " + std::to_string(i + 1),
             "is " + std::to_string(c.logo[i].size()) +
                 " characters long; a logo line has room for 72");
    }
  }
}

void CheckBatchFiles(Checker& ck, const Config& c) {
  static const char* const kOwnFiles[] = {
      "TALVEN.SET", "TALVEN.MAN", "TALVEN.SUB",  "TALVEN.USR",
      "TALVEN.LOG", "TALVEN.PIF", "TALVEN.TOML", "TALVEN.SYS",
      "LOGO.TXT",   "SETUP.EXE",  "REPORT.TXT"};
  std::set<std::string> seen;
  for (size_t i = 0; i < c.batch_files.size(); ++i) {
    const BatchFile& b = c.batch_files[i];
    const std::string what =
        "batch file " + std::to_string(i + 1) + " (" + Quote(b.name) + ")";
    const int line = LineOf(b.lines, "name");
    // Names are compared in capitals, so "startabc.bat" and "STARTABC.BAT" count as the same file.
    // The file is still written under the name as it was given.
    const std::string upper = shared::UpperCase(b.name);
    bool own = false;
    for (const char* name : kOwnFiles) own = own || upper == name;
    if (own) {
      // None of these names has the STARTxxx.BAT form, so the next test would refuse them as well;
      // this one comes first to give the clearer reason.
      ck.Add(line, what + ", name",
             "batch file name " + Quote(b.name) +
                 " is one of the system's own files");
    } else if (upper.size() != 12 || upper.compare(0, 5, "START") != 0 ||
               upper.compare(8, 4, ".BAT") != 0 ||
               b.name.find_first_of(std::string("/\\\0 ", 4)) !=
                   std::string::npos) {
      ck.Add(line, what + ", name",
             "batch file name " + Quote(b.name) +
                 " is not a plain file name of the form STARTxxx.BAT (the "
                 "shell runs START and the last three characters of a "
                 "\"Startup-Sequence\" command)");
    } else if (!seen.insert(upper).second) {
      // A name enters the set only after it has passed the tests above, so a badly formed name
      // given twice is reported for its form both times.
      ck.Add(line, what + ", name", "is given twice");
    }
  }
}

// The mask with the bit of every access number of the list set.
shared::AccessMask MaskOf(const std::vector<int>& access) {
  // Expects numbers already checked by CheckAccess. An empty list leaves the mask as it starts,
  // and a number given twice sets the same bit again.
  shared::AccessMask mask{};
  for (int n : access) shared::AllowAccess(mask, n);
  return mask;
}

}  // namespace

int LineOf(const Lines& lines, const std::string& field) {
  const auto found = lines.fields.find(field);
  // Falls back to the item's line, which is 0 when nothing is known of the item either.
  return found == lines.fields.end() ? lines.item : found->second;
}

std::string ProblemText(const Problem& p) {
  std::string out;
  if (p.line > 0) out += std::to_string(p.line) + ": ";
  if (!p.field.empty()) out += p.field + ": ";
  return out + p.text;
}

std::vector<Problem> ConfigProblems(const Config& config) {
  Checker ck;
  // The checks share one list and none of them stops the others, so a user sees all problems in
  // one run. Their order decides which problem CheckConfig returns.
  CheckSettingsFields(ck, config);
  CheckMainMenu(ck, config);
  CheckSubMenus(ck, config);
  CheckUsers(ck, config);
  CheckLogo(ck, config);
  CheckBatchFiles(ck, config);
  return ck.problems;
}

std::vector<Problem> ConfigWarnings(const Config& config) {
  Checker ck;
  std::set<int> opened;
  for (size_t i = 0; i < config.main_menu.size(); ++i) {
    const MainEntry& e = config.main_menu[i];
    // Collected for the second loop, which looks for sub-menus that no entry opens; the main menu
    // therefore has to be gone through first.
    opened.insert(e.sub_menu);
    if (e.access.empty()) {
      ck.Add(LineOf(e.lines, "access"), MainWhat(i, e) + ", access",
             "no access number sees this entry");
    }
    const auto block = config.sub_menus.find(e.sub_menu);
    if (block == config.sub_menus.end() || block->second.empty()) {
      ck.Add(LineOf(e.lines, "sub_menu"), MainWhat(i, e) + ", sub_menu",
             "opens sub-menu " + std::to_string(e.sub_menu) +
                 ", which has no entries");
    }
  }
  for (const auto& [number, entries] : config.sub_menus) {
    // A sub-menu without entries is passed over here. If a main menu entry opens it, the loop
    // above has already warned.
    if (entries.empty() || opened.count(number) != 0) continue;
    const auto found = config.sub_menu_lines.find(number);
    ck.Add(found == config.sub_menu_lines.end() ? 0 : found->second.item,
           "sub-menu " + std::to_string(number),
           "no main menu entry opens this sub-menu");
  }
  std::map<std::string, size_t> first_user;
  for (size_t i = 0; i < config.users.size(); ++i) {
    const User& u = config.users[i];
    // The insertion keeps the first index for a name, so with three users of one name both the
    // second and the third are told of the first.
    const auto [at, fresh] = first_user.emplace(u.name, i);
    if (!fresh) {
      ck.Add(LineOf(u.lines, "name"), UserWhat(i, u) + ", name",
             "user " + std::to_string(at->second + 1) +
                 " has the same name; only the first can sign on");
    }
    // Covers 120 to 255. Larger numbers are errors that ConfigProblems reports, so they get no
    // warning as well.
    if (u.access_number > shared::kMaxAccessNumber &&
        u.access_number <= shared::kMaxUserAccessNumber) {
      ck.Add(LineOf(u.lines, "access_number"),
             UserWhat(i, u) + ", access_number",
             "access numbers above 119 see no menu entry");
    }
  }
  return ck.problems;
}

std::string CheckConfig(const Config& config) {
  const std::vector<Problem> problems = ConfigProblems(config);
  return problems.empty() ? "" : ProblemText(problems.front());
}

bool EncodeInstallation(const Config& config, std::vector<OutputFile>* files,
                        std::vector<Problem>* problems) {
  *problems = ConfigProblems(config);
  // Everything below relies on this return: the narrowing of the sub-menu number to one byte and
  // the masks hold only for values that passed. The caller's files are left untouched on failure.
  if (!problems->empty()) return false;

  std::vector<shared::MainMenuRecord> main_records;
  for (const MainEntry& e : config.main_menu) {
    main_records.push_back({e.title, static_cast<uint8_t>(e.sub_menu),
                            e.password, MaskOf(e.access)});
  }
  std::map<int, std::vector<shared::SubMenuRecord>> blocks;
  for (const auto& [number, entries] : config.sub_menus) {
    // The lookup creates the block even when the sub-menu has no entries, so the encoder is handed
    // every sub-menu of the configuration.
    std::vector<shared::SubMenuRecord>& block = blocks[number];
    for (const SubEntry& e : entries) {
      // Filled by position, so a change in the order of the record's members has to be followed
      // here. The title, password, drive, directory and command are all texts, and the compiler
      // would not notice two of them exchanged.
      block.push_back({e.title, e.password, MaskOf(e.access), e.drive,
                       e.directory, e.command});
    }
  }
  std::vector<shared::UserRecord> users;
  for (const User& u : config.users) {
    users.push_back({u.name, u.access_number, u.password});
  }

  OutputFile main_file{"TALVEN.MAN", ""};
  OutputFile sub_file{"TALVEN.SUB", ""};
  OutputFile user_file{"TALVEN.USR", ""};
  std::string error;
  // Stops at the first encoder that fails, so the error text belongs to that one.
  if (!shared::EncodeMainMenuFile(main_records, &main_file.bytes, &error) ||
      !shared::EncodeSubMenuFile(blocks, &sub_file.bytes, &error) ||
      !shared::EncodeUserFile(users, &user_file.bytes, &error)) {
    // The checks above cover every refusal of the encoders; this is a
    // second line of defence.
    problems->push_back({0, "", error});
    return false;
  }
  files->clear();
  files->push_back(main_file);
  files->push_back(sub_file);
  files->push_back(user_file);
  // A file that is not listed here is not touched by BuildInstallation: without a logo in the
  // configuration, a LOGO.TXT already in the directory stays as it is.
  if (config.has_logo) {
    files->push_back({"LOGO.TXT", shared::EncodeLogo(config.logo)});
  }
  for (const BatchFile& b : config.batch_files) {
    files->push_back({b.name, b.text});
  }
  files->push_back({shared::kSystemLogFileName,
                    shared::EncodeSystemLogSetting(config.system_log)});
  // BuildInstallation puts the files in place in the order of this list, so anything new has to be
  // added before this line to keep the settings last.
  files->push_back({"TALVEN.SET", shared::EncodeSettings(config.settings)});
  return true;
}

bool SettingsHoldPasswords(const shared::Settings& s) {
  for (const shared::SettingField& f : shared::kSettingTable) {
    if (f.text == shared::SettingText::kPassword &&
        !shared::SettingTextOf(s, f).empty()) {
      return true;
    }
  }
  return false;
}

bool FileHoldsPasswords(const Config& config, const std::string& name) {
  // BuildInstallation uses the answer to choose the mode of a new file. Names not treated here,
  // such as the logo and the batch files, give false, so another file that comes to hold passwords
  // needs a case of its own.
  if (name == "TALVEN.SET") return SettingsHoldPasswords(config.settings);
  if (name == "TALVEN.MAN") {
    for (const MainEntry& e : config.main_menu) {
      if (!e.password.empty()) return true;
    }
  }
  if (name == "TALVEN.SUB") {
    for (const auto& [number, entries] : config.sub_menus) {
      for (const SubEntry& e : entries) {
        if (!e.password.empty()) return true;
      }
    }
  }
  if (name == "TALVEN.USR") {
    for (const User& u : config.users) {
      if (!u.password.empty()) return true;
    }
  }
  return false;
}

bool BuildInstallation(const Config& config, const std::string& dir,
                       std::string* error) {
  std::vector<OutputFile> files;
  std::vector<Problem> problems;
  // A false result comes with at least one problem, which is what makes the use of front below
  // valid.
  if (!EncodeInstallation(config, &files, &problems)) {
    *error = ProblemText(problems.front());
    // The remaining problems follow, one to a line, so the whole list reaches the user in a single
    // text.
    for (size_t i = 1; i < problems.size(); ++i) {
      *error += "\n" + ProblemText(problems[i]);
    }
    return false;
  }

  // Every target is looked at before anything is written.
  std::vector<std::string> targets;
  for (const OutputFile& f : files) {
    const std::string target = platform::LinuxPath(dir + "/" + f.name);
    // A rename cannot put a file in the place of a directory. Finding that out here avoids meeting
    // it after other files have already been replaced.
    if (platform::IsDirectory(target)) {
      *error = "cannot write " + target + ": a directory is in the way";
      return false;
    }
    // Targets, files and pending run in step: the same index means the same file in all three.
    targets.push_back(target);
  }
  // Each file keeps the owner, group and mode of the one it replaces, so
  // that what the administrator chose survives a rebuild.
  std::vector<platform::PendingFile> pending(files.size());
  // Goes over every element, whether it was prepared, already committed or not reached yet, so
  // DiscardWholeFile has to accept all of these states.
  auto drop_all = [&] {
    for (platform::PendingFile& p : pending) platform::DiscardWholeFile(&p);
  };
  for (size_t i = 0; i < files.size(); ++i) {
    // Choice: a new file that holds passwords is not made readable by
    // others.
    platform::WriteOptions options;
    // Mode 0660 lets the owner and the group read and write and gives others no access. It applies
    // to a new file; one that is replaced keeps its own mode.
    if (FileHoldsPasswords(config, files[i].name)) options.new_mode = 0660;
    std::string why;
    // All contents are written out in this loop before the next one replaces anything, so a disk
    // that fills up while the third file is written leaves the old installation as it was.
    if (!platform::PrepareWholeFile(targets[i], files[i].bytes, options,
                                    &pending[i], &why)) {
      drop_all();
      *error = "cannot write " + targets[i] + ": " + why;
      return false;
    }
  }
  // Runs in the order of the list, so the settings file is replaced only after every other file is
  // in place.
  for (size_t i = 0; i < pending.size(); ++i) {
    std::string why;
    if (!platform::CommitWholeFile(&pending[i], &why)) {
      drop_all();
      *error = "cannot put " + targets[i] + " in place: " + why +
               (i == 0 ? "" : " (the files before it were replaced)");
      return false;
    }
  }
  return true;
}

}  // namespace setup
