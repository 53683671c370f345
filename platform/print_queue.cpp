// The print queues of CUPS through its own commands: `lpstat -a` lists the
// queues, `lp` takes a job on its standard input. Each command runs without
// a shell, in a session of its own (so that it can never ask for a password
// on the terminal), with only the three standard streams, and is waited for
// within a limit.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/system_services.h"

extern char** environ;

namespace platform {
namespace {

constexpr int kListLimitMs = 15000;
constexpr int kJobLimitMs = 60000;
// The most output taken from a command: far beyond any list of queues or
// message; a command that writes more is stopped.
constexpr size_t kOutputLimit = size_t{1} << 20;
constexpr size_t kErrorLimit = size_t{64} << 10;

int64_t NowMs() {
  struct timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// What one run of a command gave.
struct Outcome {
  bool started = false;
  bool timed_out = false;
  bool too_long = false;  // it wrote more than the limits take
  int status = -1;        // exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
  std::string why;  // why it could not be started
};

// The environment of the command: this program's, with the messages of
// CUPS in the C locale when plain_language, so that they can be read.
std::vector<std::string> CommandEnvironment(bool plain_language) {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string entry = *e;
    if (plain_language &&
        (entry.rfind("LC_ALL=", 0) == 0 || entry.rfind("LANGUAGE=", 0) == 0)) {
      continue;
    }
    env.push_back(entry);
  }
  if (plain_language) env.push_back("LC_ALL=C");
  return env;
}

void CloseFrom(int first) {
#ifdef SYS_close_range
  if (syscall(SYS_close_range, static_cast<unsigned>(first), UINT_MAX, 0U) ==
      0) {
    return;
  }
#endif
  long max_fd = sysconf(_SC_OPEN_MAX);
  if (max_fd < 0 || max_fd > 65536) max_fd = 65536;
  for (int fd = first; fd < max_fd; ++fd) close(fd);
}

// Runs argv[0] (found on PATH) with input on its standard input and its
// output and error gathered, for at most limit_ms.
Outcome RunGathered(const std::vector<std::string>& args,
                    const std::string& input, bool plain_language,
                    int limit_ms) {
  Outcome o;
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env_text = CommandEnvironment(plain_language);
  std::vector<char*> envp;
  envp.reserve(env_text.size() + 1);
  for (const std::string& e : env_text)
    envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1},
      report[2] = {-1, -1};
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 ||
      pipe2(err, O_CLOEXEC) != 0 || pipe2(report, O_CLOEXEC) != 0) {
    o.why = std::strerror(errno);
    for (int fd :
         {in[0], in[1], out[0], out[1], err[0], err[1], report[0], report[1]}) {
      if (fd >= 0) close(fd);
    }
    return o;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD,
                    SIGWINCH, SIGALRM}) {
      signal(sig, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    setsid();
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    if (report[1] != 3) {
      dup2(report[1], 3);
      fcntl(3, F_SETFD, FD_CLOEXEC);
    }
    CloseFrom(4);
    execvpe(argv[0], argv.data(), envp.data());
    const int e = errno;
    ssize_t ignored = write(3, &e, sizeof e);
    (void)ignored;
    _exit(127);
  }
  const int fork_errno = errno;
  for (int fd : {in[0], out[1], err[1], report[1]}) close(fd);
  if (pid < 0) {
    o.why = std::strerror(fork_errno);
    for (int fd : {in[1], out[0], err[0], report[0]}) close(fd);
    return o;
  }
  int exec_errno = 0;
  ssize_t got;
  do {
    got = read(report[0], &exec_errno, sizeof exec_errno);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  if (got == static_cast<ssize_t>(sizeof exec_errno)) {
    o.why = std::strerror(exec_errno);
  } else {
    o.started = true;
  }

  // The input is written while the output is read, so that neither side
  // waits on a full pipe; a command that ends early only closes its input.
  struct sigaction ignore = {};
  struct sigaction old_pipe = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &old_pipe);
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  size_t written = 0;
  int in_fd = in[1];
  if (input.empty() || !o.started) {
    close(in_fd);
    in_fd = -1;
  }
  int out_fd = out[0], err_fd = err[0];
  const int64_t deadline = NowMs() + limit_ms;
  while (o.started && (out_fd >= 0 || err_fd >= 0)) {
    const int64_t left = deadline - NowMs();
    if (left <= 0) {
      o.timed_out = true;
      break;
    }
    pollfd fds[3];
    int n = 0;
    if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
    if (out_fd >= 0) fds[n++] = {out_fd, POLLIN, 0};
    if (err_fd >= 0) fds[n++] = {err_fd, POLLIN, 0};
    if (poll(fds, static_cast<nfds_t>(n), static_cast<int>(left)) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in_fd) {
        const ssize_t w =
            write(in_fd, input.data() + written, input.size() - written);
        if (w > 0) written += static_cast<size_t>(w);
        if ((w < 0 && errno != EAGAIN && errno != EINTR) ||
            written == input.size()) {
          close(in_fd);
          in_fd = -1;
        }
        continue;
      }
      char buf[4096];
      const ssize_t r = read(fds[i].fd, buf, sizeof buf);
      if (r > 0) {
        std::string& into = fds[i].fd == out_fd ? o.out : o.err;
        const size_t limit = fds[i].fd == out_fd ? kOutputLimit : kErrorLimit;
        into.append(buf, std::min(static_cast<size_t>(r), limit - into.size()));
        if (into.size() >= limit) {
          o.too_long = true;
          break;
        }
      } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
        close(fds[i].fd);
        (fds[i].fd == out_fd ? out_fd : err_fd) = -1;
      }
    }
    if (o.too_long) break;
  }
  for (int fd : {in_fd, out_fd, err_fd}) {
    if (fd >= 0) close(fd);
  }
  sigaction(SIGPIPE, &old_pipe, nullptr);
  if (o.timed_out || o.too_long) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) o.status = WEXITSTATUS(status);
  return o;
}

