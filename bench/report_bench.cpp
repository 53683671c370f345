// Benchmark driver for the report run of ruvak on the scripted platform.
//   report_bench init DIR   writes TALVEN.SET and the largest TALVEN.LOG the
//                           format allows (header naming record 32,767)
//   report_bench run OUT [P S]
//                           reports every record of the current directory's
//                           log to OUT, sorted by user name and application
//                           (or by the sort keys P and S, 0-2), and prints
//                           the seconds and the peak memory
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/script.h"
#include "ruvak/report.h"
#include "ruvak/report_form.h"
#include "shared/settings.h"
#include "shared/usage_log.h"

namespace {

// Generates a synthetic usage log in one mode and times a report over it in the other; the two
// share only the files on disk, so init has to come first. Init draws its records from a fixed
// seed, which makes the log identical each time. Run fills in the report request directly instead
// of typing it, then drives the report loop until the script has no more input.
std::string TwoDigits(unsigned v) {
  return (v < 10 ? "0" : "") + std::to_string(v);
}

int Init(const std::string& dir) {
  shared::Settings s;
  s.system_drive = "C";
  s.system_directory = dir.substr(dir[0] == '/' ? 1 : 0);
  s.colors = shared::Colors{14, 7, 3, 1, 15, 0, 0};
  s.screen_blank_delay = "00:00";
  s.reserved = "       ";
  std::ofstream(dir + "/TALVEN.SET", std::ios::binary)
      << shared::EncodeSettings(s);

  std::ofstream log(dir + "/TALVEN.LOG", std::ios::binary);
  log << shared::EncodeLogRecord({"", "TALVEN", "01-01-25", " 32767", ""});
  log << std::string(shared::kLogRecordSize, ' ');
  const char* apps[] = {"EDIT",
                        "MAIL",
                        "ACCOUNTING PAYABLE",
                        "ACCOUNTING PAYROLL",
                        "LEDGER",
                        "Ledger",
                        "DOS",
                        "Setup",
                        "WORD PROCESSOR",
                        "SPREADSHEET",
                        "DATABASE",
                        "BACKUP"};
  uint32_t seed = 20261205;
  auto next = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  for (int n = 3; n <= shared::kLastLogRecord; ++n) {
    std::string user = "USER" + std::to_string(next(400));
    if (next(10) == 0) user = "BOB";
    const unsigned year = 25 + next(2), month = 1 + next(12),
                   day = 1 + next(28);
    const unsigned h = next(24), m = next(60), sec = next(60);
    const unsigned len = next(240);
    const unsigned stop_total = (h * 60 + m + len) % 1440;
    const std::string start =
        TwoDigits(h) + ":" + TwoDigits(m) + ":" + TwoDigits(sec);
    const std::string stop = next(50) == 0 ? ""
                                           : TwoDigits(stop_total / 60) + ":" +
                                                 TwoDigits(stop_total % 60) +
                                                 ":" + TwoDigits(next(60));
    log << shared::EncodeLogRecord(
        {user, apps[next(12)],
         TwoDigits(month) + "-" + TwoDigits(day) + "-" + TwoDigits(year), start,
         stop});
  }
  return 0;
}

int Run(const std::string& out, int16_t primary, int16_t secondary) {
  platform::script::Reset();
  ruvak::ReportState st;
  st.hand_over.user.user_name = "BENCH";
  std::string why;
  if (!ruvak::StartReport(st, &why)) {
    std::fprintf(stderr, "report_bench: %s\n", why.c_str());
    return 1;
  }
  ruvak::FillFormDefaults(st.request, platform::Now());
  st.request.from_user = "A";
  st.request.to_user = "ZZZZZZZZZZZZZZZZZZZZ";
  st.request.from_date = "00-00-00";
  st.request.to_date = "12-31-99";
  st.request.output_to = ruvak::kOutputDisk;
  st.request.output_file = out;
  st.request.primary_sort = primary;
  st.request.secondary_sort = secondary;
  const auto start = std::chrono::steady_clock::now();
  try {
    ruvak::RunReportLoop(st, ruvak::ReportStep::RunReport);
  } catch (const platform::script::ScriptEnd&) {
    // The run has ended and waits for [RETURN].
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("report run in process: %.4f s, peak memory %ld KB\n", seconds,
              usage.ru_maxrss);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "init" && argc == 3) return Init(argv[2]);
  if (what == "run" && argc == 3) return Run(argv[2], 0, 1);
  if (what == "run" && argc == 5) {
    return Run(argv[2], static_cast<int16_t>(std::atoi(argv[3])),
               static_cast<int16_t>(std::atoi(argv[4])));
  }
  std::fprintf(stderr,
               "usage: report_bench init DIR | report_bench run OUT [P S]\n");
  return 2;
}
