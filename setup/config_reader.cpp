// Reads the TOML configuration file into a Config: every key known, every
// value of its type, screen texts turned into the PC character set, and the
// line of each value kept for the messages. toml++ is used header-only in
// its mode without exceptions, in this file alone.
#include <algorithm>
#include <cstdint>

#include "setup/config_toml.h"
#include "setup/text.h"
#include "shared/limits.h"

#ifdef TALVEN_HAVE_TOMLPP
#undef TOML_HEADER_ONLY
// The undef drops a value set earlier, for example on the compiler's command line. These macros
// count only if they are set before toml.h is included.
#define TOML_HEADER_ONLY 1
#undef TOML_SHARED_LIB
#define TOML_SHARED_LIB 0
#undef TOML_EXCEPTIONS
// With exceptions off, toml::parse returns a result that holds either the table or the error, and
// ParseConfig tests it before touching the table.
#define TOML_EXCEPTIONS 0
#include <toml++/toml.h>
#endif

namespace setup {

#ifdef TALVEN_HAVE_TOMLPP
namespace {

// How a text value becomes bytes.
enum class TextKind {
  kScreen,  // shown on the PC screen: the PC character set
  kSystem,  // a path, a command or a script: the bytes as written
};

// The parser counts lines from 1, so a real node does not give 0. ParseConfig uses 0 for a problem
// that belongs to no line.
int LineOfNode(const toml::node& node) {
  return static_cast<int>(node.source().begin.line);
}

std::string Join(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : ", ") + w;
  return out;
}

// One table being read: its place for messages and the fields seen.
struct Reader {
  // The caller's list, not a copy. The readers append to it, and ParseConfig later takes the
  // refused lines from it.
  std::vector<Problem>& problems;

  void Add(int line, const std::string& field, const std::string& text) {
    problems.push_back({line, field, text});
  }

  // Refuses keys the table may not hold.
  void CheckKeys(const toml::table& table, const std::string& where,
                 const std::vector<std::string>& known) {
    // Goes through the whole table instead of stopping at the first unknown key, so one run
    // reports them all. The top level passes an empty where, and its messages then carry the bare
    // key.
    for (const auto& [key, node] : table) {
      const std::string name(key.str());
      if (std::find(known.begin(), known.end(), name) == known.end()) {
        Add(LineOfNode(node), where.empty() ? name : where + ", " + name,
            "is not a known key (known here: " + Join(known) + ")");
      }
    }
  }

  // A text value; false when it is missing or wrong (then out is kept).
  bool Text(const toml::table& table, const std::string& key,
            const std::string& where, TextKind kind, Lines& lines,
            std::string* out) {
    const toml::node* node = table.get(key);
    if (node == nullptr) return false;
    const int line = LineOfNode(*node);
    lines.fields[key] = line;
    const std::string field = where + ", " + key;
    if (node->is_array()) {
      lines.as_stored.insert(key);
      return Bytes(*node, field, out);
    }
    const auto value = node->value<std::string>();
    if (!node->is_string() || !value) {
      Add(line, field, "must be a string in quotes, or a list of byte values");
      return false;
    }
    if (kind == TextKind::kSystem) {
      *out = *value;
      return true;
    }
    std::string error;
    if (!ScreenBytes(*value, out, &error)) {
      Add(line, field, error);
      return false;
    }
    return true;
  }

  // A text given as the list of its stored byte values (0-255).
  bool Bytes(const toml::node& node, const std::string& field,
             std::string* out) {
    std::string bytes;
    for (const toml::node& item : *node.as_array()) {
      const auto n = item.value<int64_t>();
      if (!item.is_integer() || !n || *n < 0 || *n > 255) {
        Add(LineOfNode(item), field,
            "byte values are whole numbers from 0 to 255");
        return false;
      }
      bytes += static_cast<char>(*n);
    }
    *out = bytes;
    return true;
  }

  // A whole number; false when it is missing or wrong.
  bool Number(const toml::table& table, const std::string& key,
              const std::string& where, Lines& lines, int* out) {
    const toml::node* node = table.get(key);
    if (node == nullptr) return false;
    const int line = LineOfNode(*node);
    lines.fields[key] = line;
    const auto value = node->value<int64_t>();
    // value() may convert, for instance a whole float such as 1.0, so is_integer is the test that
    // insists on a number written as an integer.
    if (!node->is_integer() || !value) {
      Add(line, where + ", " + key, "must be a whole number");
      return false;
    }
    // Makes the cast to int below lossless. It is no field limit: 40000 passes here and is refused
    // later for a 16-bit setting.
    if (*value < -1000000 || *value > 1000000) {
      Add(line, where + ", " + key,
          std::to_string(*value) + " is far outside what the field holds");
      return false;
    }
    *out = static_cast<int>(*value);
    return true;
  }

