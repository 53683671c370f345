// The step loop of the menu shell: every screen is a step that returns the
// next one, so program runs and sign-ons never deepen the stack; a guard
// counts the step functions running at once.
#include "talven/shell.h"

namespace talven {

// Runs one step and returns the step that follows it.
ShellStep RunStep(ShellState& st, ShellStep step) {
  const shared::StepGuard guard(st.depth, st.max_depth);
  switch (step) {
    case ShellStep::StartShell:
      return StartShell(st);
    case ShellStep::DrawSignOnScreen:
      return DrawSignOnScreen(st);
    case ShellStep::ShowLogo:
      return ShowLogo(st);
    case ShellStep::SignOn:
      return SignOn(st);
    case ShellStep::EnterMainMenu:
      return EnterMainMenu(st);
    case ShellStep::ShowMainMenu:
      return ShowMainMenu(st);
    case ShellStep::ShowSubMenu:
      return ShowSubMenu(st);
    case ShellStep::SubMenuKeyLoop:
      return SubMenuKeyLoop(st);
    case ShellStep::LaunchEntry:
      return LaunchEntry(st);
    case ShellStep::End:
      break;
  }
  return ShellStep::End;
}

// The whole run of the shell in this process.
void RunShell(ShellState& st) {
  // Ended by a signal (after the program it runs has ended) or by an error,
  // the shell still finishes the record of that program.
  platform::SetEndingHook([&st] {
    if (st.started_record.has_value() && st.settings.logging != 0) {
      shared::CloseLastRecord(st.settings, st.started_record, &st.log_use);
    }
    st.started_record.reset();
  });
  st.hand_over = shared::TakeHandOver();
  ShellStep step = ShellStep::StartShell;
  while (step != ShellStep::End) step = RunStep(st, step);
  platform::SetEndingHook(nullptr);
}

}  // namespace talven
