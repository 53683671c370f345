// Printer Configuration: the port chosen among the machine's ports and the
// lines per page, kept in TALVEN.PIF in the system directory. The screen
// keeps nothing after it returns; each visit starts from the file.
#include "ruvak/printer_config.h"

#include "platform/system_services.h"
#include "ruvak/report.h"
#include "shared/dos.h"
#include "shared/text.h"
#include "shared/trim.h"
#include "shared/usage_log.h"

namespace ruvak {
namespace {

// Lets the user pick a port and a page length and keeps both as one line of text. ConfigurePrinter
// drives it: it loads the line through ReadPrinterInfo, or derives a default from the equipment,
// runs a key loop over the two fields and hands a confirmed choice to WritePrinterInfo.
// EncodePrinterInfo and DecodePrinterInfo hold the two sides of the format and have to change
// together. Failures come back as text and are shown on the message row, so the screen carries on.
constexpr int kMaxParallel = 3, kMaxSerial = 7;
constexpr int kMinLines = 13, kMaxLines = 999;
constexpr int kPortRow = 13, kLinesRow = 15, kMessageRow = 19;

std::string PrinterInfoPath(const shared::Settings& s) {
  return shared::SystemFile(s, kPrinterInfoName);
}

// The file's first content when it is missing: the first port there is.
PrinterInfo EquipmentDefault(const platform::Equipment& e) {
  PrinterInfo info;
  // Parallel ports win: one printer and two serial ports give LPT1. The line count stays at the
  // default of PrinterInfo.
  if (e.printers <= 0 && e.serial_ports <= 0) {
    info.port = kNoPort;
  } else if (e.printers <= 0) {
    info.port = "COM1";
  } else {
    info.port = "LPT1";
  }
  return info;
}

// Pads on the left, so 66 at width 3 becomes one blank and 66, which also wipes a digit left by a
// longer number. A number wider than the field is not cut.
std::string RightAligned(int value, size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// Empty text is refused, so std::stol is never given nothing to convert. The unsigned char matters
// because isdigit is undefined for negative values.
bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (unsigned char ch : text) {
    if (!std::isdigit(ch)) return false;
  }
  return true;
}

}  // namespace

// Choice: a file that is there but cannot be read (no permission, not a
// regular file) counts as present, so that it is reported and never
// replaced by the defaults; only a file that is missing is made.
bool PrinterInfoPresent(const shared::Settings& s) {
  const std::string dos_path = PrinterInfoPath(s);
  return shared::FileExists(dos_path) != 0 ||
         platform::PathExists(platform::LinuxPath(dos_path));
}

std::string EncodePrinterInfo(const PrinterInfo& info) {
  // The blank before the line end is taken off again by TrimBlanks when the line is decoded.
  return info.port + "," + SignedNumber(info.lines_per_page) + " \r\n";
}

bool DecodePrinterInfo(const std::string& bytes, PrinterInfo* info) {
  const std::string line = bytes.substr(0, bytes.find_first_of("\r\n"));
  const size_t comma = line.find(',');
  if (comma == std::string::npos) return false;
  size_t begin = 0;
  while (begin < comma && line[begin] == ' ') ++begin;
  const std::string port = line.substr(begin, comma - begin);
  std::string number = shared::TrimBoth(line.substr(comma + 1));
  bool negative = false;
  if (!number.empty() && (number[0] == '-' || number[0] == '+')) {
    negative = number[0] == '-';
    number.erase(0, 1);
  }
  // The number is a 16-bit integer, as the file has always held it.
  if (port.empty() || !AllDigits(number) || number.size() > 5) return false;
  const long value = std::stol(number) * (negative ? -1 : 1);
  if (value < -32768 || value > 32767) return false;
  info->port = port;
  info->lines_per_page = static_cast<int>(value);
  return true;
}

bool ReadPrinterInfo(const shared::Settings& s, PrinterInfo* info,
                     std::string* error) {
  *info = PrinterInfo{};
  const std::string dos_path = PrinterInfoPath(s);
  if (!PrinterInfoPresent(s)) return true;
  std::string why, bytes;
  if (!platform::ReadWholeFile(platform::LinuxPath(dos_path), kPrinterInfoLimit,
                               &bytes, &why)) {
    *error = std::string(kPrinterInfoName) + " cannot be read" +
             (why.empty() ? "" : ": " + why);
    return false;
  }
  PrinterInfo read;
  if (!DecodePrinterInfo(bytes, &read)) {
    *error = std::string(kPrinterInfoName) + " is damaged";
    return false;
  }
  *info = read;
  return true;
}

bool WritePrinterInfo(const shared::Settings& s, const PrinterInfo& info,
                      std::string* error) {
  const std::string path = platform::LinuxPath(PrinterInfoPath(s));
  const std::string line = EncodePrinterInfo(info);
  std::string why;
  if (platform::WriteWholeFile(path, line, platform::WriteOptions{}, &why)) {
    return true;
  }
  *error = std::string(kPrinterInfoName) + " cannot be written: " + why;
  return false;
}

// Parallel ports come first, then serial ones, each group up to its limit: two printers and one
// serial port give LPT1, LPT2, COM1. The order is also the order on screen and decides which port
// is index 0.
std::vector<std::string> PortChoices(const platform::Equipment& e) {
  std::vector<std::string> choices;
  for (int i = 1; i <= e.printers && i <= kMaxParallel; ++i) {
    choices.push_back("LPT" + std::to_string(i));
  }
  for (int i = 1; i <= e.serial_ports && i <= kMaxSerial; ++i) {
    choices.push_back("COM" + std::to_string(i));
  }
  return choices;
}

int PortBlockColumn(int choice_count) {
  // Centers the block on 80 columns: 16 for the label and 6 for each port with its blanks, so the
  // left margin is (80 - 16 - 6n) / 2 = 32 - 3n. Two ports start at column 26, ten at column 2.
  const int x = choice_count >= 1 ? 32 - 3 * choice_count : 30;
  return x < 1 ? 1 : x;
}

bool IsPcPortText(const std::string& port) {
  if (port.size() != 4 || port[3] < '0' || port[3] > '9') return false;
  const std::string stem = shared::UpperCase(port.substr(0, 3));
  return stem == "LPT" || stem == "COM";
}

std::vector<std::string> UsableQueues(const std::vector<std::string>& queues) {
  std::vector<std::string> usable;
  for (const std::string& q : queues) {
    bool ok = !q.empty() && q.size() <= kMaxQueueName && q[0] != '-' &&
              !IsPcPortText(q) && q != kNoPort;
    for (unsigned char c : q) ok = ok && c > ' ' && c != ',' && c != 0x7F;
    if (ok) usable.push_back(q);
  }
  return usable;
}

std::vector<std::string> PrinterChoices(const platform::Equipment& e) {
  std::vector<std::string> choices = PortChoices(e);
  std::vector<std::string> queues;
  std::string why;
  // Choice: a machine without CUPS, or whose CUPS does not answer, offers
  // its PC ports alone, as before; printing to a queue names the reason.
  if (platform::PrintQueues(&queues, &why)) {
    for (const std::string& q : UsableQueues(queues)) choices.push_back(q);
  }
  return choices;
}

int ChoiceBlockColumn(const std::vector<std::string>& choices, int pc_ports) {
  const int count = static_cast<int>(choices.size());
  if (count == pc_ports) return PortBlockColumn(count);
  int width = 16;
  for (const std::string& c : choices) width += static_cast<int>(c.size()) + 2;
  const int x = 40 - shared::RoundHalfEven(width / 2.0);
  return x < 2 ? 2 : x;
}

namespace {

// What the configuration screen edits: the choices, the one picked, the
// lines per page, and where the fields stand on the screen.
struct PrinterForm {
  std::vector<std::string> choices;
  int count = 0;
  int pc_ports = 0;
  int current = 0;  // 0-based; meaningless when count is 0
  int lines = 0;
  int x = 0;            // column of the field block
  int first_shown = 0;  // first choice on the port row
};

enum class Field { kPort, kLines, kSave };

// The settings the screen starts from: the file as it is, or the machine's
// default, written first when the file is missing.
// Choice: a file that cannot be read or written, or a damaged line, is
// named in *problem and the machine's default is shown instead.
PrinterInfo LoadPrinterInfo(const ReportState& st, std::string* problem) {
  PrinterInfo info;
  if (PrinterInfoPresent(st.settings)) {
    if (!ReadPrinterInfo(st.settings, &info, problem)) {
      info = EquipmentDefault(shared::GetEquipment());
      *problem += "; the defaults are shown";
    }
  } else {
    info = EquipmentDefault(shared::GetEquipment());
    if (!WritePrinterInfo(st.settings, info, problem)) {
      *problem += "; the defaults are shown";
    } else {
      PrinterInfo back;
      if (ReadPrinterInfo(st.settings, &back, problem)) info = back;
    }
  }
  return info;
}

// The choices this machine offers, the one info names picked.
PrinterForm MakePrinterForm(const PrinterInfo& info) {
  PrinterForm f;
  const platform::Equipment equipment = shared::GetEquipment();
  f.choices = PrinterChoices(equipment);
  f.count = static_cast<int>(f.choices.size());
  f.pc_ports = static_cast<int>(PortChoices(equipment).size());
  for (int i = 0; i < f.count && info.port != kNoPort; ++i) {
    if (f.choices[i] == info.port) {
      f.current = i;
      break;
    }
  }
  f.lines = info.lines_per_page;
  f.x = ChoiceBlockColumn(f.choices, f.pc_ports);
  return f;
}

// The width on the port row of the choices from..to.
int ChoicesWidth(const PrinterForm& f, int from, int to) {
  int w = 0;
  for (int i = from; i <= to; ++i)
    w += static_cast<int>(f.choices[i].size()) + 2;
  return w;
}

// The port row, the current choice in current_fg on the bar.
// Choice: when the queues do not fit on the row, the row shows the
// choices from the first one that lets the current one be seen.
void DrawPorts(ReportState& st, PrinterForm& f, int current_fg) {
  const shared::Colors& c = st.settings.colors;
  int col = f.x + 16;
  const int last_col = shared::kCols - 1;
  if (ChoicesWidth(f, 0, f.count - 1) > last_col - col + 1) {
    if (f.current < f.first_shown) f.first_shown = f.current;
    while (f.first_shown < f.current &&
           ChoicesWidth(f, f.first_shown, f.current) > last_col - col + 1) {
      ++f.first_shown;
    }
    PutText(st, kPortRow, col, c.text,
            std::string(static_cast<size_t>(last_col - col + 1), ' '));
  }
  for (int i = f.first_shown; i < f.count; ++i) {
    if (col + static_cast<int>(f.choices[i].size()) + 1 > last_col) break;
    const std::string text = " " + f.choices[i] + " ";
    if (i == f.current) {
      PutTextIn(st, kPortRow, col, current_fg, c.bar_bg, text);
      // The terminal's cursor rests on the chosen port.
      shared::SetFocus(st.screen, kPortRow, col + 1);
    } else {
      PutText(st, kPortRow, col, c.text, text);
    }
    col += static_cast<int>(text.size());
  }
}

// The port field: the arrows move among the choices until a key leaves it.
Field EditPort(ReportState& st, PrinterForm& f) {
  const shared::Colors& c = st.settings.colors;
  if (f.count == 0) {
    PutText(st, kPortRow, f.x + 16, c.title, kNoPort);
    return Field::kLines;
  }
  DrawPorts(st, f, st.blink_bar_fg);
  Click(st);
  while (true) {
    const Key k = GetKey(st);
    if (IsExtended(k, platform::scan::kLeft)) {
      f.current = f.current == 0 ? f.count - 1 : f.current - 1;
    } else if (IsExtended(k, platform::scan::kRight) || IsChar(k, ' ')) {
      f.current = f.current == f.count - 1 ? 0 : f.current + 1;
    } else if (IsExtended(k, platform::scan::kHome)) {
      f.current = 0;
    } else if (IsExtended(k, platform::scan::kEnd)) {
      f.current = f.count - 1;
    } else if (IsExtended(k, platform::scan::kUp) ||
               IsExtended(k, platform::scan::kDown) || IsChar(k, kReturn)) {
      DrawPorts(st, f, c.bar_fg);
      return Field::kLines;
    } else if (IsChar(k, kEscape)) {
      DrawPorts(st, f, c.bar_fg);
      return Field::kSave;
    } else {
      ErrorBeep(st);
      continue;
    }
    return Field::kPort;
  }
}

// The lines field: the arrows count within kMinLines..kMaxLines until a key
// leaves it.
Field EditLines(ReportState& st, PrinterForm& f) {
  const shared::Colors& c = st.settings.colors;
  PutTextIn(st, kLinesRow, f.x + 16, c.bar_fg, c.bar_bg,
            RightAligned(f.lines, 3));
  Click(st);
  while (true) {
    const Key k = GetKey(st);
    if (IsExtended(k, platform::scan::kRight) || IsChar(k, ' ')) {
      if (++f.lines == kMaxLines + 1) {
        f.lines = kMaxLines;
        ErrorBeep(st);
        continue;
      }
    } else if (IsExtended(k, platform::scan::kLeft)) {
      if (--f.lines == kMinLines - 1) {
        f.lines = kMinLines;
        ErrorBeep(st);
        continue;
      }
    } else if (IsExtended(k, platform::scan::kHome)) {
      f.lines = kMinLines;
    } else if (IsExtended(k, platform::scan::kEnd)) {
      f.lines = kMaxLines;
    } else if (IsExtended(k, platform::scan::kUp) ||
               IsExtended(k, platform::scan::kDown) || IsChar(k, kReturn)) {
      return Field::kPort;
    } else if (IsChar(k, kEscape)) {
      return Field::kSave;
    } else {
      ErrorBeep(st);
      continue;
    }
    return Field::kLines;
  }
}

// The save question on the bottom row; true for yes.
bool AskSave(ReportState& st) {
  const shared::Colors& c = st.settings.colors;
  PutText(st, 24, 2, c.title, std::string(78, ' '));
  PutText(st, 24, 33, c.title, "SAVE (Y/N)? ");
  shared::ShowCursor(st.screen, true);
  while (true) {
    const Key k = GetKey(st);
    if (IsChar(k, 'N') || IsChar(k, 'n')) {
      shared::ShowCursor(st.screen, false);
      PutTextHere(st, c.title, "NO");
      return false;
    }
    if (IsChar(k, 'Y') || IsChar(k, 'y')) break;
    ErrorBeep(st);
  }
  shared::ShowCursor(st.screen, false);
  PutTextHere(st, c.title, "YES");
  return true;
}

// Writes the form's choice; a failure is shown until [RETURN].
void SavePrinterForm(ReportState& st, const PrinterForm& f) {
  PrinterInfo chosen;
  if (f.count == 0) {
    chosen.port = kNoPort;
    chosen.lines_per_page = kDefaultLinesPerPage;
  } else {
    chosen.port = f.choices[f.current];
    chosen.lines_per_page = f.lines;
  }
  std::string why;
  if (!WritePrinterInfo(st.settings, chosen, &why)) {
    ShowMessageRow(st, kMessageRow, why + "; nothing was saved");
    ShowMessageRow(st, kMessageRow + 2, "Press [RETURN] to continue.");
    while (!IsChar(GetKey(st), kReturn)) ErrorBeep(st);
  }
}

}  // namespace

// The configuration screen: port field, lines field and the save question.
ReportStep ConfigurePrinter(ReportState& st) {
  const shared::Colors& c = st.settings.colors;
  shared::DrawScreenFrame(st.screen, c,
                          "P R I N T E R   C O N F I G U R A T I O N");
  PutText(st, 24, 32, c.title, "[ESC] - SAVE/EXIT");
  shared::ShowCursor(st.screen, false);

  std::string problem;
  PrinterForm form = MakePrinterForm(LoadPrinterInfo(st, &problem));
  PutText(st, kPortRow, form.x + 2, c.title, "Printer port:");
  PutText(st, kLinesRow, form.x, c.title, "Lines per page:");
  PutText(st, kLinesRow, form.x + 16, c.text, RightAligned(form.lines, 3));
  if (!problem.empty()) ShowMessageRow(st, kMessageRow, problem);

  Field field = Field::kPort;
  while (field != Field::kSave) {
    field = field == Field::kPort ? EditPort(st, form) : EditLines(st, form);
  }
  if (AskSave(st)) SavePrinterForm(st, form);
  return ReportStep::ShowReportMenu;
}

}  // namespace ruvak
