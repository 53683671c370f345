// The print queues of CUPS through its own commands: `lpstat -a` lists the
// queues, `lp` takes a job on its standard input. Each command runs without
// a shell, in a session of its own (so that it can never ask for a password
// on the terminal), with only the three standard streams, and is waited for
// within a limit.
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/child_process.h"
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

// Runs argv[0] (found on PATH) with input on its standard input and its
// output and error gathered, for at most limit_ms.
real::Gathered Run(const std::vector<std::string>& args,
                   const std::string& input, bool plain_language,
                   int limit_ms) {
  return real::RunGathered(args, input, CommandEnvironment(plain_language),
                           limit_ms, kOutputLimit, kErrorLimit);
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

std::string NotRun(const std::string& command, const real::Gathered& o) {
  if (o.why == std::strerror(ENOENT)) {
    return command + " is not installed (no CUPS client)";
  }
  return "cannot run " + command + ": " + o.why;
}

}  // namespace

bool PrintQueues(std::vector<std::string>* queues, std::string* error) {
  queues->clear();
  const real::Gathered o = Run({"lpstat", "-a"}, "", true, kListLimitMs);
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
  const real::Gathered o = Run({"lp", "-d", queue, "-t", title, "-o", "raw"},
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
