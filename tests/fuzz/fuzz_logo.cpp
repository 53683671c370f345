// Fuzz target of the logo LOGO.TXT: the input is the file in a scratch
// system directory, found and read through its DOS path and cut into the 15
// blocks of 74 bytes that the sign-on screen shows; and lines taken from the
// input are written by EncodeLogo, whose blocks must hold them.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/script.h"
#include "shared/dos.h"
#include "shared/settings.h"
#include "shared/setup_files.h"
#include "shared/trim.h"
#include "shared/usage_log.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::script::Reset();
  const std::string bytes = fuzz_support::Bytes(data, size);
  static const shared::Settings settings = [] {
    shared::Settings s;
    s.system_drive = "C";
    s.system_directory = fuzz_support::ScratchSystemDirectory();
    return s;
  }();
  fuzz_support::WriteWholeFile(fuzz_support::ScratchFile("LOGO.TXT"), bytes);

  // Reading as the shell does: whole file, then up to 15 blocks.
  const std::string dos_path = shared::SystemFile(settings, "logo.txt");
  FUZZ_CHECK(shared::FileExists(dos_path) != 0);
  std::string why;
  auto file = platform::File::Open(platform::LinuxPath(dos_path),
                                   platform::File::Mode::kRead, &why);
  FUZZ_CHECK(file.has_value());
  std::string read;
  FUZZ_CHECK(file->ReadAll(&read, shared::kLogoFileLimit));
  FUZZ_CHECK(read == bytes.substr(0, shared::kLogoFileLimit));
  size_t shown = 0;
  for (int i = 0; i < shared::kLogoBlocks; ++i) {
    const size_t start = static_cast<size_t>(i) * shared::kLogoBlockSize;
    if (start >= read.size()) break;
    shown += read.substr(start, shared::kLogoBlockSize).size();
  }
  FUZZ_CHECK(shown == std::min(read.size(),
                               static_cast<size_t>(shared::kLogoBlocks *
                                                   shared::kLogoBlockSize)));

  // Writing: lines of the input, each block of the result holds one.
  std::vector<std::string> lines;
  std::string line;
  for (char c : bytes) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  const std::string logo = shared::EncodeLogo(lines);
  const size_t blocks =
      std::min(lines.size(), static_cast<size_t>(shared::kLogoBlocks));
  FUZZ_CHECK(logo.size() == blocks * shared::kLogoBlockSize);
  for (size_t i = 0; i < blocks; ++i) {
    const std::string block =
        logo.substr(i * shared::kLogoBlockSize, shared::kLogoBlockSize);
    FUZZ_CHECK(block.substr(72) == "\r\n");
    FUZZ_CHECK(block.substr(0, 72) == shared::PadRight(lines[i], 72));
  }
  return 0;
}