// The first line of a command's message, without the command's own name in
// front ("lp: The printer or class does not exist." gives the sentence).
std::string FirstLine(const std::string& text, const std::string& command) {
  std::string line = text.substr(0, text.find('\n'));
  const std::string prefix = command + ": ";
  if (line.rfind(prefix, 0) == 0) line.erase(0, prefix.size());
  if (line.rfind("Error - ", 0) == 0) line.erase(0, 8);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
    line.pop_back();
  }
  return line;
}

std::string NotRun(const std::string& command, const Outcome& o) {
  if (o.why == std::strerror(ENOENT)) {
    return command + " is not installed (no CUPS client)";
  }
  return "cannot run " + command + ": " + o.why;
}

}  // namespace

bool PrintQueues(std::vector<std::string>* queues, std::string* error) {
  queues->clear();
  const Outcome o = RunGathered({"lpstat", "-a"}, "", true, kListLimitMs);
  if (!o.started) {
    *error = NotRun("lpstat", o);
    return false;
  }
  if (o.timed_out) {
    *error = "lpstat did not answer";
    return false;
  }
  if (o.too_long) {
    *error = "lpstat wrote more than a list of queues holds";
    return false;
  }
  // Each line is "QUEUE accepting requests since ..." or "QUEUE not
  // accepting requests ...": the queue is the first word.
  size_t at = 0;
  while (at < o.out.size()) {
    size_t end = o.out.find('\n', at);
    if (end == std::string::npos) end = o.out.size();
    const std::string line = o.out.substr(at, end - at);
    at = end + 1;
    const size_t space = line.find(' ');
    if (space == 0 || line.empty()) continue;
    queues->push_back(line.substr(0, space));
  }
  if (o.status != 0 && queues->empty()) {
    const std::string why = FirstLine(o.err, "lpstat");
    // A running CUPS without queues says so and fails; that is no error.
    if (why.find("No destinations added") != std::string::npos) return true;
    *error = why.empty() ? "lpstat failed" : why;
    return false;
  }
  return true;
}

bool SubmitPrintJob(const std::string& queue, const std::string& title,
                    const std::string& bytes, std::string* error) {
  const Outcome o = RunGathered({"lp", "-d", queue, "-t", title, "-o", "raw"},
                                bytes, true, kJobLimitMs);
  if (!o.started) {
    *error = NotRun("lp", o);
    return false;
  }
  if (o.timed_out) {
    *error = "lp did not answer";
    return false;
  }
  if (o.too_long) {
    *error = "lp wrote more than any message holds";
    return false;
  }
  if (o.status != 0) {
    const std::string why = FirstLine(o.err, "lp");
    *error = why.empty() ? "lp refused the job" : why;
    return false;
  }
  return true;
}

}  // namespace platform
