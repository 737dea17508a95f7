#!/usr/bin/python3
"""The reference host as a blind switch user meets it over AT-SPI.

    host_accessibility_test.py window HOST   the host's own window is a frame
                                             named after the host
    host_accessibility_test.py orca HOST     Orca, the screen reader, speaks
                                             each scan step and each selection

Runs the host in step scanning (Space moves, Enter selects) and presses the
switch with XTest. With "orca", Orca runs on the accessibility bus with its
speech written to its debug log only; each scan step must speak the key it
moves to and each selection something naming the chosen key (Orca's echo of
the key pressed does not count). Prints what Orca said. Run it through
with_accessibility_bus.sh under Xvfb; exit code 77 means skipped.
"""

import os
import pty
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import tty

from atspi_client import application_of, children, pump, pyatspi
try:
    from Xlib import XK, X, display
    from Xlib.ext import xtest
except ImportError:
    print("SKIPPED: python3-xlib is not installed (scripts/install-deps installs it)")
    sys.exit(77)

ONE, TWO, THREE = "Ένα", "Δύο", "Τρία"
# The switch press, the key it moves to or selects, whether it selects.
# Step scanning starts on key One and stays on a key selected.
PRESSES = [
    ("Return", ONE, True),
    ("space", TWO, False),
    ("space", THREE, False),
    ("Return", THREE, True),
    ("Return", THREE, True),  # the same words again are news again
]
# Seconds within which Orca speaks after a press, even on a loaded machine
# (it takes milliseconds).
ANSWER = 5
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'\s*(?:voice=\S+\s*)?\{")


def stop(process):
    # Orca has been seen to hang on SIGTERM once its bus is gone.
    process.terminate()
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class Orca:
    """Orca with its settings in a folder of its own and no speech server:
    what it would say goes to its debug log only. The log is a terminal, which
    Orca writes a line at a time (a file it would write in blocks of kilobytes)."""

    def __init__(self, work):
        home = os.path.join(work, "home")
        os.mkdir(home)
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_DATA_HOME=os.path.join(home, "data"), XDG_CACHE_HOME=os.path.join(home, "cache"),
                   SPEECHD_CMD=shutil.which("false") or "/bin/false")
        # Held open here as well: a terminal with no end open reads as hung up.
        self.master, self.slave = pty.openpty()
        tty.setraw(self.slave)
        self.spoken = []
        threading.Thread(target=self._read, daemon=True).start()
        self.process = subprocess.Popen(
            ["orca", "--user-prefs", os.path.join(work, "prefs"), "--debug-file", os.ttyname(self.slave)],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env, text=True, errors="replace")
        self.heard = 0  # utterances already looked at

    def _read(self):
        pending = b""
        while True:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:  # Orca closed the log
                return
            if not chunk:
                return
            *lines, pending = (pending + chunk).split(b"\n")
            for line in lines:
                if m := SPOKEN.search(line.decode("utf-8", errors="replace")):
                    self.spoken.append(m.group(1))

    def utterances(self):
        return list(self.spoken)

    def start_failure(self, timeout=60):
        """Why Orca did not start (it refuses while another Orca of the
        same user runs), or None once it speaks ("Screen reader on.")."""
        end = time.time() + timeout
        while time.time() < end:
            if self.process.poll() is not None:
                said = " ".join(self.process.stdout.read().split())
                return f"Orca ended with exit code {self.process.returncode}: {said}"
            if self.utterances():
                return None
            time.sleep(0.1)
        return f"Orca said nothing within {timeout} s"

    def new_words(self, until, timeout):
        """What Orca said since the last call, waiting until `until(words)`
        holds or the timeout passes."""
        end = time.time() + timeout
        while True:
            pump(0.05)
            words = self.utterances()[self.heard:]
            if until(words) or time.time() >= end:
                self.heard += len(words)
                return words

    def stop(self):
        stop(self.process)
        os.close(self.slave)


class Host:
    def __init__(self, path, work):
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "host-config"),
                   HALMORET_REGISTRY=os.path.join(work, "registry.json"))
        self.process = subprocess.Popen([path, "--mode", "step", "--ignore-repeat", "0"], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def focused_button(app, timeout=30):
    end = time.time() + timeout
    while time.time() < end:
        for window in children(app):
            for child in children(window):
                if child.getRole() == pyatspi.ROLE_PUSH_BUTTON and child.getState().contains(pyatspi.STATE_FOCUSED):
                    return child.name
        pump(0.2)
    return None


def press(d, key):
    code = d.keysym_to_keycode(XK.string_to_keysym(key))
    for kind in (X.KeyPress, X.KeyRelease):
        xtest.fake_input(d, kind, code)
        d.sync()


def is_echo(words, key):
    return words.strip() == key.lower()


def check_window(app):
    if focused_button(app) != ONE:
        return ["step scanning did not start with the focus on key One"]
    found = [(w.getRole(), w.name) for w in children(app) if w.name != "Halmoret"]
    if found == [(pyatspi.ROLE_FRAME, "Halmoret host")]:
        return []
    return ["the host's window is a frame named 'Halmoret host': found " +
            ", ".join(f"{pyatspi.Accessible.getRoleName(w)} {w.name!r}" for w in children(app) if w.name != "Halmoret")]


def check_speech(app, orca):
    if focused_button(app) != ONE:
        return ["step scanning did not start with the focus on key One"]
    failures = []
    orca.new_words(lambda words: False, 1)  # the keyboard's appearance
    d = display.Display()
    for key, name, selects in PRESSES:
        orca.new_words(lambda words: False, 0.5)  # what the last press went on to say
        press(d, key)
        words = orca.new_words(lambda words: any(name in w for w in words), ANSWER)
        what = "a selection of" if selects else "a scan step to"
        print(f"{key} ({what} {name}): Orca said {words}")
        if not any(name in w and not is_echo(w, key) for w in words):
            failures.append(f"{key}: Orca said {words} for {what} {name}, nothing naming it")
    return failures


def main():
    check, host_path = sys.argv[1:3]
    with tempfile.TemporaryDirectory(prefix="halmoret-host-") as work:
        orca = None
        if check == "orca":
            if not shutil.which("orca"):
                print("SKIPPED: Orca is not installed (scripts/install-deps installs orca)")
                sys.exit(77)
            orca = Orca(work)
            if failure := orca.start_failure():
                orca.stop()
                print(f"SKIPPED: Orca could not start on the accessibility bus: {failure}")
                sys.exit(77)
        host = Host(host_path, work)
        try:
            app = application_of(host.process.pid)
            failures = check_speech(app, orca) if orca else check_window(app)
        finally:
            stop(host.process)
            if orca:
                orca.stop()
    for failure in failures:
        print("FAILED:", failure)
    if failures:
        sys.exit(1)
    print("all checks passed")


main()
