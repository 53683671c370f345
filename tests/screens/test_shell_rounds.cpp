// Long scripted runs of the step loop on a small stack: sign-on, main menu,
// sub-menu and log-off repeated many times must neither deepen the stack nor
// grow the memory.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdio>
#include <functional>

#include "tests/screens/shell_fixture.h"

namespace shell_test {
namespace {

#if defined(TALVEN_UNDER_ASAN)
// The sanitizer's frames are large, and it keeps freed memory in quarantine,
// so the resident size says nothing there; fewer rounds keep the run short.
constexpr size_t kStackBytes = 1024 * 1024;
constexpr bool kMeasureMemory = false;
constexpr int kRounds = 20000;
#else
constexpr size_t kStackBytes = 256 * 1024;
constexpr bool kMeasureMemory = true;
constexpr int kRounds = 100000;
#endif

long ResidentKb() {
  long pages = 0;
  long resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return resident * 4;
}

// Runs body on a thread with a small stack and waits for it.
void OnSmallStack(const std::function<void()>& body) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kStackBytes);
  pthread_t thread;
  auto* fn = new std::function<void()>(body);
  const int rc = pthread_create(
      &thread, &attr,
      [](void* p) -> void* {
        auto* f = static_cast<std::function<void()>*>(p);
        (*f)();
        delete f;
        return nullptr;
      },
      fn);
  pthread_attr_destroy(&attr);
  ASSERT_EQ(rc, 0);
  pthread_join(thread, nullptr);
}

TEST(ShellRounds, SignOnsInConstantStackAndMemory) {
  script::Reset();
  TempDir dir;
  shell_test::Installation inst = shell_test::Standard(dir);
  inst.settings.letter_select = 0;
  // Open mode: the sign-on takes one key and the shell writes no log, so
  // that the file system does not dominate the run.
  inst.settings.sign_on_security = 0;
  inst.settings.logging = 0;
  inst.logo.clear();
  // The scripted platform records every tone; silence keeps that record
  // out of the measured memory.
  inst.settings.key_click = 0;
  inst.settings.error_tone = 0;
  shell_test::Write(dir, inst);
  // One round: sign on, open a sub-menu by its letter, back, log off.
  const auto push_round = [] {
    shell_test::Type(" ");
    shell_test::Type("A");
    shell_test::Code(27);
    shell_test::Code(talven::kCodeF1);
  };
  int logos = 0;
  int pushed = 0;
  int max_depth = 0;
  long kb_early = 0;
  long kb_late = 0;
  bool script_ended = false;
  OnSmallStack([&] {
    auto st = std::make_unique<talven::ShellState>();
    st->hand_over = shared::TakeHandOver();
    talven::ShellStep step = talven::ShellStep::StartShell;
    try {
      while (step != talven::ShellStep::End) {
        while (pushed < kRounds && script::PendingEvents() < 20) {
          push_round();
          ++pushed;
        }
        if (step == talven::ShellStep::ShowLogo) {
          ++logos;
          if (logos == 1000) kb_early = ResidentKb();
          if (logos == kRounds) kb_late = ResidentKb();
        }
        step = talven::RunStep(*st, step);
      }
    } catch (const script::ScriptEnd&) {
      script_ended = true;
    }
    max_depth = st->max_depth;
  });
  EXPECT_TRUE(script_ended);
  EXPECT_EQ(logos, kRounds + 1);  // the first start and every log-off
  EXPECT_EQ(max_depth, 1);
  if (kMeasureMemory) {
    EXPECT_LT(kb_late - kb_early, 2048) << kb_early << " KB then " << kb_late;
  }
}

}  // namespace
}  // namespace shell_test
