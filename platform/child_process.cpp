// Children of the real platform: started through posix_spawn with the
// signals reset and only the standard descriptors, and the gathered run of
// a command with its input written and its output read within limits.
#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/owned_fd.h"

extern char** environ;

namespace platform::real {
namespace {

// The signals a child gets back at their defaults.
constexpr int kChildDefaultSignals[] = {SIGINT,  SIGQUIT,  SIGTSTP, SIGTTIN,
                                        SIGTTOU, SIGTERM,  SIGHUP,  SIGPIPE,
                                        SIGCHLD, SIGWINCH, SIGALRM, SIGCONT};

int64_t NowMs() {
  struct timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// A pipe whose two ends close at exec.
bool MakePipe(OwnedFd* read_end, OwnedFd* write_end) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  read_end->Reset(fds[0]);
  write_end->Reset(fds[1]);
  return true;
}

}  // namespace

int StartChild(const ChildStart& start, pid_t* pid) {
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  if (posix_spawnattr_init(&attr) != 0) return ENOMEM;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    posix_spawnattr_destroy(&attr);
    return ENOMEM;
  }
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (int sig : kChildDefaultSignals) sigaddset(&defaults, sig);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (start.own_session) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&attr, flags);
  if (start.dir != nullptr) {
    posix_spawn_file_actions_addchdir_np(&actions, start.dir);
  }
  for (int i = 0; i < 3; ++i) {
    if (start.stdio[i] >= 0) {
      posix_spawn_file_actions_adddup2(&actions, start.stdio[i], i);
    }
  }
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  char* const* argv = const_cast<char* const*>(start.argv);
  char* const* envp =
      start.envp != nullptr ? const_cast<char* const*>(start.envp) : environ;
  const int rc =
      start.search_path
          ? posix_spawnp(pid, start.program, &actions, &attr, argv, envp)
          : posix_spawn(pid, start.program, &actions, &attr, argv, envp);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return rc;
}

int ReapChild(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

Gathered RunGathered(const std::vector<std::string>& args,
                     const std::string& input,
                     const std::vector<std::string>& env, int limit_ms,
                     size_t out_limit, size_t err_limit) {
  Gathered o;
  std::vector<const char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  std::vector<const char*> envp;
  envp.reserve(env.size() + 1);
  for (const std::string& e : env) envp.push_back(e.c_str());
  envp.push_back(nullptr);

  OwnedFd in_read, in_fd, out_fd, out_write, err_fd, err_write;
  if (!MakePipe(&in_read, &in_fd) || !MakePipe(&out_fd, &out_write) ||
      !MakePipe(&err_fd, &err_write)) {
    o.why = std::strerror(errno);
    return o;
  }
  ChildStart start;
  start.program = argv[0];
  start.search_path = true;
  start.argv = argv.data();
  start.envp = envp.data();
  start.own_session = true;
  start.stdio[0] = in_read.Get();
  start.stdio[1] = out_write.Get();
  start.stdio[2] = err_write.Get();
  pid_t pid = -1;
  const int spawn_errno = StartChild(start, &pid);
  in_read.Reset();
  out_write.Reset();
  err_write.Reset();
  if (spawn_errno != 0) {
    o.why = std::strerror(spawn_errno);
    return o;
  }
  o.started = true;

  // The input is written while the output is read, so that neither side
  // waits on a full pipe; a command that ends early only closes its input.
  struct sigaction ignore = {};
  struct sigaction old_pipe = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &old_pipe);
  fcntl(in_fd.Get(), F_SETFL, O_NONBLOCK);
  size_t written = 0;
  if (input.empty()) in_fd.Reset();
  const int64_t deadline = NowMs() + limit_ms;
  while (out_fd.Valid() || err_fd.Valid()) {
    const int64_t left = deadline - NowMs();
    if (left <= 0) {
      o.timed_out = true;
      break;
    }
    pollfd fds[3];
    OwnedFd* owners[3];
    int n = 0;
    if (in_fd.Valid()) {
      owners[n] = &in_fd;
      fds[n++] = {in_fd.Get(), POLLOUT, 0};
    }
    if (out_fd.Valid()) {
      owners[n] = &out_fd;
      fds[n++] = {out_fd.Get(), POLLIN, 0};
    }
    if (err_fd.Valid()) {
      owners[n] = &err_fd;
      fds[n++] = {err_fd.Get(), POLLIN, 0};
    }
    if (poll(fds, static_cast<nfds_t>(n), static_cast<int>(left)) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      if (owners[i] == &in_fd) {
        const ssize_t w =
            write(in_fd.Get(), input.data() + written, input.size() - written);
        if (w > 0) written += static_cast<size_t>(w);
        if ((w < 0 && errno != EAGAIN && errno != EINTR) ||
            written == input.size()) {
          in_fd.Reset();
        }
        continue;
      }
      char buf[4096];
      const ssize_t r = read(fds[i].fd, buf, sizeof buf);
      if (r > 0) {
        const bool is_out = owners[i] == &out_fd;
        std::string& into = is_out ? o.out : o.err;
        const size_t limit = is_out ? out_limit : err_limit;
        into.append(buf, std::min(static_cast<size_t>(r), limit - into.size()));
        if (into.size() >= limit) {
          o.too_long = true;
          break;
        }
      } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
        owners[i]->Reset();
      }
    }
    if (o.too_long) break;
  }
  in_fd.Reset();
  out_fd.Reset();
  err_fd.Reset();
  sigaction(SIGPIPE, &old_pipe, nullptr);
  if (o.timed_out || o.too_long) kill(pid, SIGKILL);
  const int status = ReapChild(pid);
  if (WIFEXITED(status)) o.status = WEXITSTATUS(status);
  return o;
}

}  // namespace platform::real
