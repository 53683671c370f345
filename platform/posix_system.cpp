// The real system services: tones and the bell, the machine's equipment,
// printer ports, commands through /bin/sh, the hand-over on descriptor 3,
// the signals that end the program, and the ways of ending it.
#include <fcntl.h>
#include <linux/kd.h>
#include <linux/serial.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "platform/child_process.h"
#include "platform/file_system.h"
#include "platform/owned_fd.h"
#include "platform/platform.h"
#include "platform/real_internal.h"

namespace platform {
namespace {

const char* program_name = "talven";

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

// The PC's timer clock, which the speaker's period is counted in.
constexpr long kPitHz = 1193180;
// The largest hand-over block taken from descriptor 3.
constexpr long kMaxHandOverBytes = 1 << 20;
// Descriptors the platform keeps for itself start here, clear of 3.
constexpr int kFirstPrivateFd = 10;

std::string ErrnoText(int err) { return std::strerror(err); }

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

// Sleeps ms milliseconds, going on after signals.
void SleepMs(int ms) {
  struct timespec ts {
    ms / 1000, (ms % 1000) * 1000000L
  };
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// True when the terminal is a Linux virtual console (which has a speaker).
int VirtualConsoleFd() {
  for (int fd : {1, 0, 2}) {
    int mode = 0;
    if (ioctl(fd, KDGETMODE, &mode) == 0) return fd;
  }
  return -1;
}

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
  const std::string line = std::string(program_name) + ": " + text + "\n";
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
    waiting_for_child = 1;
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
    waiting_for_child = 0;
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

// The UART type the kernel names for serial port n in sysfs (readable by
// every user); -1 when sysfs does not tell.
int SysfsUartType(int n) {
  const std::string path = "/sys/class/tty/ttyS" + std::to_string(n) + "/type";
  const OwnedFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.Valid()) return -1;
  char text[16] = {};
  const ssize_t got = read(fd.Get(), text, sizeof text - 1);
  if (got <= 0) return -1;
  char* end = nullptr;
  const long type = std::strtol(text, &end, 10);
  return end == text ? -1 : static_cast<int>(type);
}

// The UART type from the device itself, where this user may open it.
int DeviceUartType(const std::string& path) {
  const OwnedFd fd(
      open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.Valid()) return -1;
  struct serial_struct info {};
  return ioctl(fd.Get(), TIOCGSERIAL, &info) == 0 ? info.type : -1;
}

// Number of /dev/ttyS0 .. ttyS6 that have a UART behind them.
// Choice: the kernel's sysfs entry answers first, so that every user gets
// the same count whether or not the device may be opened.
int CountSerialPorts() {
  int count = 0;
  for (int n = 0; n <= 6; ++n) {
    const std::string path = "/dev/ttyS" + std::to_string(n);
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) continue;
    int type = SysfsUartType(n);
    if (type < 0) type = DeviceUartType(path);
    if (type > PORT_UNKNOWN) ++count;
  }
  return count;
}

}  // namespace

