#!/usr/bin/env python3
"""A system log for the tests: a datagram socket at PATH whose datagrams
are written to OUT one per line, or, with "stall", a socket that is never
read, whose queue the test fills. It ends on SIGTERM."""
import os
import signal
import socket
import sys

path, out, mode = sys.argv[1], sys.argv[2], (sys.argv[3] if len(sys.argv) > 3 else "read")
sock = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
sock.bind(path)
os.chmod(path, 0o666)
signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
with open(out + ".tmp", "w") as ready:
    ready.write("ready\n")
os.rename(out + ".tmp", out + ".ready")
if mode == "stall":
    signal.pause()
with open(out, "ab", buffering=0) as f:
    while True:
        data = sock.recv(65536)
        f.write(data.replace(b"\n", b"\\n") + b"\n")
