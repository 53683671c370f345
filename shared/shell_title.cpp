// The process title of a running shell: written from what it is doing,
// read back by talven-setup who.
#include "shared/shell_title.h"

#include <cstdio>
#include <map>

#include "platform/cp437.h"
#include "platform/processes.h"
#include "shared/dos.h"
#include "shared/trim.h"
#include "shared/usage_syslog.h"

namespace shared {

std::string Utf8Text(const std::string& pc_text) {
  std::string out;
  for (char c : TrimRight(pc_text)) {
    const auto b = static_cast<uint8_t>(c);
    out += b >= 32 && b < 127 ? std::string(1, c) : platform::Cp437ToUtf8(b);
  }
  return out;
}

std::string NowText() {
  const platform::DateTime now = platform::Now();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", now.year,
                now.month, now.day, now.hour, now.minute, now.second);
  return buf;
}

std::string ShellTitle(const ShellActivity& a) {
  std::string title = std::string(kTitleMarker) + "doing=" + LogValue(a.doing);
  if (!a.user.empty()) title += " user=" + LogValue(a.user);
  if (!a.application.empty()) title += " app=" + LogValue(a.application);
  title +=
      " since=" + LogValue(a.since) + " sysdir=" + LogValue(a.system_directory);
  return title;
}

bool ParseShellTitle(const std::string& title, ShellActivity* activity) {
  const std::string marker = kTitleMarker;
  if (title.compare(0, marker.size(), marker) != 0) return false;
  std::map<std::string, std::string> f;
  if (!ParseLogLine(title.substr(marker.size()), &f)) return false;
  if (f.count("doing") == 0 || f.count("since") == 0 ||
      f.count("sysdir") == 0) {
    return false;
  }
  ShellActivity a;
  a.doing = f["doing"];
  a.user = f["user"];
  a.application = f["app"];
  a.since = f["since"];
  a.system_directory = f["sysdir"];
  *activity = a;
  return true;
}

void ShowActivity(const Settings& s, const char* doing,
                  const std::string& user_name,
                  const std::string& application) {
  ShellActivity a;
  a.doing = doing;
  a.user = Utf8Text(user_name);
  a.application = Utf8Text(application);
  a.since = NowText();
  a.system_directory = LinuxSystemDirectory(s);
  platform::SetProcessTitle(ShellTitle(a));
}

}  // namespace shared
