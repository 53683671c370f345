// Fuzz target of the TOML configuration reader: the input is a configuration
// file. What it refuses it refuses with a reason; what it takes must encode
// into the installation's files, and the configuration written back from it
// (as dump writes it, passwords shown) must read again into the very same
// files.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/script.h"
#include "setup/config_toml.h"
#include "setup/install.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool Encode(const setup::Config& config,
            std::vector<setup::OutputFile>* files) {
  std::vector<setup::Problem> problems;
  return setup::EncodeInstallation(config, files, &problems) &&
         problems.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::script::Reset();
  const std::string text = fuzz_support::Bytes(data, size);
  setup::Config config;
  std::vector<setup::Problem> problems, warnings;
  if (!setup::ParseConfig(text, "fuzz.toml", &config, &problems, &warnings)) {
    FUZZ_CHECK(!problems.empty());
    for (const setup::Problem& p : problems) FUZZ_CHECK(!p.text.empty());
    return 0;
  }
  FUZZ_CHECK(problems.empty());
  std::vector<setup::OutputFile> files;
  FUZZ_CHECK(Encode(config, &files));

  const std::string dumped = setup::WriteConfig(config, true, {"fuzz"});
  setup::Config again;
  FUZZ_CHECK(
      setup::ParseConfig(dumped, "dumped.toml", &again, &problems, &warnings));
  std::vector<setup::OutputFile> files_again;
  FUZZ_CHECK(Encode(again, &files_again));
  FUZZ_CHECK(files_again.size() == files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    FUZZ_CHECK(files_again[i].name == files[i].name);
    FUZZ_CHECK(files_again[i].bytes == files[i].bytes);
  }
  FUZZ_CHECK(setup::WriteConfig(again, true, {"fuzz"}) == dumped);
  return 0;
}
