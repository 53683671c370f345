// Fuzz target of the printer information file TALVEN.PIF: the input is
// decoded as a line, and read as the file in a scratch system directory. A
// line that is accepted must be written back and read the same.
#include <cstdint>
#include <string>

#include "platform/script.h"
#include "ruvak/printer_config.h"
#include "shared/settings.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::script::Reset();
  const std::string bytes = fuzz_support::Bytes(data, size);

  ruvak::PrinterInfo info;
  const bool ok = ruvak::DecodePrinterInfo(bytes, &info);
  if (ok) {
    FUZZ_CHECK(!info.port.empty());
    FUZZ_CHECK(info.port.find_first_of(",\r\n") == std::string::npos);
    FUZZ_CHECK(info.lines_per_page >= -32768 && info.lines_per_page <= 32767);
    ruvak::PrinterInfo back;
    FUZZ_CHECK(ruvak::DecodePrinterInfo(ruvak::EncodePrinterInfo(info), &back));
    FUZZ_CHECK(back.port == info.port);
    FUZZ_CHECK(back.lines_per_page == info.lines_per_page);
  }

  // The same bytes as the file the report program reads.
  static const shared::Settings settings = [] {
    shared::Settings s;
    s.system_drive = "C";
    s.system_directory = fuzz_support::ScratchSystemDirectory();
    return s;
  }();
  fuzz_support::WriteWholeFile(
      fuzz_support::ScratchFile(ruvak::kPrinterInfoName), bytes);
  // The reader takes the first bytes only, as many as the line can need.
  ruvak::PrinterInfo head;
  const bool head_ok = ruvak::DecodePrinterInfo(
      bytes.substr(0, ruvak::kPrinterInfoLimit), &head);
  ruvak::PrinterInfo read;
  std::string error;
  const bool read_ok = ruvak::ReadPrinterInfo(settings, &read, &error);
  FUZZ_CHECK(read_ok == head_ok);
  if (read_ok) {
    FUZZ_CHECK(read.port == head.port);
    FUZZ_CHECK(read.lines_per_page == head.lines_per_page);
  } else {
    FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(read.port == ruvak::PrinterInfo{}.port);
  }
  return 0;
}
