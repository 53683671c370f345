// The signals that end the program: a self-pipe that wakes the key read,
// an orderly end within a second or else from the handler, the faults that
// restore the terminal, and the terminal's foreground group taken back.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/owned_fd.h"
#include "platform/platform.h"
#include "platform/real_internal.h"

namespace platform {
namespace {

// The self-pipe of the ending signals and the signal that arrived.
int signal_pipe[2] = {-1, -1};
volatile sig_atomic_t end_signal = 0;
// Set while the shell waits for a command, which gets the ending signal
// passed on and is waited for.
volatile sig_atomic_t waiting_for_child = 0;
// Set once the forced end is armed: a signal repeated every half second
// must not put it off.
volatile sig_atomic_t forced_end_armed = 0;
// An ending signal gives the program this long to end in order (at its next
// wait for a key) before it ends from the handler, whatever it is blocked
// in: a write to a terminal that stopped reading, a lock, a tone.
constexpr unsigned kOrderlyEndSeconds = 1;

// Restores the terminal and ends with the shell's status of a signal;
// async-signal-safe.
[[noreturn]] void EndFromHandler(int sig) {
  real::RestoreTerminalFromHandler();
  _exit(128 + sig);
}

// Notes an ending signal, wakes the key read and arms the alarm after which
// the program ends from the handler; async-signal-safe. The alarm that
// fires after an ending signal ends the program at once.
void OnEndSignal(int sig) {
  const int saved = errno;
  if (sig == SIGALRM && end_signal != 0) EndFromHandler(end_signal);
  if (end_signal == 0) end_signal = sig;
  if (signal_pipe[1] >= 0) {
    const char byte = 1;
    ssize_t ignored = write(signal_pipe[1], &byte, 1);
    (void)ignored;
  }
  if (waiting_for_child == 0 && forced_end_armed == 0) {
    forced_end_armed = 1;
    alarm(kOrderlyEndSeconds);
  }
  errno = saved;
}

// A fault (or abort): the terminal is restored, then the signal does what
// it does by default (the handler was reset on entry), core dump included.
void OnFaultSignal(int sig) {
  real::RestoreTerminalFromHandler();
  raise(sig);
}

// Every signal whose default ends the process, apart from the faults;
// SIGKILL cannot be caught.
constexpr int kEndSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGUSR1,   SIGUSR2,
                               SIGPIPE, SIGALRM, SIGTERM,   SIGSTKFLT, SIGIO,
                               SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,   SIGPWR};
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS,  SIGFPE, SIGILL,
                                 SIGABRT, SIGTRAP, SIGSYS};

}  // namespace

namespace real {

void SetWaitingForChild(bool waiting) { waiting_for_child = waiting ? 1 : 0; }

void InstallEndSignals() {
  if (signal_pipe[0] >= 0) return;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    // Kept clear of descriptor 3, which carries the hand-over block.
    for (int& fd : fds) {
      OwnedFd first(fd);
      const int moved = fcntl(fd, F_DUPFD_CLOEXEC, kFirstPrivateFd);
      fd = moved >= 0 ? moved : first.Release();
    }
    signal_pipe[0] = fds[0];
    signal_pipe[1] = fds[1];
  }
  struct sigaction sa {};
  sa.sa_handler = OnEndSignal;
  sigfillset(&sa.sa_mask);  // one ending handler at a time
  sa.sa_flags = 0;          // no restart: a wait in progress sees EINTR
  for (int sig : kEndSignals) sigaction(sig, &sa, nullptr);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaction(sig, &sa, nullptr);
  struct sigaction fault {};
  fault.sa_handler = OnFaultSignal;
  sigemptyset(&fault.sa_mask);
  fault.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int sig : kFaultSignals) sigaction(sig, &fault, nullptr);
}

int EndSignalFd() { return signal_pipe[0]; }

bool TakeForeground() {
  const pid_t own = getpgrp();
  const pid_t foreground = tcgetpgrp(0);
  if (foreground < 0 || foreground == own) return false;
  // A background process that sets the foreground group gets SIGTTOU; it
  // is held back while this one does.
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  const bool taken = tcsetpgrp(0, own) == 0;
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return taken;
}

int EndSignal() { return end_signal; }

void EndIfSignalled() {
  if (end_signal == 0) return;
  // A signal that came while a command ran armed nothing; the ending work
  // gets its second from here.
  if (forced_end_armed == 0) {
    forced_end_armed = 1;
    alarm(kOrderlyEndSeconds);
  }
  RunEndingHook();
  Exit(128 + end_signal);
}

}  // namespace real

}  // namespace platform