namespace real {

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

// A tone on the PC speaker of a virtual console; elsewhere only an error
// tone sounds, as the terminal bell.
void Tone(int freq, int ms, bool is_error_tone) {
  if (freq < 20 || freq > 20000 || ms <= 0) return;
  const int fd = VirtualConsoleFd();
  if (fd >= 0) {
    const unsigned long period = static_cast<unsigned long>(kPitHz / freq);
    const unsigned long length =
        static_cast<unsigned long>(ms > 0xFFFF ? 0xFFFF : ms);
    if (ioctl(fd, KDMKTONE, (length << 16) | period) == 0) {
      // Choice: wait for the tone as the PC's speaker routine did, so that
      // tones in a row do not cut each other off.
      SleepMs(ms);
      return;
    }
  }
  if (is_error_tone) Bell();
}

// The terminal bell, in full screen or not.
void Bell() {
  if (real::ConsoleActive()) {
    real::ConsoleBeep();
    return;
  }
  std::fputs("\a", stdout);
  std::fflush(stdout);
}

// Memory (capped at the PC's 640 KB), printers and serial ports present.
Equipment GetEquipment() {
  Equipment eq;
  struct sysinfo info {};
  if (sysinfo(&info) == 0) {
    const unsigned long long kb =
        static_cast<unsigned long long>(info.totalram) * info.mem_unit / 1024;
    eq.memory_kb = kb > 640 ? 640 : static_cast<int>(kb);
  }
  for (int n = 0; n <= 2; ++n) {
    const std::string path = "/dev/lp" + std::to_string(n);
    if (access(path.c_str(), F_OK) == 0) ++eq.printers;
  }
  eq.serial_ports = CountSerialPorts();
  eq.game_port = 0;
  return eq;
}

// LPTn is /dev/lp(n-1), COMn is /dev/ttyS(n-1); opened for writing.
std::optional<File> OpenPort(const std::string& port, std::string* error) {
  std::string upper;
  for (char c : port)
    upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string device;
  if (upper.size() == 4 && upper.compare(0, 3, "LPT") == 0 && upper[3] >= '1' &&
      upper[3] <= '3') {
    device = "/dev/lp" + std::to_string(upper[3] - '1');
  } else if (upper.size() == 4 && upper.compare(0, 3, "COM") == 0 &&
             upper[3] >= '1' && upper[3] <= '7') {
    device = "/dev/ttyS" + std::to_string(upper[3] - '1');
  } else {
    if (error) *error = "No such device";
    return std::nullopt;
  }
  // Choice: a port that is not a character device is refused, so that a
  // missing device never becomes a file of that name.
  struct stat st {};
  if (stat(device.c_str(), &st) != 0) {
    if (error) *error = ErrnoText(errno);
    return std::nullopt;
  }
  if (!S_ISCHR(st.st_mode)) {
    if (error) *error = "No such device";
    return std::nullopt;
  }
  return File::Open(device, File::Mode::kDevice, error);
}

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

// Takes the block from descriptor 3 when it is an open regular file.
std::optional<std::string> TakeHandOverBytes() {
  struct stat st {};
  if (fstat(3, &st) != 0) return std::nullopt;
  // Taken over: closed whatever it holds.
  const OwnedFd block(3);
  std::optional<std::string> bytes;
  // Choice: a file larger than any block could be is not read into memory.
  if (S_ISREG(st.st_mode) && st.st_size <= kMaxHandOverBytes) {
    std::string data;
    char buf[4096];
    off_t offset = 0;
    bool ok = true;
    for (;;) {
      const ssize_t got = pread(3, buf, sizeof buf, offset);
      if (got < 0) {
        if (errno == EINTR) continue;
        ok = false;
        break;
      }
      if (got == 0) break;
      data.append(buf, static_cast<size_t>(got));
      offset += got;
      if (offset > kMaxHandOverBytes) {
        ok = false;
        break;
      }
    }
    if (ok) bytes = std::move(data);
  }
  return bytes;
}

// Replaces the program by the one at path, with the block on descriptor 3.
std::string ChainToPath(const std::string& path,
                        const std::string& block_bytes) {
  // Whatever descriptor 3 was is kept aside, to be put back on failure.
  const OwnedFd saved(fcntl(3, F_DUPFD_CLOEXEC, kFirstPrivateFd));
  // When 3 was free the memory file may get it; until the exec it is put
  // back (closed) with mem on every failure.
  OwnedFd mem(memfd_create("talven-handover", 0));
  if (!mem.Valid()) return ErrnoText(errno);
  size_t done = 0;
  while (done < block_bytes.size()) {
    const ssize_t put =
        write(mem.Get(), block_bytes.data() + done, block_bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return ErrnoText(errno);
    }
    done += static_cast<size_t>(put);
  }
  if (mem.Get() != 3 && dup2(mem.Get(), 3) != 3) return ErrnoText(errno);
  // Descriptor 3 is the block now, whichever way it got there.
  if (mem.Get() == 3) {
    mem.Release();
  } else {
    mem.Reset();
  }
  ConsoleStop();
  const size_t slash = path.rfind('/');
  const std::string name =
      slash == std::string::npos ? path : path.substr(slash + 1);
  const char* argv[] = {name.c_str(), nullptr};
  execv(path.c_str(), const_cast<char* const*>(argv));
  const int err = errno;
  if (saved.Valid()) {
    dup2(saved.Get(), 3);
  } else {
    close(3);
  }
  return ErrnoText(err);
}

// Replaces the program by ./program with the block on descriptor 3; the
// name is found in the current directory without regard to case.
std::string ChainTo(const std::string& program,
                    const std::string& block_bytes) {
  return ChainToPath(LinuxPath("./" + program), block_bytes);
}

namespace {

std::function<void()>& EndingHook() {
  static std::function<void()> hook;
  return hook;
}

}  // namespace

void SetEndingHook(std::function<void()> hook) {
  EndingHook() = std::move(hook);
}

namespace real {

void RunEndingHook() {
  std::function<void()> hook = std::move(EndingHook());
  EndingHook() = nullptr;
  if (hook) hook();
}

}  // namespace real

[[noreturn]] void Fatal(const std::string& message) {
  real::RunEndingHook();
  ConsoleStop();
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", program_name, message.c_str());
  std::exit(1);
}

[[noreturn]] void Exit(int status) {
  ConsoleStop();
  std::exit(status);
}

namespace {

// Writes "program: text" and a line end on standard error, without stdio
// or memory.
void EndMessage(const char* text, const char* more = "") {
  const char* parts[] = {program_name, ": ", text, more, "\n"};
  for (const char* part : parts) {
    ssize_t ignored = write(2, part, std::strlen(part));
    (void)ignored;
  }
}

// No memory left: the terminal is restored and the program ends with a
// plain message, allocating nothing on the way.
void OnOutOfMemory() {
  real::RestoreTerminalFromHandler();
  EndMessage("out of memory");
  _exit(1);
}

// An exception nobody caught: the terminal is restored, the reason given,
// and the program aborts as an internal error.
[[noreturn]] void OnTerminate() {
  real::RestoreTerminalFromHandler();
  const char* what = "";
  if (std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
  }
  EndMessage(*what != 0 ? "internal error: " : "internal error", what);
  std::abort();
}

}  // namespace

// Also sets up the endings that need no terminal: allocation failure and
// uncaught exceptions.
void SetProgramName(const char* name) {
  if (name != nullptr) program_name = name;
  std::set_new_handler(OnOutOfMemory);
  std::set_terminate(OnTerminate);
}

namespace {

// True when path is a directory (not a link) of this account that nobody
// else may write.
bool PrivateDirectory(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         st.st_uid == ::geteuid() && (st.st_mode & 022) == 0;
}

// parent/name made with mode 0700 when missing; empty unless it is private.
std::string PrivateSubdirectory(const std::string& parent,
                                const std::string& name) {
  if (!PrivateDirectory(parent)) return "";
  const std::string path = parent + "/" + name;
  ::mkdir(path.c_str(), 0700);
  return PrivateDirectory(path) ? path : "";
}

}  // namespace

// Choice: the account's home comes from the password database, not the
// environment, which the programs do not read.
std::string SeatDirectory() {
  const uid_t uid = ::geteuid();
  const std::string runtime = "/run/user/" + std::to_string(uid);
  std::string dir = PrivateSubdirectory(runtime, "talven");
  if (!dir.empty()) return dir;
  const struct passwd* pw = ::getpwuid(uid);
  if (pw == nullptr || pw->pw_dir == nullptr || pw->pw_dir[0] != '/') {
    return "";
  }
  const std::string home = pw->pw_dir;
  struct stat st;
  if (::stat(home.c_str(), &st) != 0 || st.st_uid != uid ||
      (st.st_mode & 022) != 0) {
    return "";
  }
  const std::string local = home + "/.local";
  ::mkdir(local.c_str(), 0700);
  const std::string state = local + "/state";
  ::mkdir(state.c_str(), 0700);
  return PrivateSubdirectory(state, "talven");
}

std::string SeatTerminalName() {
  char buf[PATH_MAX];
  if (::ttyname_r(0, buf, sizeof buf) != 0) return "";
  std::string name = buf;
  if (name.rfind("/dev/", 0) == 0) name = name.substr(5);
  for (char& c : name) {
    if (c == '/') c = '-';
  }
  return name;
}

long ProcessId() { return static_cast<long>(::getpid()); }

long SessionId() { return static_cast<long>(::getsid(0)); }

}  // namespace platform
