"""The caller's screens with the door's classic encoding against its careful one.

usage: /usr/bin/python3 terminal_pictures.py MARVO34 GAME_DIR

Plays one scripted call on the real marvo34 on a pty for each encoding (the hidden
--classic-encoding and the default) and each screen height (80 x 24 from DOOR.SYS, 80 x 50 from
BBSDEV.DRP) in colour, 80 x 24 in UTF-8 and in plain text, every call on its own copy of
GAME_DIR, all eight at once. After every step (the door has shown the step's last text and waits
for the caller, with nothing left on the line) the screen of a terminal emulator (pyte) is kept:
characters, colours and the cursor. The two
encodings' screens must be identical at every step; the first difference is printed with both
pictures and the script exits 1.
Run by tests/e2e/terminal_picture_test.cpp, which writes GAME_DIR."""
import codecs
import fcntl
import os
import pty
import re
import select
import shutil
import struct
import subprocess
import sys
import termios
import threading
import time
import tty

import pyte
from pyte.screens import Margins, StaticDefaultDict

# The scripted call: (name, keys typed, a text the screen shows once the step is drawn). The
# keys go out one step at a time, each once the door waits again after the step before.
BAD_MOVES = 16  # refusals enough to scroll an 80 x 50 screen under the board (two lines each)
STEPS = (
    [("the banner", "", "Press any key"),
     ("the status report", "\r", "Press any key"),
     ("the menu", "\r", "Enter Marvolen Door Command?"),
     ("help, page 1", "H\r", "More (Y/n)?"),
     ("help, page 2", "Y", "More (Y/n)?"),
     ("help, page 3", "Y", "More (Y/n)?"),
     ("help, page 4", "Y", "Press any key"),
     ("the menu after help", "\r", "Enter Marvolen Door Command?"),
     ("the menu with colour off", "C\r", "Enter Marvolen Door Command?"),
     ("the menu with colour on again", "C\r", "Enter Marvolen Door Command?"),
     ("listing, page 1", "L\r", "More (Y/n)?"),
     ("listing, page 2", "Y", "More (Y/n)?"),
     ("listing, page 3", "Y", "More (Y/n)?"),
     ("listing, its end", "Y", "Press any key"),
     ("the menu after the listing", "\r", "Enter Marvolen Door Command?"),
     ("game number prompt", "M\r", "which game"),
     ("board at the start", "1\r", "Select an Option:")]
    + [("refusal 1", "A1-A2\r", "Re-enter Move ?")]
    + [("refusal %d" % n, "A1-A2\r", "Re-enter Move ?") for n in range(2, BAD_MOVES + 1)]
    + [("the board after a one-step move, after refusals that scrolled the screen", "F2-E3\r",
        "Select an Option:"),
       ("the board redrawn with R", "R\r", "Select an Option:"),
       ("the menu after the move", "\r", "Enter Marvolen Door Command?"),
       ("game 2 at the start", "M\r2\r", "Select an Option:"),
       ("an entry of the wrong length", "X9\r", "Select an Option:"),
       ("a capture, a further one asked for", "C1-A3\r", "+TO"),
       ("the board after a capture that crowns", "\r", "Select an Option:"),
       ("the menu after the capture", "\r", "Enter Marvolen Door Command?"),
       ("the live game's first board", "P\r", "Select an Option:"),
       ("the live game after the computer's turn", "F2-E3\r", "Select an Option:"),
       ("the menu after the live game", "\r", "Enter Marvolen Door Command?"),
       ("goodbye", "G\r", None)])

# (name, drop file, screen height, character set): colour in CP437 and in UTF-8, and plain text
# (DOORPLN.SYS is a DOOR.SYS without ANSI).
CALLS = [("80 x 24", "DOOR.SYS", 24, "CP437"), ("80 x 50", "BBSDEV.DRP", 50, "CP437"),
         ("80 x 24, UTF-8", "DOOR.SYS", 24, "UTF8"), ("80 x 24, plain", "DOORPLN.SYS", 24, "CP437")]
PATIENCE = 60.0  # seconds a step may take at most
SETTLE = 0.1     # seconds of silence while the door waits, before a screen is taken
CLOCK = re.compile(r"\d\d:\d\d:\d\d")


