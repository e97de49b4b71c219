#!/usr/bin/env python3
"""Runs the real marvo34 on a pty under strace and answers each of its waits with the next reply,
once its output has been quiet for a moment. Prints one line per screen, tab-separated: the reply
that ended the screen before it (or "start"), the bytes the caller received, the write calls the
door made to the line, and the seconds the bytes take at 2,400 bit/s.
A reply written REPLY~SECONDS waits for that many quiet seconds instead (the live game's typed
moves pause up to 2 s between characters); --dump DIR keeps each screen's bytes in DIR/N.bin;
--door-option OPTION is passed to the door; --classic runs it with its hidden --classic-encoding
(the bytes it sent before its careful encoding).
usage: pty_writes.py [--classic] [--dump DIR] [--door-option OPTION] DOOR_DIR MARVO34 REPLY...
       (replies with \\r written as \\r)"""
import os
import pty
import re
import select
import subprocess
import sys
import tempfile
import time


def read_quiet(fd, quiet=0.4, limit=30.0):
    data = b""
    end = time.time() + limit
    while time.time() < end:
        ready, _, _ = select.select([fd], [], [], quiet)
        if not ready:
            break
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        data += chunk
    return data


def line_writes(trace_path):
    """The write calls to the caller's line, in order, as (time, bytes) pairs."""
    line_fds = {"1"}
    writes = []
    with open(trace_path, errors="replace") as trace:
        for entry in trace:
            opened = re.search(r'openat\(.*"/proc/self/fd/1".*= (\d+)$', entry)
            if opened:
                line_fds.add(opened.group(1))
            call = re.match(r"(\d+\.\d+) write\((\d+),.* = (\d+)$", entry)
            if call and call.group(2) in line_fds:
                writes.append(float(call.group(1)))
    return writes


def main():
    arguments = sys.argv[1:]
    dump, door_options = None, []
    while arguments and arguments[0].startswith("--"):
        if arguments[0] == "--classic":  # the door's classic encoding: the reference bytes
            door_options.append("--classic-encoding")
            arguments = arguments[1:]
            continue
        if arguments[0] == "--dump":
            dump = arguments[1]
        elif arguments[0] == "--door-option":
            door_options.append(arguments[1])
        else:
            sys.exit("pty_writes.py: unknown option " + arguments[0])
        arguments = arguments[2:]
    directory, door = arguments[0], os.path.abspath(arguments[1])
    replies = []
    for reply in arguments[2:]:
        text, _, quiet = reply.partition("~")
        replies.append((text.replace("\\r", "\r"), float(quiet) if quiet else 0.4))
    trace = tempfile.NamedTemporaryFile(delete=False, suffix=".strace").name
    controller, terminal = pty.openpty()
    process = subprocess.Popen(
        ["strace", "-ttt", "-e", "trace=openat,write", "-o", trace, door, "-d", "DOOR32.SYS"]
        + door_options,
        cwd=directory, stdin=terminal, stdout=terminal, stderr=subprocess.DEVNULL, close_fds=True)
    os.close(terminal)
    screens = []
    label, quiet = "start", 1.5
    for reply in replies + [None]:
        data = read_quiet(controller, quiet)
        screens.append((label, len(data), time.time()))
        if dump:
            with open(os.path.join(dump, f"{len(screens)}.bin"), "wb") as kept:
                kept.write(data)
        if reply is None:
            break
        text, quiet = reply
        label = text.replace("\r", "\\r") or "(nothing)"
        os.write(controller, text.encode())
    read_quiet(controller, 0.4, 3)
    process.wait(timeout=10)
    os.close(controller)
    writes = line_writes(trace)
    os.unlink(trace)
    start = 0.0
    for label, size, until in screens:
        count = sum(1 for w in writes if start <= w < until)
        print(f"{label}\t{size}\t{count}\t{size * 10 / 2400:.2f}")
        start = until


if __name__ == "__main__":
    main()
