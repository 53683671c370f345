// Fuzz target of the settings file TALVEN.SET: the input, of any length, is
// the file in the current directory and goes through ReadSettings as the
// programs read it; accepted settings must survive encoding unchanged.
#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "platform/script.h"
#include "shared/hand_over.h"
#include "shared/settings.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void Enter() {
  static const bool entered = platform::ChangeDir(fuzz_support::ScratchDir());
  FUZZ_CHECK(entered);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Enter();
  platform::script::Reset();
  const std::string bytes = fuzz_support::Bytes(data, size);
  fuzz_support::WriteWholeFile("TALVEN.SET", bytes);

  shared::KeyStream ks;
  ks.position = 7;  // ReadSettings must start from key position 1
  shared::HandOver block;
  block.user.user_name = "KEPT";
  shared::Settings settings;
  std::string error;
  const bool ok = shared::ReadSettings(ks, block, &settings, &error);
  FUZZ_CHECK(ok == (size >= static_cast<size_t>(shared::kSettingsSize)));
  FUZZ_CHECK(ok || !error.empty());
  FUZZ_CHECK(block.user.user_name == "KEPT");
  if (!ok) return 0;

  FUZZ_CHECK(block.system_drive == settings.system_drive);
  FUZZ_CHECK(block.system_directory == settings.system_directory);
  FUZZ_CHECK(settings.system_drive.size() == 1);
  FUZZ_CHECK(!settings.system_directory.empty());
  FUZZ_CHECK(settings.screen_blank_delay.size() == 5);
  FUZZ_CHECK(settings.reserved.size() == 7);

  // The same as decoding the first 229 bytes from key position 1.
  shared::KeyStream fresh;
  const shared::Settings direct = shared::DecodeSettings(
      fresh, bytes.substr(0, static_cast<size_t>(shared::kSettingsSize)));
  FUZZ_CHECK(shared::EncodeSettings(direct) ==
             shared::EncodeSettings(settings));

  // Whatever was read can be written back and reads the same.
  FUZZ_CHECK(shared::SettingsProblems(settings).empty());
  const std::string encoded = shared::EncodeSettings(settings);
  FUZZ_CHECK(encoded.size() == static_cast<size_t>(shared::kSettingsSize));
  shared::KeyStream again;
  const shared::Settings reread = shared::DecodeSettings(again, encoded);
  FUZZ_CHECK(shared::EncodeSettings(reread) == encoded);
  FUZZ_CHECK(reread.system_title == settings.system_title);
  FUZZ_CHECK(reread.system_directory == settings.system_directory);
  FUZZ_CHECK(reread.logging == settings.logging);
  FUZZ_CHECK(reread.password_attempts == settings.password_attempts);
  FUZZ_CHECK(reread.colors.border == settings.colors.border);

  // The numbers derived from the raw fields stay in range.
  const int delay = shared::BlankDelaySeconds(settings.screen_blank_delay);
  FUZZ_CHECK(delay >= -9 * 60 - 9 && delay <= 99 * 60 + 99);
  return 0;
}
