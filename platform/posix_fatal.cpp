// The ways of ending: the program's ending hook, a fatal message, an exit
// with the terminal restored, and running out of memory or an exception
// nobody caught.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <new>
#include <string>

#include "platform/platform.h"
#include "platform/real_internal.h"

namespace platform {
namespace {

const char* program_name = "talven";

}  // namespace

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

const char* ProgramName() { return program_name; }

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

}  // namespace platform
