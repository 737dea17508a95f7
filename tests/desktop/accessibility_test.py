#!/usr/bin/python3
"""The keyboard as a screen reader sees it over AT-SPI.

Runs the line host (the program given as the only argument), creates a
scanning keyboard and checks its accessible tree: the window, a push button
per key named by its whole caption, a panel per frame named after its key,
only what is on the screen (not Command1, outside the window, nor the Next
key while it is hidden, which comes back as directed scanning shows it),
the children in reading order (each key's frame, then its button, key by
key). Then each scan step (item, all keys, group, another keyboard's) and
each directed move must announce exactly the keys whose highlight changed,
as state-changed:selected on the button and its frame, and each selection
(Space, Enter, a click) must name its key once, in a notification shown,
which screen readers speak, and leave the button's description its own.
Prints the tree. Run it through with_accessibility_bus.sh under
Xvfb; exit code 77 means skipped.
"""

import queue
import subprocess
import sys
import threading
import time

from atspi_client import application_of, children, pump, pyatspi

ONE, TWO, THREE, FOUR, NEXT = "Ένα", "Δύο", "Τρία", "Τέσσερα", "Επόμενο Πληκτρολόγιο"
KEYS = [ONE, TWO, THREE, FOUR, NEXT]
OTHER_KEYBOARD = 's:"{00000000-0000-0000-0000-000000000000}"'

# command, keys now highlighted, keys that take the focus (None: unchanged)
STEPS = [
    ("call kb clsLindquay.Timer i2:3 id i2:0", {THREE}, THREE),
    ("call kb clsLindquay.Timer i2:1 id i2:0", {ONE}, ONE),
    ("call kb clsLindquay.Timer i2:9 id i2:2", set(KEYS), None),
    ("call kb clsLindquay.Timer i2:3 id i2:0", {THREE}, THREE),
    ("call kb clsLindquay.Timer i2:1 id i2:1", set(KEYS), None),
    (f"call kb clsLindquay.Timer i2:1 {OTHER_KEYBOARD} i2:0", set(), None),
    # Directed scanning: K right, M down, J left from key One.
    ("call kb SetColor i4:0x00F0F0F0 i4:0x000000C0 i2:1", set(), None),
    ("key kb cmdAction1 K", {TWO}, TWO),
    ("key kb cmdAction2 M", {FOUR}, FOUR),
    ("key kb cmdAction4 J", {THREE}, THREE),
    ("key kb cmdAction3 M", {NEXT}, NEXT),
]

# Seconds within which an announcement of a step reaches the client, even
# on a loaded machine (it takes milliseconds).
ANSWER = 5
ROLE_NAMES = {pyatspi.ROLE_PUSH_BUTTON: "push button", pyatspi.ROLE_PANEL: "panel"}
# command, the key it selects
SELECTIONS = [
    ("key kb cmdAction1 Space", ONE),
    ("key kb cmdAction3 Enter", THREE),
    ("click kb cmdAction2", TWO),
    ("key kb cmdAction1 Space", ONE),  # the same key again is news again
]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED:", message)


class Host:
    def __init__(self, program):
        self.process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                        encoding="utf-8", bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))

    def run(self, command):
        """Runs one script line; its result line, pumping AT-SPI meanwhile."""
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        deadline = time.time() + 30
        while time.time() < deadline:
            pump(0.01)
            try:
                line = self.lines.get_nowait()
            except queue.Empty:
                continue
            if line == "ok" or line.startswith(("error", "malformed")):
                check(line == "ok", f"{command}: {line}")
                return line
        sys.exit(f"the host did not answer {command!r}")

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=30)


def states(accessible):
    return accessible.getState()


def print_tree(accessible, depth=0):
    shown = [pyatspi.stateToString(s) for s in (pyatspi.STATE_SHOWING, pyatspi.STATE_FOCUSABLE, pyatspi.STATE_SELECTED)
             if states(accessible).contains(s)]
    print(f"{'  ' * depth}{accessible.getRoleName()} {accessible.name!r} [{', '.join(shown)}]")
    for child in children(accessible):
        print_tree(child, depth + 1)


def keyboard_window(app):
    windows = [w for w in children(app) if w.name == "Halmoret"]
    check(len(windows) == 1, f"one window named Halmoret, found {len(windows)}")
    return windows[0]


def shown_controls(window):
    """The window's push buttons and panels by name, as the tree has them now."""
    buttons = {c.name: c for c in children(window) if c.getRole() == pyatspi.ROLE_PUSH_BUTTON}
    panels = {c.name: c for c in children(window) if c.getRole() == pyatspi.ROLE_PANEL}
    return buttons, panels