  // A list of access numbers, or "all" for 0 to 119.
  bool Access(const toml::table& table, const std::string& key,
              const std::string& where, Lines& lines, std::vector<int>* out) {
    const toml::node* node = table.get(key);
    if (node == nullptr) return false;
    const int line = LineOfNode(*node);
    lines.fields[key] = line;
    const std::string field = where + ", " + key;
    if (node->is_string()) {
      if (node->value<std::string>() == "all") {
        out->clear();
        for (int n = 0; n <= shared::kMaxAccessNumber; ++n) out->push_back(n);
        return true;
      }
    } else if (const toml::array* list = node->as_array()) {
      std::vector<int> numbers;
      for (const toml::node& item : *list) {
        const auto n = item.value<int64_t>();
        if (!item.is_integer() || !n) {
          Add(LineOfNode(item), field, "access numbers must be whole numbers");
          return false;
        }
        if (*n < -1000000 || *n > 1000000) {
          Add(LineOfNode(item), field,
              "access number " + std::to_string(*n) + " is outside 0 to 119");
          return false;
        }
        numbers.push_back(static_cast<int>(*n));
      }
      *out = numbers;
      return true;
    }
    Add(line, field,
        "must be a list of access numbers, such as [1, 2], or \"all\"");
    return false;
  }

