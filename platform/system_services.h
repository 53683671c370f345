// Services of the machine beyond one installation: the system log (a
// datagram to /dev/log that never waits), the terminal's name, and the
// print queues of CUPS through its lpstat and lp commands. The real forms
// live in system_log.cpp and print_queue.cpp; the scripted twins in
// script_services.cpp.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Syslog facilities as syslog(3) numbers them (the code, before the shift).
inline constexpr int kFacilityUser = 1;
inline constexpr int kFacilityLocal0 = 16;  // local0 .. local7: 16 .. 23
inline constexpr int kPriorityInfo = 6;

// Sends one line to the system log with ident "talven", the facility and
// priority info, as syslog(3) writes it. Never waits: when the system log
// is missing, full or slow the line is dropped and false is returned.
bool SystemLogSend(int facility, const std::string& line);

// The terminal of standard input ("/dev/pts/3"), empty when there is none.
std::string TerminalName();

// The print queues of the machine as `lpstat -a` names them, in its order.
// False with a reason when lpstat cannot be run or fails (CUPS missing or
// not running).
[[nodiscard]] bool PrintQueues(std::vector<std::string>* queues,
                               std::string* error);

// Prints bytes as one job: `lp -d QUEUE -t TITLE -o raw`, the bytes on its
// standard input, without a shell. False with lp's own reason when the job
// is refused or lp cannot be run.
[[nodiscard]] bool SubmitPrintJob(const std::string& queue,
                                  const std::string& title,
                                  const std::string& bytes, std::string* error);

}  // namespace platform
