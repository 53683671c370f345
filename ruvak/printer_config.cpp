// Printer Configuration: the port chosen among the machine's ports and the
// lines per page, kept in TALVEN.PIF in the system directory. The screen
// keeps nothing after it returns; each visit starts from the file.
#include "ruvak/printer_config.h"

#include <cctype>

#include "ruvak/report.h"
#include "shared/dos.h"
#include "shared/usage_log.h"

namespace ruvak {
namespace {

constexpr int kMaxParallel = 3, kMaxSerial = 7;
constexpr int kMinLines = 13, kMaxLines = 999;
constexpr int kPortRow = 13, kLinesRow = 15, kMessageRow = 19;

std::string PrinterInfoPath(const shared::Settings& s) {
  return shared::SystemFile(s, kPrinterInfoName);
}

// The file's first content when it is missing: the first port there is.
PrinterInfo EquipmentDefault(const platform::Equipment& e) {
  PrinterInfo info;
  if (e.printers <= 0 && e.serial_ports <= 0) {
    info.port = kNoPort;
  } else if (e.printers <= 0) {
    info.port = "COM1";
  } else {
    info.port = "LPT1";
  }
  return info;
}

std::string RightAligned(int value, size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (unsigned char ch : text) {
    if (!std::isdigit(ch)) return false;
  }
  return true;
}

std::string TrimBlanks(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;
  return text.substr(begin, end - begin);
}

}  // namespace

std::string EncodePrinterInfo(const PrinterInfo& info) {
  return info.port + "," + SignedNumber(info.lines_per_page) + " \r\n";
}

bool DecodePrinterInfo(const std::string& bytes, PrinterInfo* info) {
  const std::string line = bytes.substr(0, bytes.find_first_of("\r\n"));
  const size_t comma = line.find(',');
  if (comma == std::string::npos) return false;
  size_t begin = 0;
  while (begin < comma && line[begin] == ' ') ++begin;
  const std::string port = line.substr(begin, comma - begin);
  std::string number = TrimBlanks(line.substr(comma + 1));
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
  if (shared::FileExists(dos_path) == 0) return true;
  std::string why;
  auto file = platform::File::Open(platform::LinuxPath(dos_path),
                                   platform::File::Mode::kRead, &why);
  std::string bytes;
  if (!file || !file->ReadAll(&bytes)) {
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
  const int x = choice_count >= 1 ? 32 - 3 * choice_count : 30;
  return x < 1 ? 1 : x;
}

// The configuration screen: port field, lines field and the save question.
ReportStep ConfigurePrinter(ReportState& st) {
  const shared::Colors& c = st.settings.colors;
  shared::DrawScreenFrame(st.screen, c,
                          "P R I N T E R   C O N F I G U R A T I O N");
  PrintAt(st, 24, 32, "[ESC] - SAVE/EXIT", c.title);
  shared::ShowCursor(st.screen, false);

  // Choice: a file that cannot be read or written, or a damaged line, is
  // named on the screen and the machine's default is shown instead.
  PrinterInfo info;
  std::string problem;
  if (shared::FileExists(PrinterInfoPath(st.settings)) != 0) {
    if (!ReadPrinterInfo(st.settings, &info, &problem)) {
      info = EquipmentDefault(shared::GetEquipment());
      problem += "; the defaults are shown";
    }
  } else {
    info = EquipmentDefault(shared::GetEquipment());
    if (!WritePrinterInfo(st.settings, info, &problem)) {
      problem += "; the defaults are shown";
    } else {
      PrinterInfo back;
      if (ReadPrinterInfo(st.settings, &back, &problem)) info = back;
    }
  }

  const std::vector<std::string> choices = PortChoices(shared::GetEquipment());
  const int count = static_cast<int>(choices.size());
  int current = 0;  // 0-based; meaningless when count is 0
  for (int i = 0; i < count && info.port != kNoPort; ++i) {
    if (choices[i] == info.port) {
      current = i;
      break;
    }
  }
  int lines = info.lines_per_page;
  const int x = PortBlockColumn(count);
  PrintAt(st, kPortRow, x + 2, "Printer port:", c.title);
  PrintAt(st, kLinesRow, x, "Lines per page:", c.title);
  PrintAt(st, kLinesRow, x + 16, RightAligned(lines, 3), c.text);
  if (!problem.empty()) ShowMessageRow(st, kMessageRow, problem);

  auto draw_ports = [&](int current_fg) {
    int col = x + 16;
    for (int i = 0; i < count; ++i) {
      const std::string text = " " + choices[i] + " ";
      if (i == current) {
        PrintAtIn(st, kPortRow, col, text, current_fg, c.bar_bg);
      } else {
        PrintAt(st, kPortRow, col, text, c.text);
      }
      col += static_cast<int>(text.size());
    }
  };

  enum class Field { kPort, kLines, kSave };
  Field field = Field::kPort;
  while (field != Field::kSave) {
    if (field == Field::kPort) {
      if (count == 0) {
        PrintAt(st, kPortRow, x + 16, kNoPort, c.title);
        field = Field::kLines;
        continue;
      }
      draw_ports(st.blink_bar_fg);
      Click(st);
      while (true) {
        const Key k = GetKey(st);
        if (IsExtended(k, platform::scan::kLeft)) {
          current = current == 0 ? count - 1 : current - 1;
        } else if (IsExtended(k, platform::scan::kRight) || IsChar(k, ' ')) {
          current = current == count - 1 ? 0 : current + 1;
        } else if (IsExtended(k, platform::scan::kHome)) {
          current = 0;
        } else if (IsExtended(k, platform::scan::kEnd)) {
          current = count - 1;
        } else if (IsExtended(k, platform::scan::kUp) ||
                   IsExtended(k, platform::scan::kDown) ||
                   IsChar(k, kReturn)) {
          draw_ports(c.bar_fg);
          field = Field::kLines;
        } else if (IsChar(k, kEsc)) {
          draw_ports(c.bar_fg);
          field = Field::kSave;
        } else {
          Error(st);
          continue;
        }
        break;
      }
    } else {
      PrintAtIn(st, kLinesRow, x + 16, RightAligned(lines, 3), c.bar_fg,
                c.bar_bg);
      Click(st);
      while (true) {
        const Key k = GetKey(st);
        if (IsExtended(k, platform::scan::kRight) || IsChar(k, ' ')) {
          if (++lines == kMaxLines + 1) {
            lines = kMaxLines;
            Error(st);
            continue;
          }
        } else if (IsExtended(k, platform::scan::kLeft)) {
          if (--lines == kMinLines - 1) {
            lines = kMinLines;
            Error(st);
            continue;
          }
        } else if (IsExtended(k, platform::scan::kHome)) {
          lines = kMinLines;
        } else if (IsExtended(k, platform::scan::kEnd)) {
          lines = kMaxLines;
        } else if (IsExtended(k, platform::scan::kUp) ||
                   IsExtended(k, platform::scan::kDown) ||
                   IsChar(k, kReturn)) {
          field = Field::kPort;
        } else if (IsChar(k, kEsc)) {
          field = Field::kSave;
        } else {
          Error(st);
          continue;
        }
        break;
      }
    }
  }

  PrintAt(st, 24, 2, std::string(78, ' '), c.title);
  PrintAt(st, 24, 33, "SAVE (Y/N)? ", c.title);
  shared::ShowCursor(st.screen, true);
  while (true) {
    const Key k = GetKey(st);
    if (IsChar(k, 'N') || IsChar(k, 'n')) {
      shared::ShowCursor(st.screen, false);
      PrintHere(st, "NO", c.title);
      return ReportStep::MainMenu;
    }
    if (IsChar(k, 'Y') || IsChar(k, 'y')) break;
    Error(st);
  }
  shared::ShowCursor(st.screen, false);
  PrintHere(st, "YES", c.title);
  PrinterInfo chosen;
  if (count == 0) {
    chosen.port = kNoPort;
    chosen.lines_per_page = kDefaultLinesPerPage;
  } else {
    chosen.port = choices[current];
    chosen.lines_per_page = lines;
  }
  std::string why;
  if (!WritePrinterInfo(st.settings, chosen, &why)) {
    ShowMessageRow(st, kMessageRow, why + "; nothing was saved");
    ShowMessageRow(st, kMessageRow + 2, "Press [RETURN] to continue.");
    while (!IsChar(GetKey(st), kReturn)) Error(st);
  }
  return ReportStep::MainMenu;
}

}  // namespace ruvak
