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

// The file is one short line; nothing past this many bytes is read.
inline constexpr size_t kPrinterInfoLimit = 256;

// "LPT1, 66 \r\n": the port, a comma, the number with a blank before and
// after it, CR LF.
std::string EncodePrinterInfo(const PrinterInfo& info);
// The port text before the first comma (leading blanks skipped) and the
// number after it; false when the line lacks the comma or the number.
[[nodiscard]] bool DecodePrinterInfo(const std::string& bytes,
                                     PrinterInfo* info);

// True when TALVEN.PIF is there, readable or not.
bool PrinterInfoPresent(const shared::Settings& s);
// Reads TALVEN.PIF; "LPT1" and 66 when it does not exist (it is not
// created then). False with a reason, and the defaults, when it cannot be
// read or its line is damaged.
[[nodiscard]] bool ReadPrinterInfo(const shared::Settings& s, PrinterInfo* info,
                                   std::string* error);
// Replaces TALVEN.PIF with one line; false with a reason on failure.
[[nodiscard]] bool WritePrinterInfo(const shared::Settings& s,
                                    const PrinterInfo& info,
                                    std::string* error);

// "LPT1".."LPTn" then "COM1".."COMm" for the equipment (at most 3 and 7).
std::vector<std::string> PortChoices(const platform::Equipment& e);
// Left column of the port block for the number of choices.
int PortBlockColumn(int choice_count);
// The port text that names no port, kept when the machine has none.
inline constexpr char kNoPort[] = "(none)";

// ---- Print queues of CUPS -------------------------------------------------

// The longest queue name offered.
inline constexpr size_t kMaxQueueName = 40;
// True for the port texts of the PC (LPT or COM and one digit, in any
// case), which name devices; any other text but "(none)" names a queue.
bool IsPcPortText(const std::string& port);
// The queues a port field can hold, in the order given: not empty, no
// comma, blank, control character or leading "-", not a PC port text or
// "(none)", at most kMaxQueueName characters.
std::vector<std::string> UsableQueues(const std::vector<std::string>& queues);
// The machine's choices: its PC ports, then its print queues.
std::vector<std::string> PrinterChoices(const platform::Equipment& e);
// Left column of the port block for these choices: as PortBlockColumn for
// the PC ports alone; otherwise the block of 16 columns and " NAME " for
// each choice centred on column 40, and at least 2 when it does not fit.
int ChoiceBlockColumn(const std::vector<std::string>& choices, int pc_ports);

}  // namespace ruvak
