// What a running shell is doing, in its process title: the one place that
// talven-setup who reads, and what ps and w show. The title is a marker
// and key=value fields in the form of the system log's lines:
//   talven: doing=run user=ALICE app="Word Proc" since=2027-01-05T09:12:00
//   sysdir=/srv/talven
// It never holds anything typed at a password prompt: only the signed-on
// user's name, the entry's title, the moment and the system directory.
#pragma once

#include <string>

#include "shared/settings.h"

namespace shared {

inline constexpr char kTitleMarker[] = "talven: ";

// The states of a shell as the title names them.
inline constexpr char kDoingSignOn[] = "sign-on";  // no user signed on
inline constexpr char kDoingMenu[] = "menu";
inline constexpr char kDoingRun[] = "run";        // the application runs
inline constexpr char kDoingPrompt[] = "prompt";  // at the prompt after [F2]
inline constexpr char kDoingSetup[] = "setup";    // in the setup hub, ruvak

struct ShellActivity {
  std::string doing;
  std::string user;         // UTF-8; empty at the sign-on
  std::string application;  // UTF-8; for "run" only
  std::string since;        // "YYYY-MM-DDTHH:MM:SS"
  std::string system_directory;
  bool operator==(const ShellActivity&) const = default;
};

std::string ShellTitle(const ShellActivity& activity);
// False when the title is not of that form (another program's, or cut
// short where the argument area was too small).
bool ParseShellTitle(const std::string& title, ShellActivity* activity);

// A text of the PC character set in UTF-8, trailing blanks removed.
std::string Utf8Text(const std::string& pc_text);
// "YYYY-MM-DDTHH:MM:SS" of now.
std::string NowText();

// Sets the process title for the installation of s: doing, the user and
// application names as the PC characters they are, since now.
void ShowActivity(const Settings& s, const char* doing,
                  const std::string& user_name,
                  const std::string& application = "");

}  // namespace shared
