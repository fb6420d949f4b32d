#!/usr/bin/env python3
"""Records what the terminal game writes at its title, with the time of each write, for the
benchmark's xterm.js page to replay at the same timing (tests/browser/title-stream.json).

    record_title.py GAME [SECONDS] > title-stream.json

The game runs in a pseudo-terminal of 80x25 with TERM=xterm-256color and sound off; after
SECONDS (30) the title's quit question ends it, and what it wrote from then on is left out.
"""
import base64
import fcntl
import json
import os
import pty
import select
import struct
import sys
import termios
import time


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    game = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) == 3 else 30.0
    pid, fd = pty.fork()
    if pid == 0:
        os.environ.update(TERM="xterm-256color", NOVACADUCEUS_SOUND="off", LINES="25", COLUMNS="80")
        os.execv(game, [game])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    start = time.monotonic()
    chunks = []
    while True:
        now = time.monotonic() - start
        if now >= seconds:
            break
        ready, _, _ = select.select([fd], [], [], seconds - now)
        if not ready:
            continue
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        if not data:
            break
        chunks.append([round((time.monotonic() - start) * 1000, 1), base64.b64encode(data).decode()])
    # Esc and Y: the title's quit question, then the end.
    os.write(fd, b"\x1b")
    time.sleep(0.3)
    os.write(fd, b"y")
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.2)
        if ready:
            try:
                if not os.read(fd, 65536):
                    break
            except OSError:
                break
    os.waitpid(pid, 0)
    json.dump({"cols": 80, "rows": 25, "term": "xterm-256color", "seconds": seconds, "chunks": chunks},
              sys.stdout, indent=0)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
