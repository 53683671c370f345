// The printer information file TALVEN.PIF (one line: port text, comma,
// lines per page) and the port choices the machine offers.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"
#include "shared/settings.h"

namespace ruvak {

inline constexpr char kPrinterInfoName[] = "TALVEN.PIF";
inline constexpr int kDefaultLinesPerPage = 66;

struct PrinterInfo {
  std::string port = "LPT1";
  int lines_per_page = kDefaultLinesPerPage;
};

// "LPT1, 66 \r\n": the port, a comma, the number with a blank before and
// after it, CR LF.
std::string EncodePrinterInfo(const PrinterInfo& info);
// The port text before the first comma (leading blanks skipped) and the
// number after it; false when the line lacks the comma or the number.
bool DecodePrinterInfo(const std::string& bytes, PrinterInfo* info);

// True when TALVEN.PIF is there, readable or not.
bool PrinterInfoPresent(const shared::Settings& s);
// Reads TALVEN.PIF; "LPT1" and 66 when it does not exist (it is not
// created then). False with a reason, and the defaults, when it cannot be
// read or its line is damaged.
bool ReadPrinterInfo(const shared::Settings& s, PrinterInfo* info,
                     std::string* error);
// Replaces TALVEN.PIF with one line; false with a reason on failure.
bool WritePrinterInfo(const shared::Settings& s, const PrinterInfo& info,
                      std::string* error);

// "LPT1".."LPTn" then "COM1".."COMm" for the equipment (at most 3 and 7).
std::vector<std::string> PortChoices(const platform::Equipment& e);
// Left column of the port block for the number of choices.
int PortBlockColumn(int choice_count);
// The port text that names no port, kept when the machine has none.
inline constexpr char kNoPort[] = "(none)";

}  // namespace ruvak
