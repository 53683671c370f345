#!/usr/bin/env python3
"""A system log for the tests: a datagram socket at PATH whose datagrams
are written to OUT one per line (and the sender's uid, as the kernel gives
it, to OUT.uids), or, with "stall", a socket that is never
read, whose queue the test fills. It ends on SIGTERM."""
import os
import signal
import socket
import struct
import sys

path, out, mode = sys.argv[1], sys.argv[2], (sys.argv[3] if len(sys.argv) > 3 else "read")
sock = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
sock.setsockopt(socket.SOL_SOCKET, socket.SO_PASSCRED, 1)
sock.bind(path)
os.chmod(path, 0o666)
signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
with open(out + ".tmp", "w") as ready:
    ready.write("ready\n")
os.rename(out + ".tmp", out + ".ready")
if mode == "stall":
    signal.pause()
ucred = struct.calcsize("3i")
with open(out, "ab", buffering=0) as f, open(out + ".uids", "a", buffering=1) as uids:
    while True:
        data, ancillary, _, _ = sock.recvmsg(65536, socket.CMSG_SPACE(ucred))
        uid = ""
        for level, kind, value in ancillary:
            if level == socket.SOL_SOCKET and kind == socket.SCM_CREDENTIALS:
                uid = str(struct.unpack("3i", value[:ucred])[1])
        uids.write(uid + "\n")
        f.write(data.replace(b"\n", b"\\n") + b"\n")
