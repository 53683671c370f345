// Commands through /bin/sh: run in their directory and waited for, with
// the interrupt keys ignored here and an ending signal passed on.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/child_process.h"
#include "platform/platform.h"
#include "platform/real_internal.h"

namespace platform {
namespace {

using real::ErrnoText;

// True when dir can be made the current directory; otherwise why not.
bool CanEnter(const std::string& dir, int* err) {
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0) {
    *err = errno;
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    *err = ENOTDIR;
    return false;
  }
  if (access(dir.c_str(), X_OK) != 0) {
    *err = errno;
    return false;
  }
  return true;
}

// Starts /bin/sh with argv in dir. Returns 0 or the reason it could not
// start.
int SpawnShell(const char* const argv[], const std::string& dir, pid_t* pid) {
  real::ChildStart start;
  start.program = "/bin/sh";
  start.argv = argv;
  start.dir = dir.c_str();
  return real::StartChild(start, pid);
}

// Writes a message on standard error, as the command would have.
void CommandMessage(const std::string& text) {
  const std::string line =
      std::string(real::ProgramName()) + ": " + text + "\n";
  ssize_t ignored = write(2, line.data(), line.size());
  (void)ignored;
}

// Runs argv (a /bin/sh line) in dir and waits for it. The interrupt, quit
// and stop keys are ignored here while it runs.
bool RunShell(const char* const argv[], const std::string& dir,
              std::string* error) {
  struct sigaction ignore {
  }, old_int{}, old_quit{}, old_tstp{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);
  sigaction(SIGTSTP, &ignore, &old_tstp);

  pid_t pid = -1;
  const int spawn_errno = SpawnShell(argv, dir, &pid);
  bool started = spawn_errno == 0;
  int dir_errno = 0;
  if (!started && !CanEnter(dir, &dir_errno)) {
    // A directory that cannot be entered is the command's failure, told on
    // its standard error, as a shell would tell it.
    CommandMessage("cannot enter " + dir + ": " + ErrnoText(dir_errno));
    started = true;
  } else if (!started) {
    if (error) *error = ErrnoText(spawn_errno);
  } else {
    // Choice: a command stopped by Ctrl+Z is continued at once, since the
    // menu shell offers no way back to a stopped job; it and the /bin/sh
    // around it share the shell's process group, so the group is continued.
    // Choice: SIGTERM or a hang-up that arrives meanwhile is passed on to
    // the command once, so that the program ends as soon as the command
    // does instead of when it would have finished.
    bool passed_on = false;
    real::SetWaitingForChild(true);
    for (;;) {
      if (!passed_on && real::EndSignal() != 0) {
        kill(pid, real::EndSignal());
        passed_on = true;
      }
      int status = 0;
      const pid_t r = waitpid(pid, &status, WUNTRACED);
      if (r < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (WIFSTOPPED(status)) {
        kill(0, SIGCONT);
        continue;
      }
      break;  // the exit status or the signal that ended it is not used
    }
    real::SetWaitingForChild(false);
    // A command that made its own process group the terminal's foreground
    // (an interactive shell) and ended without giving it back left this
    // program in the background; it takes the terminal back.
    real::TakeForeground();
  }
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  sigaction(SIGTSTP, &old_tstp, nullptr);
  // A hang-up or SIGTERM while the command ran ends the program now.
  real::EndIfSignalled();
  return started;
}

}  // namespace

bool RunCommand(const std::string& line, const std::string& dir,
                std::string* error) {
  const char* argv[] = {"sh", "-c", line.c_str(), nullptr};
  return RunShell(argv, dir, error);
}

bool RunScript(const std::string& path, const std::string& dir,
               std::string* error) {
  const char* argv[] = {"sh", path.c_str(), nullptr};
  return RunShell(argv, dir, error);
}

}  // namespace platform
