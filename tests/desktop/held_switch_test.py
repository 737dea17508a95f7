#!/usr/bin/python3
"""The reference host's Space switch held down, with the X server's
auto-repeat on (the default) and every core busy, as a switch user meets it
on a loaded machine: each hold is one press, and scanning goes on after it.

    held_switch_test.py HOST                 under openbox, icewm and fluxbox, side by side
    held_switch_test.py HOST --manager NAME  under one, on the X server of DISPLAY
    held_switch_test.py HOST --trials N --long   N trials of each hold, 10 s holds too

Rows: holds of 0.2, 1 and 3 s (and 10 s with --long) in item, row-column
and step scanning; a 3 s hold with --ignore-repeat 0; the recall hold after
the title bar's close brings the keyboard back. Exit 77 (skipped) without
python3-xlib, Xvfb or the window manager.
"""
import os, subprocess, sys, tempfile, time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "refhost"))
try:
    from Xlib import X, Xatom, display, protocol
    from switch_user_test import Host, Screen, Switch, ONE, TWO, GROUP, INTERVAL
except ImportError:
    print("SKIPPED: python3-xlib is not installed (scripts/install-deps installs it)")
    sys.exit(77)

SKIPPED = 77


def find_window(root, wanted):
    """The first window below `root`, at any depth (icewm frames its clients
    in two windows), for which `wanted` holds."""
    for child in root.query_tree().children:
        try:
            if wanted(child):
                return child
        except Exception:
            continue
        found = find_window(child, wanted)
        if found:
            return found
    return None


class DeepScreen(Screen):
    """The switch-user test's screen, finding the keyboard at any depth."""

    def keyboard(self, timeout=30):
        end = time.time() + timeout
        while time.time() < end:
            w = find_window(self.root, lambda c: (c.get_wm_class() or ("",))[0] == "halmoret-keyboard"
                            and c.get_geometry().width > 50)
            if w:
                self.aim(w)
                return
            time.sleep(0.1)
        raise SystemExit("the keyboard window never appeared")


class Burner:
    """Every core busy for as long as it lives, and 600 s at most."""

    def __init__(self):
        self.procs = [subprocess.Popen(["timeout", "600", "sh", "-c", "while :; do :; done"])
                      for _ in range(os.cpu_count() or 1)]

    def stop(self):
        # timeout passes SIGTERM on to its shell; SIGKILL would leave it spinning.
        for p in self.procs:
            p.terminate()
        for p in self.procs:
            p.wait()


def heard(host, method, since, settle=1.0):
    time.sleep(settle)
    return len(host.heard(method, since))


def goes_on(screen, shown):
    """Whether the highlight moves on from `shown` within 2.5 intervals."""
    end = time.time() + 2.5 * INTERVAL
    while time.time() < end:
        if screen.lit() != shown:
            return True
        time.sleep(0.01)
    return False


def item_hold(seconds):
    def body(host, screen, sw):
        time.sleep(max(0, screen.wait(TWO) + 0.4 - time.time()))
        down = sw.press(seconds)
        n = heard(host, "VKPressed", down, settle=0.3)
        if n != 1:
            return "VKPressed heard %d times, expected 1" % n
        shown = screen.lit()
        return None if goes_on(screen, shown) else "scanning stopped after the hold: the screen stays %s" % (shown,)
    return body


def group_hold(seconds):
    def body(host, screen, sw):
        # The hold chooses the group: its keys are scanned one by one next,
        # and nothing is selected.
        time.sleep(max(0, screen.wait(GROUP, newly=False) + 0.4 - time.time()))
        down = sw.press(seconds)
        try:
            screen.wait(ONE, timeout=3 * INTERVAL, newly=False)
        except SystemExit:
            return "after the hold the group's keys were not scanned: the screen shows %s" % (screen.lit(),)
        n = heard(host, "VKPressed", down, settle=0)
        return None if n == 0 else "VKPressed heard %d times, expected none" % n
    return body


def step_hold(seconds):
    def body(host, screen, sw):
        # Space moves one key, however long it is held.
        screen.wait(ONE, newly=False)
        down = sw.press(seconds)
        time.sleep(0.5)
        shown = screen.lit()
        if shown != TWO:
            return "after the hold the screen shows %s, expected key Two alone" % (shown,)
        n = heard(host, "VKPressed", down, settle=0)
        return None if n == 0 else "VKPressed heard %d times, expected none" % n
    return body


