#!/usr/bin/python3
"""The reference host as a switch user meets it, on a real X server: XTest
presses at set moments against the highlight read back from the screen, and
what the host's hub and sentence component heard (its standard output).

    switch_user_test.py HOST                 every case, side by side
    switch_user_test.py HOST --case NAME     one case, on the X server of DISPLAY
    switch_user_test.py HOST --latency N

Each case runs on an Xvfb under openbox of its own, with a host of its own:
the cases wait on the scan's real interval, so they run at once, not one
after the other. With --latency it measures instead the time from an XTest
press to the host's VKPressed line, N presses, and prints the median and the
99th percentile (on the X server of DISPLAY). Exit 77 (skipped) without
python3-xlib, Xvfb or openbox.
"""
import os, signal, struct, subprocess, sys, tempfile, threading, time

HERE = os.path.dirname(os.path.abspath(__file__))

try:
    from Xlib import X, XK, display
    from Xlib.ext import xtest
except ImportError:
    print("SKIPPED: python3-xlib is not installed (scripts/install-deps installs it)")
    sys.exit(77)

INTERVAL = 1.2
# A point inside the margin of each of the four key frames, as fractions of
# the keyboard window's size.
POINTS = [(10 / 216, 4 / 127), (114 / 216, 4 / 127), (10 / 216, 68 / 127), (114 / 216, 68 / 127)]


