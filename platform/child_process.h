// The one way the real platform starts a program as a child: the shell's
// commands through /bin/sh (posix_commands.cpp) and the print queue's lpstat
// and lp (print_queue.cpp). The child shares this process's memory until
// its exec (posix_spawn), so that a start costs no copy of the page tables
// and no copy-on-write faults afterwards.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace platform::real {

// How a child is started. It always gets the signals a command expects at
// their defaults, no signal blocked, and only descriptors 0-2.
struct ChildStart {
  const char* program = nullptr;  // a path, or a name found on PATH
  bool search_path = false;
  const char* const* argv = nullptr;
  const char* const* envp = nullptr;  // nullptr: this program's environment
  const char* dir = nullptr;          // nullptr: the current directory
  bool own_session = false;           // a session (and no terminal) of its own
  int stdio[3] = {-1, -1, -1};        // put on 0, 1, 2; -1 keeps this one's
};

// Starts the child. Returns 0, or why it could not start: the directory
// that cannot be entered and the exec that failed included (the child is
// then already gone).
int StartChild(const ChildStart& start, pid_t* pid);

// Waits for the child to end, going on after signals; its wait status.
int ReapChild(pid_t pid);

// What one gathered run of a command gave.
struct Gathered {
  bool started = false;
  bool timed_out = false;
  bool too_long = false;  // it wrote more than the limits take
  int status = -1;        // exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
  std::string why;  // why it could not be started
};

// Runs args[0] (found on PATH) in a session of its own with env as its
// environment, input on its standard input and its output and error
// gathered, up to out_limit and err_limit bytes, for at most limit_ms; a
// command that writes more or takes longer is killed.
Gathered RunGathered(const std::vector<std::string>& args,
                     const std::string& input,
                     const std::vector<std::string>& env, int limit_ms,
                     size_t out_limit, size_t err_limit);

}  // namespace platform::real