class Screen(pyte.Screen):
    """A terminal that fills a line scrolled in at the foot with the background in force, as
    xterm and most BBS terminals do (pyte leaves it blank)."""

    def index(self):
        top, bottom = self.margins or Margins(0, self.lines - 1)
        scrolls = self.cursor.y == bottom
        super().index()
        if scrolls:
            self.buffer[bottom] = StaticDefaultDict(
                self.default_char._replace(bg=self.cursor.attrs.bg))


def picture(screen):
    """What the caller sees: each cell's character with its colours (a blank only with its
    background, since no foreground shows on it) and the cursor. The clock's digits (the menu's
    time, a move's time) are left out: the calls run side by side, not in the same second."""
    rows = []
    for y in range(screen.lines):
        line = screen.buffer[y]
        text = "".join(line[x].data for x in range(screen.columns))
        clock = set()
        for match in CLOCK.finditer(text):
            clock.update(range(match.start(), match.end()))
        cells = []
        for x in range(screen.columns):
            c = line[x]
            data = "#" if x in clock else c.data
            if data == " " and not c.reverse and not c.underscore:
                cells.append((" ", c.bg))
            else:
                cells.append((data, c.fg, c.bg, c.bold, c.reverse, c.underscore))
        rows.append(tuple(cells))
    return tuple(rows), (screen.cursor.x, screen.cursor.y)


def show(screen_picture):
    rows, cursor = screen_picture
    text = ["".join(cell[0] for cell in row).rstrip() for row in rows]
    return "\n".join("%2d|%s" % (y, line) for y, line in enumerate(text)) + \
        "\ncursor column %d, row %d" % cursor


def first_difference(old, new):
    if old[1] != new[1]:
        return "the cursor: column %d, row %d against column %d, row %d" % (old[1] + new[1])
    for y, (old_row, new_row) in enumerate(zip(old[0], new[0])):
        for x, (old_cell, new_cell) in enumerate(zip(old_row, new_row)):
            if old_cell != new_cell:
                return "row %d, column %d: %r against %r" % (y, x, old_cell, new_cell)
    return "none"


def waits_for_caller(pid):
    """The door is blocked in its wait for the caller's keys: a poll whose timeout is the call's
    next limit (minutes away), not a pause of the live game's typing (at most a few seconds)."""
    try:
        with open("/proc/%d/syscall" % pid) as f:
            fields = f.read().split()
    except OSError:
        return False
    if len(fields) < 4 or fields[0] != "7":  # poll(fds, count, milliseconds)
        return False
    milliseconds = int(fields[3], 16) & 0xFFFFFFFF  # an int: -1 is a wait without end
    return milliseconds >= 10000


