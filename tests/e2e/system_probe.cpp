// A test program for the real system services, run without a terminal:
//   take                  prints what descriptor 3 handed over
//   chain PROGRAM BYTES   chains to ./PROGRAM with BYTES on descriptor 3
//   run DIR LINE          runs LINE in DIR through /bin/sh
//   equipment             prints the equipment found
//   queues                prints the print queues lpstat names, or why not
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "platform/system_services.h"

namespace {

// What descriptor 3 is now: "closed" or where it points.
std::string Fd3() {
  if (fcntl(3, F_GETFD) < 0) return "closed";
  char target[512];
  const ssize_t n = readlink("/proc/self/fd/3", target, sizeof target - 1);
  if (n < 0) return "open";
  target[n] = 0;
  return target;
}

}  // namespace

int main(int argc, char** argv) {
  platform::SetProgramName("system_probe");
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "take") {
    const std::optional<std::string> bytes = platform::TakeHandOverBytes();
    if (bytes) {
      std::printf("bytes %zu: %s\n", bytes->size(), bytes->c_str());
    } else {
      std::printf("none\n");
    }
    std::printf("fd3 %s\n", Fd3().c_str());
    return 0;
  }
  if (what == "chain" && argc == 4) {
    const std::string why = platform::ChainTo(argv[2], argv[3]);
    std::printf("chain failed: %s\n", why.c_str());
    std::printf("fd3 %s\n", Fd3().c_str());
    return 1;
  }
  if (what == "run" && argc == 4) {
    // A descriptor opened without close-on-exec must not reach the command.
    const int stray = open("/dev/null", O_RDONLY);
    std::string error;
    const bool started = platform::RunCommand(argv[3], argv[2], &error);
    std::printf("%s\n",
                started ? "started" : ("not started: " + error).c_str());
    if (stray >= 0) close(stray);
    return 0;
  }
  if (what == "equipment") {
    const platform::Equipment eq = platform::GetEquipment();
    std::printf("memory %d printers %d serial %d game %d\n", eq.memory_kb,
                eq.printers, eq.serial_ports, eq.game_port);
    return 0;
  }
  if (what == "queues") {
    std::vector<std::string> queues;
    std::string error;
    if (!platform::PrintQueues(&queues, &error)) {
      std::printf("no queues: %s\n", error.c_str());
      return 0;
    }
    std::printf("%zu queues\n", queues.size());
    for (const std::string& queue : queues) std::printf("%s\n", queue.c_str());
    return 0;
  }
  std::fprintf(stderr, "usage: system_probe take|chain|run|equipment|queues\n");
  return 2;
}
