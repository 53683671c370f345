#!/usr/bin/env bash
# Every way a program ends gives the terminal back: each signal whose default
# ends a process, at the name prompt and at a menu; a fault; a terminal type
# that cannot move the cursor; and SIGTERM and SIGHUP while the program is
# blocked writing to a terminal that stopped reading.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/shell_fixture.sh"
source "$(dirname "${BASH_SOURCE[0]}")/fault_fixture.sh"

dir=$(fault_case sig)
shell_install "$dir"
fault_stub_setup "$dir"

# ---- signals: SIGNAL:STATUS:WHERE ------------------------------------------
for c in QUIT:131:prompt USR1:138:menu ALRM:142:menu INT:130:prompt \
  USR2:140:prompt PIPE:141:menu RTMIN:$((128 + $(kill -l RTMIN))):menu \
  SEGV:139:menu ABRT:134:prompt; do
  IFS=: read -r sig status where <<<"$c"
  e2e_start "s$sig" "$dir" "$TALVEN_BIN/talven"
  if [ "$where" = menu ]; then
    shell_sign_on_alice
  else
    e2e_wait "USER NAME:"
    e2e_text "ali"
    e2e_wait "USER NAME: ALI"
  fi
  kill -"$sig" "$(fault_program_pid)"
  e2e_wait "[exited $status]" 3
  fault_terminal_normal "SIG$sig at the $where"
done

# ---- a terminal that cannot move the cursor ---------------------------------
dumb=$(fault_case dumb)
shell_install "$dumb"
E2E_TERM=dumb e2e_start dumb "$dumb" "$TALVEN_BIN/talven"
e2e_wait "[exited 1]"
fault_wait_joined 'talven: needs a terminal (terminal type "dumb" cannot move the cursor)'
[ ! -e "$dumb/TALVEN.LOG" ] || e2e_fail "TERM=dumb: the log was touched"

# ---- blocked writing to a terminal nobody reads -----------------------------
# The program runs in a pseudo-terminal whose other end is read only until
# the sign-on shows; then resizes make it redraw until its writes block. The
# signal must end it within a few seconds, with its status, also when it is
# sent again every half second ("repeat").
stalled() {
  python3 - "$TALVEN_BIN/talven" "$dir" "$1" "${2:-once}" <<'PY'
import fcntl, os, pty, select, signal, struct, sys, termios, time
program, cwd, sig = sys.argv[1], sys.argv[2], getattr(signal, "SIG" + sys.argv[3])
repeat = sys.argv[4] == "repeat"
pid, fd = pty.fork()
if pid == 0:
    os.chdir(cwd)
    os.environ.update(TERM="xterm", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    os.execv(program, [program])
def size(rows, cols):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
    os.kill(pid, signal.SIGWINCH)
size(25, 80)
seen, end = b"", time.time() + 5
while b"USER NAME" not in seen and time.time() < end:
    if select.select([fd], [], [], 0.1)[0]:
        seen += os.read(fd, 65536)
blocked = False
for i in range(400):
    size(25 + i % 2, 80)
    time.sleep(0.01)
    with open(f"/proc/{pid}/syscall") as sc:
        call = sc.read().split()[0]
    with open(f"/proc/{pid}/stat") as st:
        state = st.read().split(") ")[1].split()[0]
    if state == "S" and call == str(os.SYS_write if hasattr(os, "SYS_write") else 1):
        blocked = True
        break
if not blocked:
    print("SKIP: the program's writes never blocked")
    os.kill(pid, signal.SIGKILL)
    sys.exit(0)
os.kill(pid, sig)
start = sent = time.time()
while time.time() - start < 4:
    if repeat and time.time() - sent >= 0.5:
        os.kill(pid, sig)
        sent = time.time()
    done, status = os.waitpid(pid, os.WNOHANG)
    if done:
        code = os.waitstatus_to_exitcode(status)
        print(f"ended {code} after {time.time() - start:.1f}s")
        sys.exit(0 if code == 128 + sig else 1)
    time.sleep(0.05)
print("still running 4 s after the signal")
os.kill(pid, signal.SIGKILL)
sys.exit(1)
PY
}
for sig in TERM HUP "TERM repeat"; do
  # shellcheck disable=SC2086
  if ! out=$(stalled $sig); then
    e2e_fail "SIG$sig while blocked on a stalled terminal: $out"
  else
    echo "SIG$sig on a stalled terminal: $out"
  fi
done

e2e_finish