class Host:
    def __init__(self, path, args, work):
        self.data = os.path.join(work, "data")
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_DATA_HOME=self.data,
                   HALMORET_REGISTRY=os.path.join(work, "registry.json"))
        self.lines = []
        self.proc = subprocess.Popen([path] + args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in iter(self.proc.stdout.readline, b""):
            self.lines.append((time.time(), line.decode(errors="replace")))

    def heard(self, method, since):
        return [t for t, line in list(self.lines) if t >= since and "." + method + "(" in line]

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()


class Screen:
    """Which key frames are lit (orange), read from the X server."""

    def __init__(self):
        self.d = display.Display()
        self.root = self.d.screen().root

    def keyboard(self, timeout=15):
        end = time.time() + timeout
        while time.time() < end:
            for w in self.root.query_tree().children:
                for c in [w] + list(w.query_tree().children):
                    try:
                        cls = c.get_wm_class()
                    except Exception:
                        cls = None
                    if cls and cls[0] == "halmoret-keyboard" and c.get_geometry().width > 50:
                        self.aim(c)
                        return
            time.sleep(0.1)
        raise SystemExit("the keyboard window never appeared")

    def aim(self, window):
        """Looks at the four keys' points of the keyboard's `window` from now on."""
        self.window = window
        g = window.get_geometry()
        o = self.root.translate_coords(window, 0, 0)
        points = [(o.x + int(fx * g.width), o.y + int(fy * g.height)) for fx, fy in POINTS]
        # One image around the four points per look: one round trip to a
        # loaded X server instead of four, so a look takes one wait for it.
        self.origin = (min(x for x, _ in points), min(y for _, y in points))
        self.size = (max(x for x, _ in points) - self.origin[0] + 1,
                     max(y for _, y in points) - self.origin[1] + 1)
        self.offsets = [(x - self.origin[0], y - self.origin[1]) for x, y in points]

    def lit(self):
        data = self.root.get_image(*self.origin, *self.size, X.ZPixmap, 0xFFFFFFFF).data
        line = len(data) // self.size[1]
        out = []
        for x, y in self.offsets:
            b, g, r = data[y * line + x * 4:y * line + x * 4 + 3]
            out.append(r > 200 and 90 < g < 170 and b < 60)
        return tuple(out)

    def wait(self, wanted, timeout=10, newly=True):
        """The moment the screen shows `wanted` (a tuple of four), newly or
        already (the group step repeats without a change on the screen)."""
        end = time.time() + timeout
        looked = time.time()
        before = None if not newly else self.lit()
        while time.time() < end:
            last_look, looked = looked, time.time()
            now = self.lit()
            if now == wanted and before != wanted:
                seen = time.time()
                # The change came between the two looks: after `earliest`, how
                # sure the moment is.
                self.earliest, self.uncertainty = last_look, seen - last_look
                return seen
            before = now
            time.sleep(0.0005)
        raise SystemExit("the screen never showed %s" % (wanted,))


class Presser:
    """A switch: key(down) sends one edge and returns its moment."""

    def press(self, hold):
        t = self.key(True)
        time.sleep(hold)
        self.key(False)
        return t


class Switch(Presser):
    def __init__(self, keysym="space"):
        self.d = display.Display()
        self.code = self.d.keysym_to_keycode(XK.string_to_keysym(keysym))

    def key(self, down):
        # The moment before it is sent: on a loaded machine the host may hear
        # the press, and answer, before the round trip comes back here.
        t = time.time()
        xtest.fake_input(self.d, X.KeyPress if down else X.KeyRelease, self.code)
        self.d.sync()
        return t


KEY_SPACE = 57


class PipeDevice(Presser):
    """A switch device as the kernel writes one: input_event records, here
    into a FIFO that the host reads as its --switch-device."""

    def __init__(self, work):
        self.path = os.path.join(work, "event0")
        os.mkfifo(self.path)
        self.fd = os.open(self.path, os.O_RDWR)

    def key(self, down):
        t = time.time()
        os.write(self.fd, struct.pack("llHHi", int(t), int((t % 1) * 1e6), 1, KEY_SPACE, 1 if down else 0))
        return t


ONE, TWO, GROUP = (True, False, False, False), (False, True, False, False), (True, True, True, True)


def run_case(host_path, args, body, device=False):
    """The case's problem, or None."""
    with tempfile.TemporaryDirectory(prefix="hm-sw-") as work:
        pipe = PipeDevice(work) if device else None
        host = Host(host_path, args + (["--switch-device", pipe.path] if pipe else []), work)
        try:
            screen = Screen()
            screen.keyboard()
            return body(host, screen, Switch()) if not pipe else body(host, screen, Switch(), pipe)
        finally:
            host.stop()


def count(host, method, since, expected, settle=1.0):
    time.sleep(settle)
    n = len(host.heard(method, since))
    return None if n == expected else "%s heard %d times, expected %d" % (method, n, expected)


def hold_3s(host, screen, sw):
    t = screen.wait(TWO) + 0.4
    time.sleep(max(0, t - time.time()))
    down = sw.press(3.0)
    return count(host, "VKPressed", down, 1)


def two_presses_30ms(host, screen, sw):
    time.sleep(max(0, screen.wait(TWO) + 0.4 - time.time()))
    down = sw.press(0.015)
    time.sleep(0.015)
    sw.press(0.015)
    return count(host, "VKPressed", down, 1)


def press_2ms_before_key_one_leaves(host, screen, sw):
    # On a loaded machine this process may see key One late or wake late: such
    # a round would press at another moment than the one it claims, so it
    # presses nothing and waits for key One's next round. The host runs with
    # --loops 0: its scan never pauses while the rounds go by.
    end = time.time() + 60
    rounds = 0
    while time.time() < end:
        rounds += 1
        screen.wait(ONE)
        # Key One came at most `uncertainty` after `earliest`: from there,
        # the press comes 2 ms (to 5 ms) before key One leaves, never after.
        moment = screen.earliest + INTERVAL - 0.002
        time.sleep(max(0, moment - time.time()))
        if screen.uncertainty <= 0.003 and time.time() - moment <= 0.001:
            down = sw.press(0.05)
            return count(host, "Communicate", down, 1) or count(host, "VKPressed", down, 1, settle=0)
    return "in %d rounds (60 s) this test never saw key One within 3 ms or woke within 1 ms of the moment" % rounds


def bounce_after_choosing_the_group(host, screen, sw):
    time.sleep(max(0, screen.wait(GROUP, newly=False) + 0.4 - time.time()))
    down = sw.press(0.02)
    time.sleep(0.01)
    sw.press(0.02)  # 30 ms after the first went down
    return count(host, "VKPressed", down, 0) or count(host, "Communicate", down, 0, settle=0)


def inverse_held_it_moves_and_letting_go_selects(host, screen, sw):
    def log():  # --scan-log: what the scanner did, on one line (a verdict is one line)
        try:
            with open(os.path.join(host.data, "halmoret", "scan-log.jsonl")) as f:
                return " | ".join(f.read().splitlines())
        except FileNotFoundError:
            return ""
    # Nothing moves by itself: the carer's log says when the scan has started.
    end = time.time() + 15
    while '"event":"shown"' not in log():
        if time.time() > end:
            return "the scan never started (the carer's log: %r)" % log()
        time.sleep(0.05)
    screen.wait(ONE, newly=False)
    time.sleep(2 * INTERVAL)
    if screen.lit() != ONE:
        return "the highlight moved with the switch up: %s" % (screen.lit(),)
    down = sw.key(True)
    try:
        time.sleep(max(0, screen.wait(TWO) + 0.4 - time.time()))
    except SystemExit as never:
        return "%s; the host %s; the carer's log: %s" % (
            never, "is running" if host.proc.poll() is None else "ended with %s" % host.proc.poll(), log())
    sw.key(False)
    problem = count(host, "VKPressed", down, 1) or count(host, "Communicate", down, 0, settle=0)
    lines = log()
    if not problem and '"outcome":"selected","switch":"select"' not in lines:
        problem = "the carer's log has no selection"
    return problem and problem + "; the carer's log: " + lines


def two_switch_space_starts_and_stops_enter_selects(host, screen, sw):
    start = time.time()
    screen.wait(ONE, newly=False)  # shown, the scan stopped until Space starts it
    time.sleep(2 * INTERVAL)
    if screen.lit() != ONE:
        return "the highlight moved before Space started the scan: %s" % (screen.lit(),)
    sw.press(0.05)
    time.sleep(max(0, screen.wait(TWO) + 0.4 - time.time()))
    sw.press(0.05)  # stops the scan on key Two
    time.sleep(2 * INTERVAL)
    problem = count(host, "VKPressed", start, 0, settle=0)
    if problem:
        return "Space selected: " + problem
    if screen.lit() != TWO:
        return "the highlight moved after Space stopped the scan: %s" % (screen.lit(),)
    return count(host, "VKPressed", Switch("Return").press(0.05), 1)


def spaces_typed_beside_a_device_switch(host, screen, keyboard, device):
    time.sleep(max(0, screen.wait(TWO) + 0.4 - time.time()))
    start = time.time()
    for _ in range(10):
        keyboard.press(0.03)  # to whichever window has the focus: the keyboard's, after a step
        time.sleep(0.05)
    problem = count(host, "VKPressed", start, 0)
    if problem:
        return problem
    time.sleep(max(0, screen.wait(TWO) + 0.4 - time.time()))
    return count(host, "VKPressed", device.press(0.03), 1)


def activate_has_the_focus_at_start(host, screen, keyboard):
    time.sleep(1.5)  # the host's own window was shown first
    focus = screen.d.get_input_focus().focus
    ids = {screen.window.id} | {c.id for c in screen.window.query_tree().children}
    return None if getattr(focus, "id", None) in ids else "the input focus is on window %s" % focus


def latency(host_path, n, through_device):
    with tempfile.TemporaryDirectory(prefix="hm-sw-") as work:
        device = PipeDevice(work) if through_device else None
        host = Host(host_path, ["--loops", "0"] + (["--switch-device", device.path] if device else []), work)
        try:
            screen, sw = Screen(), device or Switch()
            screen.keyboard()
            delays = []
            for _ in range(n):
                time.sleep(max(0, screen.wait(TWO) + 0.4 - time.time()))
                down = sw.press(0.03)
                end = time.time() + 2
                while time.time() < end and not host.heard("VKPressed", down):
                    time.sleep(0.0002)
                heard = host.heard("VKPressed", down)
                if heard:
                    delays.append((heard[0] - down) * 1000)
        finally:
            host.stop()
    delays.sort()
    if not delays:
        raise SystemExit("no VKPressed heard")
    p99 = delays[min(len(delays) - 1, int(round(0.99 * (len(delays) - 1))))]
    print("press -> VKPressed through %s over %d presses: median %.2f ms, p99 %.2f ms" % (
        "the switch device" if through_device else "the window system", len(delays), delays[len(delays) // 2], p99))


# Each case: its name, the host's arguments, the body, whether the switch is a device.
CASES = [
    ("held 3 s: one selection", [], hold_3s, False),
    ("two presses 30 ms apart: one selection", [], two_presses_30ms, False),
    ("a press 2 ms before key One leaves: key One", ["--loops", "0"], press_2ms_before_key_one_leaves, False),
    ("a bounce after choosing the group: nothing sent", ["--mode", "group"], bounce_after_choosing_the_group, False),
    ("activate: the keyboard has the focus at start", ["--mode", "activate"], activate_has_the_focus_at_start, False),
    ("inverse: held, it moves; letting go on key Two selects it", ["--pattern", "inverse", "--scan-log"],
     inverse_held_it_moves_and_letting_go_selects, False),
    ("two-switch: Space starts and stops the scan, Enter selects key Two", ["--pattern", "two-switch"],
     two_switch_space_starts_and_stops_enter_selects, False),
    ("spaces typed beside a device switch: nothing selected", [], spaces_typed_beside_a_device_switch, True),
]
SKIPPED = 77
# For every case together, under ctest's TIMEOUT: the longest, the 2 ms case,
# gives up after 60 s of rounds.
CASES_DEADLINE = 150


def run_all(host_path):
    """Every case in a process of its own, on an X server and window manager
    of its own, all at once; each prints its verdict line."""
    wrap = [os.path.join(HERE, "..", "window", "run_under_xvfb.sh"),
            os.path.join(HERE, "..", "desktop", "with_window_manager.sh"), "openbox"]
    # Each in a process group of its own, stopped as a whole should it overrun.
    children = [(name, subprocess.Popen(wrap + [sys.executable, os.path.abspath(__file__), host_path, "--case", name],
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                        start_new_session=True))
                for name, *_ in CASES]
    failed = skipped = 0
    deadline = time.time() + CASES_DEADLINE
    for name, child in children:
        try:
            out, _ = child.communicate(timeout=max(1, deadline - time.time()))
        except subprocess.TimeoutExpired:
            # The harness stops its X server and window manager once its case has gone.
            os.killpg(child.pid, signal.SIGTERM)
            try:
                out = child.communicate(timeout=10)[0]
            except subprocess.TimeoutExpired:
                os.killpg(child.pid, signal.SIGKILL)
                out = child.communicate()[0]
            out += "\n(stopped: the cases did not finish within %d s)" % CASES_DEADLINE
        if child.returncode == SKIPPED:
            skipped += 1
        elif child.returncode != 0:
            failed += 1
        verdict = [line for line in out.splitlines() if line.startswith(name)]
        print("\n".join(verdict) if child.returncode in (0, 1) and verdict else
              "%-55s exit status %d:\n%s" % (name, child.returncode, out.rstrip()))
    if skipped:
        print("SKIPPED: %d of the %d cases could not start their X server or window manager" % (skipped, len(CASES)))
    return 1 if failed else SKIPPED if skipped else 0


def main():
    host_path = sys.argv[1]
    if "--latency" in sys.argv:
        for through_device in (False, True):
            latency(host_path, int(sys.argv[sys.argv.index("--latency") + 1]), through_device)
        return 0
    if "--case" not in sys.argv:
        return run_all(host_path)
    name = sys.argv[sys.argv.index("--case") + 1]
    [(args, body, device)] = [(a, b, d) for n, a, b, d in CASES if n == name]
    problem = run_case(host_path, args, body, device)
    print("%-55s %s" % (name, problem or "ok"))
    return 1 if problem else 0


if __name__ == "__main__":
    sys.exit(main())