def check_tree(window, keys, when):
    check(window.getRole() in (pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW),
          f"the keyboard window's role is {window.getRoleName()}")
    buttons, panels = shown_controls(window)
    # Command1, outside the window, and the Next key while hidden are not there.
    check(sorted(buttons) == sorted(keys), f"{when}: push buttons named by their captions: {sorted(buttons)}")
    check(sorted(panels) == sorted(keys), f"{when}: a panel named after each key: {sorted(panels)}")
    for name in keys:
        check(states(buttons[name]).contains(pyatspi.STATE_SHOWING), f"{when}: {name} is showing")
        check(states(panels[name]).contains(pyatspi.STATE_SHOWING), f"{when}: the frame of {name} is showing")
    order = [(c.getRole(), c.name) for c in children(window)]
    expected = [(role, name) for name in keys for role in (pyatspi.ROLE_PANEL, pyatspi.ROLE_PUSH_BUTTON)]
    check(order == expected, f"{when}: children in reading order: " +
          ", ".join(f"{pyatspi.Accessible.getRoleName(c)} {c.name}" for c in children(window)))
    return buttons, panels


def main():
    events = []

    def heard(event):
        if event.host_application is None or event.host_application.get_process_id() != host.process.pid:
            return
        events.append((event.type, event.source.getRole(), event.source.name, event.detail1))

    def described(event):
        if event.host_application is None or event.host_application.get_process_id() != host.process.pid:
            return
        descriptions.append((event.source.getRole(), event.source.name, event.source.description))

    def shown(event):
        if event.host_application is None or event.host_application.get_process_id() != host.process.pid:
            return
        if event.detail1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
            notices.append(event.source.name)

    descriptions = []
    notices = []
    pyatspi.Registry.registerEventListener(heard, "object:state-changed:selected", "object:state-changed:focused")
    pyatspi.Registry.registerEventListener(described, "object:property-change:accessible-description")
    pyatspi.Registry.registerEventListener(shown, "object:state-changed:showing")
    # Qt's bridge sends only the events some client listens to: it reads the
    # registry's list as it starts, and hears of later listeners by a signal
    # it may not yet be connected to. So the listeners come first.
    host = Host(sys.argv[1])

    host.run("create kb Halmoret.Scannable")
    host.run("wait 1300")
    host.run("call kb SetColor i4:0x00F0F0F0 i4:0x000000C0 i2:0")
    pump(0.5)
    window = keyboard_window(application_of(host.process.pid))
    print("The accessible tree of the keyboard window (role, name, [states]):")
    print_tree(window)
    buttons, panels = check_tree(window, KEYS[:4], "scanning")
    for name, accessible in list(buttons.items()) + list(panels.items()):
        check(not states(accessible).contains(pyatspi.STATE_SELECTED), f"{name} is not highlighted before a step")

    highlighted = set()
    for command, now, focus in STEPS:
        events.clear()
        host.run(command)
        expected = {(role, name, int(name in now)) for name in highlighted ^ now
                    for role in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_PANEL)}
        deadline = time.time() + ANSWER  # ends once all is heard
        heard_selected = set()
        while time.time() < deadline:
            pump(0.05)
            heard_selected = {(role, name, value) for kind, role, name, value in events
                              if kind == "object:state-changed:selected"}
            if heard_selected >= expected:
                break
        if not heard_selected >= expected:
            # Every later step would wait as long for its announcement.
            missing = sorted((ROLE_NAMES[role], name, value) for role, name, value in expected - heard_selected)
            host.close()
            sys.exit(f"FAILED: {command}: not announced within {ANSWER} s: state-changed:selected of {missing}")
        pump(0.3)  # anything more would be announced by now
        selected_events = [(role, name, value) for kind, role, name, value in events
                           if kind == "object:state-changed:selected"]
        check(sorted(selected_events) == sorted(expected),
              f"{command}: announced {sorted(selected_events)}, expected {sorted(expected)}")
        if focus:
            check(("object:state-changed:focused", pyatspi.ROLE_PUSH_BUTTON, focus, 1) in events,
                  f"{command}: the focus moved to {focus}")
        buttons, panels = shown_controls(window)
        for name in buttons:
            for accessible in (buttons[name], panels[name]):
                check(states(accessible).contains(pyatspi.STATE_SELECTED) == (name in now),
                      f"{command}: {accessible.getRoleName()} {name} selected is {name in now}")
        highlighted = now
    check_tree(window, KEYS, "directed scanning, the Next key shown")

    host.run("call kb SetColor i4:0x00F0F0F0 i4:0x000000C0 i2:0")
    pump(0.3)
    check_tree(window, KEYS[:4], "scanning again, the Next key hidden")
    buttons, _ = shown_controls(window)
    for command, key in SELECTIONS:
        descriptions.clear()
        notices.clear()
        host.run(command)
        deadline = time.time() + 5  # a missing announcement fails within seconds
        while time.time() < deadline and not notices:
            pump(0.05)
        pump(0.3)  # a description change would be heard by now
        # Screen readers speak a notification as it shows, once; a
        # description kept would be spoken again at every later pass.
        check(len(notices) == 1 and key in notices[0],
              f"{command}: notifications shown {notices}, expected one naming {key}")
        check(descriptions == [], f"{command}: description changes {descriptions}, expected none")
        check(buttons[key].description == "", f"{command}: {key} keeps the description {buttons[key].description!r}")
        print(f"{command}: notification {notices}")

    host.close()
    if failures:
        print(f"{len(failures)} checks failed")
        sys.exit(1)
    print("all checks passed")


main()
