// The idle sign-off and the process title. The idle sign-off: a user who has
// pressed no key and moved no mouse for the time TALVEN.SYS allows, at a menu
// or one of its prompts, is signed off as with [F1]. The waits sleep until the
// clock's next second or the moment the time runs out, whichever is first.
#include <algorithm>

#include "shared/shell_title.h"
#include "shared/usage_syslog.h"
#include "talven/shell.h"

namespace talven {

int64_t IdleMsLeft(int after_s, int64_t last_ms, int64_t now_ms) {
  if (after_s <= 0) return -1;
  const int64_t deadline = last_ms + static_cast<int64_t>(after_s) * 1000;
  return std::max<int64_t>(0, deadline - now_ms);
}

bool IdleSignOffArmed(const ShellState& st) {
  return st.idle.after > 0 && st.menu.level >= 1 && !st.user.user_name.empty();
}

void NoteInput(ShellState& st) {
  st.idle.last_input_ms = platform::MonotonicMs();
}

bool IdleSignOffDue(ShellState& st) {
  if (!st.idle.due && IdleSignOffArmed(st) &&
      IdleMsLeft(st.idle.after, st.idle.last_input_ms,
                 platform::MonotonicMs()) == 0) {
    st.idle.due = true;
  }
  return st.idle.due;
}

// Choice: once the time is up there is no deadline left to wait for (the
// sign-off is due and the loop acts on it), so no wait ever gets a timeout
// of 0 from here and spins.
int IdleWaitMs(ShellState& st) {
  if (st.idle.due || !IdleSignOffArmed(st)) return -1;
  const int64_t left =
      IdleMsLeft(st.idle.after, st.idle.last_input_ms, platform::MonotonicMs());
  if (left == 0) {
    st.idle.due = true;
    return -1;
  }
  return static_cast<int>(std::min<int64_t>(left, int64_t{24} * 3600 * 1000));
}

int ShellWaitMs(ShellState& st) {
  const int clock = platform::MsToNextSecond();
  const int idle = IdleWaitMs(st);
  return idle < 0 ? clock : std::min(clock, idle);
}

void ShowDoing(ShellState& st, const char* doing,
               const std::string& application) {
  const bool signed_on = std::string(doing) != shared::kDoingSignOn;
  const std::string user = signed_on ? st.user.user_name : "";
  const std::string key = std::string(doing) + "\n" + user + "\n" + application;
  if (key == st.activity) return;
  st.activity = key;
  shared::ShowActivity(st.settings, doing, user, application);
}

void IdleSignOffNow(ShellState& st) {
  shared::SendIdleSignOff(st.settings, st.user.user_name, st.idle.after);
  LogOff(st);
  st.idle.due = false;
}

}  // namespace talven
