// The scripted system log and print queues: lines and jobs are kept for the
// test to read, and the queues are what the test set.
#include "platform/script_services.h"

#include "platform/system_services.h"

namespace platform {
namespace {

// An empty refusal means that jobs are accepted. ResetServices returns to the values given here.
struct ServicesState {
  std::vector<script::SentLogLine> lines;
  std::vector<std::string> queues;
  bool cups_present = true;
  std::string refusal;
  std::vector<script::PrintJob> jobs;
};

ServicesState& Services() {
  static ServicesState state;
  return state;
}

}  // namespace

// Keeps the facility as passed, without the shift, and reports success every time.
bool SystemLogSend(int facility, const std::string& line) {
  Services().lines.push_back({facility, line});
  return true;
}

std::string TerminalName() { return "/dev/pts/7"; }

bool PrintQueues(std::vector<std::string>* queues, std::string* error) {
  if (!Services().cups_present) {
    // Emptied on failure so that the caller does not go on with names from an earlier call.
    queues->clear();
    *error = "lpstat is not installed (no CUPS client)";
    return false;
  }
  *queues = Services().queues;
  return true;
}

bool SubmitPrintJob(const std::string& queue, const std::string& title,
                    const std::string& bytes, std::string* error) {
  // A refused job is not kept in jobs. The refusal holds for every later job until it is set to
  // empty or the services are reset.
  if (!Services().refusal.empty()) {
    *error = Services().refusal;
    return false;
  }
  Services().jobs.push_back({queue, title, bytes});
  return true;
}

namespace script {

// Assigns into the same object, so references handed out earlier stay valid but now show empty
// lists.
void ResetServices() { Services() = ServicesState{}; }
const std::vector<SentLogLine>& SentLogLines() { return Services().lines; }
// With cups_present false the names are still stored, but PrintQueues does not give them out.
void SetPrintQueues(const std::vector<std::string>& queues, bool cups_present) {
  Services().queues = queues;
  Services().cups_present = cups_present;
}
void SetPrintRefusal(const std::string& why) { Services().refusal = why; }
const std::vector<PrintJob>& PrintJobs() { return Services().jobs; }

}  // namespace script
}  // namespace platform
