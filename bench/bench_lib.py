"""What the benchmarks share: a program started in a pseudo-terminal whose
clock starts at its exec, close events of files through inotify, floors
compiled here as static C programs, and medians with their spread."""
import ctypes
import ctypes.util
import fcntl
import os
import pty
import select
import signal
import statistics
import struct
import subprocess
import termios
import time

ROWS, COLS = 25, 80


class Run:
    """A program in a pseudo-terminal of 80x25. `start` is the moment just
    before its execve, taken in the child after all its own preparation
    (the session, the window size, the directory, descriptor 3) and sent to
    the parent through a pipe that the exec closes."""

    def __init__(self, argv, cwd, term, fd3=None, rows=ROWS, cols=COLS):
        read_end, write_end = os.pipe()
        path = argv[0] if os.path.isabs(argv[0]) else _which(argv[0])
        env = dict(os.environ, TERM=term, LANG="C.UTF-8")
        pid, fd = pty.fork()
        if pid == 0:
            try:
                os.close(read_end)
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
                os.chdir(cwd)
                if fd3 is not None:
                    f = os.open(fd3, os.O_RDONLY)
                    if f != 3:
                        os.dup2(f, 3)
                        os.close(f)
                    os.set_inheritable(3, True)
                os.set_inheritable(write_end, False)
                os.write(write_end, struct.pack("d", time.monotonic()))
                os.execve(path, argv, env)
            finally:
                os._exit(127)
        os.close(write_end)
        stamp = b""
        while len(stamp) < 8:
            chunk = os.read(read_end, 8 - len(stamp))
            if not chunk:
                break
            stamp += chunk
        os.close(read_end)
        self.pid, self.fd = pid, fd
        self.start = struct.unpack("d", stamp)[0] if len(stamp) == 8 else time.monotonic()
        self.data = b""
        self.last = self.start

    def read_until(self, pred, quiet, limit=10.0):
        """Reads until pred(data) holds and no byte came for `quiet` s;
        returns the bytes read and the time of the first of them."""
        got = b""
        seen = False
        first = None
        end = time.monotonic() + limit
        while time.monotonic() < end:
            r, _, _ = select.select([self.fd], [], [], quiet)
            if not r:
                if seen or pred(self.data):
                    return got, first
                continue
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                break
            now = time.monotonic()
            if first is None:
                first = now
            self.last = now
            self.data += chunk
            got += chunk
            seen = pred(self.data)
        return got, first

    def drain(self, seconds):
        """Reads whatever comes for `seconds` (0: what is there now)."""
        end = time.monotonic() + seconds
        while True:
            rr, _, _ = select.select([self.fd], [], [], max(0.0, end - time.monotonic()))
            if not rr and time.monotonic() >= end:
                return
            if rr:
                try:
                    self.data += os.read(self.fd, 65536)
                except OSError:
                    return

    def schedstat(self):
        """(nanoseconds on a CPU, times the task was run) of every thread."""
        ns = runs = 0
        for tid in os.listdir("/proc/%d/task" % self.pid):
            with open("/proc/%d/task/%s/schedstat" % (self.pid, tid)) as f:
                a, _, c = f.read().split()
                ns += int(a)
                runs += int(c)
        return ns, runs

    def peak_kb(self):
        with open("/proc/%d/status" % self.pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return 0

    def kill(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        except OSError:
            pass
        os.close(self.fd)


def _which(name):
    """The program's path as the parent sees it (the child changes its
    directory before the exec)."""
    if "/" in name:
        return os.path.abspath(name)
    for d in os.environ.get("PATH", "/usr/bin:/bin").split(":"):
        p = os.path.join(d, name)
        if os.access(p, os.X_OK):
            return p
    raise FileNotFoundError(name)


def exec_to_exit(argv, cwd="/"):
    """Seconds from the execve of argv (its clock taken in the child as in
    Run) to the parent seeing it ended."""
    read_end, write_end = os.pipe()
    path = argv[0] if os.path.isabs(argv[0]) else _which(argv[0])
    pid = os.fork()
    if pid == 0:
        try:
            os.close(read_end)
            os.chdir(cwd)
            os.set_inheritable(write_end, False)
            os.write(write_end, struct.pack("d", time.monotonic()))
            os.execv(path, argv)
        finally:
            os._exit(127)
    os.close(write_end)
    stamp = os.read(read_end, 8)
    os.close(read_end)
    os.waitpid(pid, 0)
    end = time.monotonic()
    return end - struct.unpack("d", stamp)[0]


class CloseWatch:
    """Close-after-write events of one directory, through inotify."""
    IN_CLOSE_WRITE = 0x08
    IN_NONBLOCK = 0o4000
    IN_CLOEXEC = 0o2000000

    def __init__(self, directory):
        self.libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
        self.fd = self.libc.inotify_init1(self.IN_NONBLOCK | self.IN_CLOEXEC)
        if self.fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        if self.libc.inotify_add_watch(self.fd, directory.encode(), self.IN_CLOSE_WRITE) < 0:
            raise OSError(ctypes.get_errno(), "inotify_add_watch")

    def closed_names(self):
        """Names closed after writing since the last call (never waits)."""
        names = []
        try:
            buf = os.read(self.fd, 65536)
        except BlockingIOError:
            return names
        i = 0
        while i + 16 <= len(buf):
            _, _, _, length = struct.unpack_from("iIII", buf, i)
            names.append(buf[i + 16:i + 16 + length].rstrip(b"\0").decode())
            i += 16 + length
        return names

    def close(self):
        os.close(self.fd)


def build_static(work, name, source):
    """Compiles a C floor program statically with -O2; returns its path."""
    c = os.path.join(work, name + ".c")
    exe = os.path.join(work, name)
    with open(c, "w") as f:
        f.write(source)
    subprocess.run(["cc", "-O2", "-static", "-o", exe, c], check=True)
    return exe


def c_bytes(data):
    """A C string literal of any bytes."""
    return '"' + "".join("\\%03o" % b for b in data) + '"'


def frame_floor_source(frame):
    """C that writes the bytes of a frame to its terminal and waits."""
    return ("#include <unistd.h>\nstatic const char frame[] = %s;\n"
            "int main(void) {\n  const char* p = frame;\n  size_t n = sizeof frame - 1;\n"
            "  while (n > 0) {\n    ssize_t w = write(1, p, n);\n    if (w <= 0) return 1;\n"
            "    p += w;\n    n -= (size_t)w;\n  }\n  for (;;) pause();\n}\n" % c_bytes(frame))


REPORT_FLOOR_SOURCE = r"""
/* Reads the log whole and writes a file of the given size: the floor of a
 * report of it. Usage: report_floor LOG OUT BYTES */
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
int main(int argc, char** argv) {
  if (argc != 4) return 2;
  int in = open(argv[1], O_RDONLY);
  struct stat st;
  if (in < 0 || fstat(in, &st) != 0) return 1;
  char* log = malloc((size_t)st.st_size + 1);
  ssize_t got = 0, r;
  while ((r = read(in, log + got, (size_t)(st.st_size - got))) > 0) got += r;
  close(in);
  size_t want = (size_t)atol(argv[3]);
  int fd = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || got <= 0) return 1;
  /* The log's own bytes, again from the start until the size is reached. */
  size_t done = 0;
  while (done < want) {
    size_t from = done % (size_t)got, n = want - done;
    if (n > (size_t)got - from) n = (size_t)got - from;
    ssize_t w = write(fd, log + from, n);
    if (w <= 0) return 1;
    done += (size_t)w;
  }
  close(fd);
  for (;;) pause();
}
"""


def spread(values):
    """Median with the lowest and highest value: '1.23 (1.10-1.50)'."""
    return statistics.median(values), min(values), max(values)


def fmt(values, scale=1.0, digits=2):
    m, lo, hi = spread([v * scale for v in values])
    return "%.*f (%.*f-%.*f)" % (digits, m, digits, lo, digits, hi)
