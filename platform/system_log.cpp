// The real system log: one datagram per line to /dev/log in the form
// syslog(3) writes, sent without waiting, and the terminal's name.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/owned_fd.h"
#include "platform/real_internal.h"
#include "platform/system_services.h"

namespace platform {
namespace {

constexpr char kLogSocket[] = "/dev/log";
constexpr char kIdent[] = "talven";

// "<PRI>Mmm dd hh:mm:ss talven[PID]: LINE", as syslog(3) sends it locally.
std::string SyslogDatagram(int facility, const std::string& line) {
  const time_t now = time(nullptr);
  struct tm tm {};
  localtime_r(&now, &tm);
  char stamp[32];
  if (strftime(stamp, sizeof stamp, "%b %e %H:%M:%S", &tm) == 0) stamp[0] = 0;
  char head[96];
  std::snprintf(head, sizeof head,
                "<%d>%s %s[%ld]: ", facility * 8 + kPriorityInfo, stamp, kIdent,
                static_cast<long>(getpid()));
  return head + line;
}

// The datagram socket of this process, kept open from the first line on
// (clear of descriptor 3, closed at exec); -1 until then.
int datagram_socket = -1;

int DatagramSocket() {
  if (datagram_socket >= 0) return datagram_socket;
  OwnedFd fd(socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.Valid()) return -1;
  const int moved = fcntl(fd.Get(), F_DUPFD_CLOEXEC, real::kFirstPrivateFd);
  datagram_socket = moved >= 0 ? moved : fd.Release();
  return datagram_socket;
}

}  // namespace

// Choice: the datagram is sent by hand instead of through syslog(3), whose
// send waits while the receiver's queue is full; here a socket that is
// missing, full or of the wrong kind costs one failed call and the line is
// dropped, so the shell never waits for the system log. The socket is not
// connected, so a system logger that starts again meanwhile still gets the
// next line.
bool SystemLogSend(int facility, const std::string& line) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, kLogSocket, sizeof kLogSocket);
  const std::string datagram = SyslogDatagram(facility, line);
  const int dgram = DatagramSocket();
  if (dgram < 0) return false;
  ssize_t sent = sendto(dgram, datagram.data(), datagram.size(),
                        MSG_DONTWAIT | MSG_NOSIGNAL,
                        reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  if (sent < 0 && errno == EPROTOTYPE) {
    // A stream socket, as some system loggers offer: one connection per
    // line, the line ended by a zero byte as syslog(3) ends it there.
    const OwnedFd fd(
        socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.Valid()) return false;
    sent = -1;
    const std::string framed = datagram + '\0';
    if (connect(fd.Get(), reinterpret_cast<const sockaddr*>(&addr),
                sizeof addr) == 0 &&
        send(fd.Get(), framed.data(), framed.size(),
             MSG_DONTWAIT | MSG_NOSIGNAL) ==
            static_cast<ssize_t>(framed.size())) {
      sent = 0;
    }
  }
  return sent >= 0;
}

// Choice: standard input stays the same terminal for the life of the
// process, so its name is looked up once.
std::string TerminalName() {
  static std::string known;
  if (!known.empty()) return known;
  char name[256];
  if (ttyname_r(0, name, sizeof name) != 0) return "";
  known = name;
  return known;
}

}  // namespace platform