class Call:
    def __init__(self, door, directory, drop_file, rows, charset, classic):
        self.rows = rows
        self.decoder = codecs.getincrementaldecoder("utf-8" if charset == "UTF8" else "cp437")()
        self.screen = Screen(80, rows)
        self.stream = pyte.Stream(self.screen)
        # The BBS leaves its last screen behind, the cursor high on it: a form feed that does not
        # clear (pyte's, xterm's) leaves the door's plain lines over that text.
        self.stream.feed("\r\n".join("%02d" % y + "~" * 77 for y in range(rows)) + "\x1b[3;1H")
        self.pictures = []
        self.error = None
        self.received = 0
        self.step_bytes = []  # the bytes of each step
        controller, terminal = pty.openpty()
        tty.setraw(terminal)
        self.terminal_name = os.ttyname(terminal)
        # The page's dots and the live game's typing: a second of their pauses lasts 20 ms.
        args = [door, "-d", drop_file, "-C", charset, "--test-pause", "20"]
        args += ["--classic-encoding"] if classic else []
        self.process = subprocess.Popen(args, cwd=directory, stdin=terminal, stdout=terminal,
                                        stderr=subprocess.DEVNULL, close_fds=True)
        os.close(terminal)
        self.fd = controller

    def feed(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.fd, 65536)
        except OSError:  # the door has ended and closed its side
            data = b""
        if not data:
            raise EOFError
        self.received += len(data)
        text = self.decoder.decode(data)
        self.stream.feed(text)
        return True

    def shows(self, marker):
        return any(marker in line for line in self.screen.display)

    def keys_taken(self):
        """The door has read every key typed (none waits in the terminal's input queue): the
        screen is its answer to them, not the one from before."""
        fd = os.open(self.terminal_name, os.O_RDWR | os.O_NOCTTY)
        try:
            waiting = fcntl.ioctl(fd, termios.FIONREAD, struct.pack("i", 0))
        finally:
            os.close(fd)
        return struct.unpack("i", waiting)[0] == 0

    def settle(self, marker):
        """Reads until the door has taken the keys, waits for the caller again, its screen
        shows `marker` (a redraw of only the changes may not send it again), and nothing is left
        to read."""
        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline:
            if self.feed(0.05):
                continue
            if not self.keys_taken():
                continue
            if marker is not None and not self.shows(marker):
                continue
            if not waits_for_caller(self.process.pid):
                continue
            if not self.feed(SETTLE):
                return
        raise TimeoutError("no %r on the screen within %d s" % (marker, PATIENCE))

    def play(self):
        try:
            for name, keys, marker in STEPS:
                if keys:
                    os.write(self.fd, keys.encode("cp437"))
                if marker is None:  # the last step: the door ends
                    try:
                        while True:
                            self.feed(PATIENCE)
                    except EOFError:
                        pass
                    self.process.wait(timeout=PATIENCE)
                else:
                    self.settle(marker)
                self.pictures.append((name, picture(self.screen)))
                self.step_bytes.append(self.received - sum(self.step_bytes))
        except Exception as error:  # reported with the step it happened at
            self.error = "%s at step %d (%s)" % (error, len(self.pictures) + 1,
                                                STEPS[len(self.pictures)][0])
            self.pictures.append(("unfinished", picture(self.screen)))
        finally:
            if self.process.poll() is None:
                self.process.kill()
                self.process.wait()
            os.close(self.fd)


def main():
    door, template = os.path.abspath(sys.argv[1]), sys.argv[2]
    try:
        waits_for_caller(os.getpid())
        open("/proc/self/syscall").close()
    except OSError as error:
        print("cannot tell when the door waits: /proc/PID/syscall: %s" % error)
        return 2
    calls = {}
    for number, (size, drop_file, rows, charset) in enumerate(CALLS):
        for encoding in ("classic", "careful"):
            directory = os.path.join(template, "call-%d-%s" % (number, encoding))
            shutil.copytree(template, directory,
                            ignore=shutil.ignore_patterns("call-*", "report.txt"))
            calls[(size, encoding)] = Call(door, directory, drop_file, rows, charset,
                                           encoding == "classic")
    threads = [threading.Thread(target=call.play) for call in calls.values()]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    failed = False
    for size, _, _, _ in CALLS:
        classic, careful = calls[(size, "classic")], calls[(size, "careful")]
        for call, encoding in ((classic, "classic"), (careful, "careful")):
            if call.error:
                print("%s, %s encoding: %s\n%s" % (size, encoding, call.error,
                                                  show(call.pictures[-1][1])))
                failed = True
        for (name, old), (_, new) in zip(classic.pictures, careful.pictures):
            if old != new:
                print("%s: the screens differ after %s, first at %s\n-- classic encoding:\n%s\n"
                      "-- careful encoding:\n%s" % (size, name, first_difference(old, new),
                                                     show(old), show(new)))
                failed = True
                break
        if not failed:
            print("%s: %d steps, identical screens; %d bytes classic, %d careful" %
                  (size, len(classic.pictures), classic.received, careful.received))
    if os.environ.get("MARVOLEN_PICTURES_SHOW"):
        for size, _, _, _ in CALLS:
            classic, careful = calls[(size, "classic")], calls[(size, "careful")]
            for number, (name, screen_picture) in enumerate(careful.pictures):
                sizes = ""
                if number < min(len(classic.step_bytes), len(careful.step_bytes)):
                    sizes = " (%d B classic, %d B careful)" % (classic.step_bytes[number],
                                                              careful.step_bytes[number])
                print("== %s: %s%s\n%s" % (size, name, sizes, show(screen_picture)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