  // The tables of an array of tables (written as [[key]]).
  std::vector<const toml::table*> Tables(const toml::table& table,
                                         const std::string& key,
                                         const std::string& where) {
    std::vector<const toml::table*> out;
    const toml::node* node = table.get(key);
    if (node == nullptr) return out;
    const toml::array* list = node->as_array();
    if (list == nullptr) {
      Add(LineOfNode(*node), where,
          "must be written as [[" + key + "]] tables");
      return out;
    }
    for (const toml::node& item : *list) {
      if (const toml::table* t = item.as_table()) {
        out.push_back(t);
      } else {
        Add(LineOfNode(item), where,
            "must be written as [[" + key + "]] tables");
      }
    }
    return out;
  }
};

// The values a setting has when the file leaves it out.
shared::Settings DefaultSettings() {
  shared::Settings s;
  for (const shared::SettingField& f : shared::kSettingTable) {
    if (f.kind == shared::SettingKind::kText ||
        f.kind == shared::SettingKind::kRaw) {
      shared::SettingTextOf(s, f) = f.default_text;
    } else {
      shared::SetSettingNumber(s, f, f.default_number);
    }
  }
  return s;
}

bool IsTextSetting(const shared::SettingField& f) {
  return f.kind == shared::SettingKind::kText ||
         f.kind == shared::SettingKind::kRaw;
}

// The keys [settings] may hold in file order, the colours as one table.
std::vector<std::string> SettingsKeys() {
  std::vector<std::string> keys;
  for (const shared::SettingField& f : shared::kSettingTable) {
    const std::string key = shared::IsColorSetting(f) ? "colors" : f.key;
    if (keys.empty() || keys.back() != key) keys.push_back(key);
  }
  return keys;
}

// The texts of [settings]; whether it names a system directory.
void ReadSettingsTexts(Reader& rd, const toml::table& t, Config* c) {
  const std::string where = "settings";
  Lines& lines = c->settings_lines;
  for (int i = 0; i < shared::kSettingFields; ++i) {
    const shared::SettingField& f = shared::kSettingTable[i];
    if (!IsTextSetting(f)) continue;
    const TextKind kind = f.text == shared::SettingText::kSystem
                              ? TextKind::kSystem
                              : TextKind::kScreen;
    const bool given = rd.Text(t, f.key, where, kind, lines,
                               &shared::SettingTextOf(c->settings, f));
    if (i == shared::kSystemDirectoryField) {
      c->system_directory_given = given || t.contains(f.key);
    }
  }
}

// The numbers of [settings], each kept in 16 bits as the file holds it.
void ReadSettingsNumbers(Reader& rd, const toml::table& t, Lines& lines,
                         shared::Settings& s) {
  const std::string where = "settings";
  for (const shared::SettingField& f : shared::kSettingTable) {
    if (f.kind != shared::SettingKind::kNumber) continue;
    int value = shared::SettingNumberOf(s, f);
    if (!rd.Number(t, f.key, where, lines, &value)) continue;
    if (value < -32768 || value > 32767) {
      rd.Add(LineOf(lines, f.key), where + ", " + f.key,
             std::to_string(value) + " does not fit in 4 digits");
      continue;
    }
    shared::SetSettingNumber(s, f, value);
  }
}

// [settings.colors]: the colour of each role; their lines are kept as
// "colors.ROLE" among the settings' lines.
void ReadSettingsColors(Reader& rd, const toml::table& t, Lines& lines,
                        shared::Settings& s) {
  const toml::node* colors_node = t.get("colors");
  if (colors_node == nullptr) return;
  const toml::table* colors = colors_node->as_table();
  if (colors == nullptr) {
    rd.Add(LineOfNode(*colors_node), "settings.colors",
           "must be a [settings.colors] table");
    return;
  }
  std::vector<std::string> roles;
  for (const shared::SettingField& f : shared::kSettingTable) {
    if (shared::IsColorSetting(f)) roles.push_back(shared::ColorKey(f));
  }
  rd.CheckKeys(*colors, "settings.colors", roles);
  for (const shared::SettingField& f : shared::kSettingTable) {
    if (!shared::IsColorSetting(f)) continue;
    const std::string role = shared::ColorKey(f);
    Lines color_lines;
    int value = shared::SettingNumberOf(s, f);
    if (rd.Number(*colors, role, "settings.colors", color_lines, &value)) {
      shared::SetSettingNumber(s, f, value);
    }
    if (color_lines.fields.count(role) != 0) {
      lines.fields[f.key] = color_lines.fields[role];
    }
  }
}

// [settings]: the defaults, with what the table gives in their place.
void ReadSettingsTable(Reader& rd, const toml::table& root, Config* c) {
  c->settings = DefaultSettings();
  c->system_directory_given = false;
  const toml::node* node = root.get("settings");
  if (node == nullptr) return;
  const toml::table* t = node->as_table();
  if (t == nullptr) {
    rd.Add(LineOfNode(*node), "settings", "must be a [settings] table");
    return;
  }
  c->settings_lines.item = LineOfNode(*t);
  rd.CheckKeys(*t, "settings", SettingsKeys());
  ReadSettingsTexts(rd, *t, c);
  ReadSettingsNumbers(rd, *t, c->settings_lines, c->settings);
  ReadSettingsColors(rd, *t, c->settings_lines, c->settings);
}

// [system_log]: whether the usage records also go to the system log, and
// with which facility.
void ReadSystemLogTable(Reader& rd, const toml::table& root, Config* c) {
  const toml::node* node = root.get("system_log");
  if (node == nullptr) return;
  const toml::table* t = node->as_table();
  if (t == nullptr) {
    rd.Add(LineOfNode(*node), "system_log", "must be a [system_log] table");
    return;
  }
  Lines& lines = c->system_log_lines;
  lines.item = LineOfNode(*t);
  rd.CheckKeys(*t, "system_log", {"enabled", "facility"});
  if (const toml::node* enabled = t->get("enabled")) {
    lines.fields["enabled"] = LineOfNode(*enabled);
    if (const auto value = enabled->value<bool>();
        enabled->is_boolean() && value) {
      c->system_log.enabled = *value;
    } else {
      rd.Add(LineOfNode(*enabled), "system_log, enabled",
             "must be true or false");
    }
  }
  std::string facility;
  if (rd.Text(*t, "facility", "system_log", TextKind::kSystem, lines,
              &facility)) {
    if (const auto number = shared::FacilityNumber(facility)) {
      c->system_log.facility = *number;
    } else {
      rd.Add(LineOf(lines, "facility"), "system_log, facility",
             "\"" + facility +
                 "\" is not a facility (known: user, local0 to "
                 "local7)");
    }
  }
}

void ReadMainMenu(Reader& rd, const toml::table& root, Config* c) {
  const auto tables = rd.Tables(root, "main_menu", "main_menu");
  // Entries are counted from 1 in the messages, in file order.
  for (size_t i = 0; i < tables.size(); ++i) {
    const toml::table& t = *tables[i];
    MainEntry e;
    e.lines.item = LineOfNode(t);
    const std::string where = "main menu entry " + std::to_string(i + 1);
    rd.CheckKeys(t, where, {"title", "sub_menu", "password", "access"});
    rd.Text(t, "title", where, TextKind::kScreen, e.lines, &e.title);
    // Number returns false both for a missing key and for a wrong value. It has already reported
    // the wrong value, so contains() keeps this message for the missing one.
    if (!rd.Number(t, "sub_menu", where, e.lines, &e.sub_menu) &&
        !t.contains("sub_menu")) {
      rd.Add(e.lines.item, where + ", sub_menu",
             "is missing: the number of the sub-menu the entry opens");
    }
    rd.Text(t, "password", where, TextKind::kScreen, e.lines, &e.password);
    rd.Access(t, "access", where, e.lines, &e.access);
    // Added even when a field was refused, so the entry keeps its position and the limit checks
    // still see its other fields.
    c->main_menu.push_back(e);
  }
}

void ReadSubMenus(Reader& rd, const toml::table& root, Config* c) {
  const auto tables = rd.Tables(root, "sub_menu", "sub_menu");
  for (size_t b = 0; b < tables.size(); ++b) {
    const toml::table& t = *tables[b];
    Lines block_lines;
    block_lines.item = LineOfNode(t);
    const std::string where = "sub-menu block " + std::to_string(b + 1);
    rd.CheckKeys(t, where, {"number", "entry"});
    int number = -1;
    if (!rd.Number(t, "number", where, block_lines, &number)) {
      if (!t.contains("number")) {
        rd.Add(block_lines.item, where + ", number",
               "is missing: the sub-menu number (0-255) that main menu "
               "entries name");
      }
      continue;
    }
    if (c->sub_menus.count(number) != 0) {
      rd.Add(LineOf(block_lines, "number"), where + ", number",
             "sub-menu " + std::to_string(number) +
                 " is given twice (first "
                 "on line " +
                 std::to_string(c->sub_menu_lines[number].item) + ")");
      continue;
    }
    std::vector<SubEntry>& entries = c->sub_menus[number];
    c->sub_menu_lines[number] = block_lines;
    const std::string block_name = "sub-menu " + std::to_string(number);
    const auto entry_tables = rd.Tables(t, "entry", block_name + ", entry");
    for (size_t i = 0; i < entry_tables.size(); ++i) {
      const toml::table& et = *entry_tables[i];
      SubEntry e;
      e.lines.item = LineOfNode(et);
      const std::string ewhere = block_name + " entry " + std::to_string(i + 1);
      rd.CheckKeys(
          et, ewhere,
          {"title", "password", "access", "drive", "directory", "command"});
      rd.Text(et, "title", ewhere, TextKind::kScreen, e.lines, &e.title);
      rd.Text(et, "password", ewhere, TextKind::kScreen, e.lines, &e.password);
      rd.Access(et, "access", ewhere, e.lines, &e.access);
      rd.Text(et, "drive", ewhere, TextKind::kScreen, e.lines, &e.drive);
      rd.Text(et, "directory", ewhere, TextKind::kSystem, e.lines,
              &e.directory);
      rd.Text(et, "command", ewhere, TextKind::kSystem, e.lines, &e.command);
      entries.push_back(e);
    }
  }
}

void ReadUsers(Reader& rd, const toml::table& root, Config* c) {
  const auto tables = rd.Tables(root, "user", "user");
  for (size_t i = 0; i < tables.size(); ++i) {
    const toml::table& t = *tables[i];
    User u;
    u.lines.item = LineOfNode(t);
    const std::string where = "user " + std::to_string(i + 1);
    rd.CheckKeys(t, where, {"name", "password", "access_number"});
    rd.Text(t, "name", where, TextKind::kScreen, u.lines, &u.name);
    rd.Text(t, "password", where, TextKind::kScreen, u.lines, &u.password);
    // As with sub_menu above, a wrong value gets the message from Number alone, and a missing one
    // gets the message below.
    if (!rd.Number(t, "access_number", where, u.lines, &u.access_number) &&
        !t.contains("access_number")) {
      rd.Add(u.lines.item, where + ", access_number",
             "is missing: the user's access number (0-255)");
    }
    c->users.push_back(u);
  }
}

void ReadLogo(Reader& rd, const toml::table& root, Config* c) {
  const toml::node* node = root.get("logo");
  if (node == nullptr) return;
  const toml::table* t = node->as_table();
  if (t == nullptr) {
    rd.Add(LineOfNode(*node), "logo", "must be a [logo] table with a text");
    return;
  }
  c->has_logo = true;
  c->logo_lines.item = LineOfNode(*t);
  rd.CheckKeys(*t, "logo", {"text"});
  const toml::node* text_node = t->get("text");
  const auto text = text_node == nullptr ? std::optional<std::string>()
                                         : text_node->value<std::string>();
  if (text_node == nullptr || !text_node->is_string() || !text) {
    rd.Add(text_node == nullptr ? c->logo_lines.item : LineOfNode(*text_node),
           "logo, text", "must be a string: the lines of the logo");
    return;
  }
  c->logo_lines.fields["text"] = LineOfNode(*text_node);
  std::string all = *text;
  if (!all.empty() && all.back() == '\n') all.pop_back();
  if (text->empty()) return;
  size_t start = 0;
  for (int i = 1;; ++i) {
    const size_t end = all.find('\n', start);
    std::string line = all.substr(
        start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string bytes, error;
    if (!ScreenBytes(line, &bytes, &error)) {
      rd.Add(LineOfNode(*text_node) + i, "logo, line " + std::to_string(i),
             error);
    }
    c->logo.push_back(bytes);
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

void ReadBatchFiles(Reader& rd, const toml::table& root, Config* c) {
  const auto tables = rd.Tables(root, "batch_file", "batch_file");
  for (size_t i = 0; i < tables.size(); ++i) {
    const toml::table& t = *tables[i];
    BatchFile b;
    b.lines.item = LineOfNode(t);
    const std::string where = "batch file " + std::to_string(i + 1);
    rd.CheckKeys(t, where, {"name", "text"});
    rd.Text(t, "name", where, TextKind::kSystem, b.lines, &b.name);
    // An empty text is present and accepted. A missing one is reported, because Text gives no
    // message for a missing key.
    if (!rd.Text(t, "text", where, TextKind::kSystem, b.lines, &b.text) &&
        !t.contains("text")) {
      rd.Add(b.lines.item, where + ", text", "is missing: the file's text");
    }
    c->batch_files.push_back(b);
  }
}

}  // namespace

bool ParseConfig(const std::string& text, const std::string& file_name,
                 Config* config, std::vector<Problem>* problems,
                 std::vector<Problem>* warnings) {
  *config = Config{};
  problems->clear();
  warnings->clear();
  toml::parse_result parsed = toml::parse(text, std::string_view(file_name));
  if (!parsed) {
    const toml::parse_error& e = parsed.error();
    problems->push_back({static_cast<int>(e.source().begin.line), "",
                         std::string(e.description())});
    return false;
  }
  const toml::table& root = parsed.table();
  Reader rd{*problems};
  rd.CheckKeys(root, "",
               {"settings", "system_log", "main_menu", "sub_menu", "user",
                "logo", "batch_file"});
  ReadSettingsTable(rd, root, config);
  ReadSystemLogTable(rd, root, config);
  ReadMainMenu(rd, root, config);
  ReadSubMenus(rd, root, config);
  ReadUsers(rd, root, config);
  ReadLogo(rd, root, config);
  ReadBatchFiles(rd, root, config);
  // The limits of the formats are checked as well, except on the lines
  // already refused for their type, whose values are not what was meant.
  std::vector<int> refused;
  for (const Problem& p : *problems) refused.push_back(p.line);
  for (const Problem& p : ConfigProblems(*config)) {
    if (std::find(refused.begin(), refused.end(), p.line) == refused.end()) {
      problems->push_back(p);
    }
  }
  if (problems->empty()) *warnings = ConfigWarnings(*config);
  std::stable_sort(
      problems->begin(), problems->end(),
      [](const Problem& a, const Problem& b) { return a.line < b.line; });
  return problems->empty();
}

#else

bool ParseConfig(const std::string&, const std::string&, Config* config,
                 std::vector<Problem>* problems,
                 std::vector<Problem>* warnings) {
  *config = Config{};
  warnings->clear();
  *problems = {{0, "",
                "this talven-setup was built without toml++ and "
                "cannot read configuration files"}};
  return false;
}

#endif

}  // namespace setup