def close_by_title_bar(d, window):
    wm_protocols, delete = d.intern_atom("WM_PROTOCOLS"), d.intern_atom("WM_DELETE_WINDOW")
    window.send_event(protocol.event.ClientMessage(window=window, client_type=wm_protocols,
                                                   data=(32, [delete, X.CurrentTime, 0, 0, 0])))
    d.sync()


def activate(d, window):
    """Asks the window manager to give `window` the focus, as a pager does."""
    active = d.intern_atom("_NET_ACTIVE_WINDOW")
    root = d.screen().root
    root.send_event(protocol.event.ClientMessage(window=window, client_type=active, data=(32, [2, X.CurrentTime, 0, 0, 0])),
                    event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
    d.sync()


def viewable(window):
    return window.get_attributes().map_state == X.IsViewable


def host_window(screen):
    return find_window(screen.root, lambda c: c.get_wm_name() == "Halmoret host")


def recall_hold(host, screen, sw):
    d = screen.d
    close_by_title_bar(d, screen.window)
    end = time.time() + 10
    while time.time() < end and viewable(screen.window):
        time.sleep(0.05)
    if viewable(screen.window):
        return "the title bar's close did not hide the keyboard"
    own = host_window(screen)
    if own is None:
        return "the host's window was not found"
    # The Space switch reaches the host while its window has the focus.
    activate(d, own)
    end = time.time() + 10
    while time.time() < end and getattr(d.get_input_focus().focus, "id", None) != own.id:
        time.sleep(0.05)
    sw.press(3.5)
    end = time.time() + 5
    while time.time() < end and not viewable(screen.window):
        time.sleep(0.05)
    return None if viewable(screen.window) else "the recall hold did not bring the keyboard back"


def rows(long_holds):
    holds = [0.2, 1, 3] + ([10] if long_holds else [])
    out = []
    for s in holds:
        out.append(("item, held %g s" % s, [], item_hold(s)))
    for s in holds:
        out.append(("row-column, held %g s" % s, ["--mode", "group"], group_hold(s)))
    for s in holds:
        out.append(("step, Space held %g s" % s, ["--mode", "step"], step_hold(s)))
    out.append(("item, --ignore-repeat 0, held 3 s", ["--ignore-repeat", "0"], item_hold(3)))
    out.append(("recall hold after the title bar's close", [], recall_hold))
    return out


def run_rows(host_path, trials, long_holds):
    failed = 0
    for name, args, body in rows(long_holds):
        problems = []
        for _ in range(trials):
            with tempfile.TemporaryDirectory(prefix="hm-held-") as work:
                host = Host(host_path, args + ["--loops", "0"], work)
                try:
                    screen = DeepScreen()
                    screen.keyboard()
                    problem = body(host, screen, Switch())
                finally:
                    host.stop()
            if problem:
                problems.append(problem)
        failed += bool(problems)
        print("%-45s %d of %d trials ok%s" % (name, trials - len(problems), trials,
                                               "" if not problems else ": " + "; ".join(problems)), flush=True)
    return 1 if failed else 0


def run_all(host_path, extra):
    """Each manager on an X server of its own, all at once, every core busy."""
    burner = Burner()
    try:
        wrap = [os.path.join(HERE, "..", "window", "run_under_xvfb.sh"), os.path.join(HERE, "with_window_manager.sh")]
        children = [(m, subprocess.Popen(wrap + [m, sys.executable, os.path.abspath(__file__), host_path, "--manager", m]
                                         + extra, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True))
                    for m in ("openbox", "icewm", "fluxbox")]
        failed = skipped = 0
        for manager, child in children:
            out, _ = child.communicate(timeout=1500)
            print("== under %s, every core busy (exit %d)\n%s" % (manager, child.returncode, out.rstrip()))
            skipped += child.returncode == SKIPPED
            failed += child.returncode not in (0, SKIPPED)
    finally:
        burner.stop()
    return 1 if failed else SKIPPED if skipped == 3 else 0


def main():
    host_path = sys.argv[1]
    trials = int(sys.argv[sys.argv.index("--trials") + 1]) if "--trials" in sys.argv else 1
    long_holds = "--long" in sys.argv
    if "--manager" in sys.argv:
        return run_rows(host_path, trials, long_holds)
    return run_all(host_path, sys.argv[2:])


if __name__ == "__main__":
    sys.exit(main())
