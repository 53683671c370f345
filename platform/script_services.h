// Control of the scripted system log and print queues: the lines sent, the
// queues lpstat would name, and the jobs lp was given.
#pragma once

#include <string>
#include <vector>

namespace platform::script {

struct SentLogLine {
  int facility = 0;
  std::string line;
};
struct PrintJob {
  std::string queue;
  std::string title;
  std::string bytes;
};

// Back to no lines, no jobs, no queues, CUPS present, terminal "/dev/pts/7".
void ResetServices();
const std::vector<SentLogLine>& SentLogLines();
// The queues PrintQueues names; with cups_present false it fails instead.
void SetPrintQueues(const std::vector<std::string>& queues, bool cups_present);
// The reason SubmitPrintJob gives for the next jobs; empty: they are taken.
void SetPrintRefusal(const std::string& why);
const std::vector<PrintJob>& PrintJobs();

}  // namespace platform::script
