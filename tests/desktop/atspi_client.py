"""What the tests of this folder share as clients of the accessibility bus
(pyatspi, Debian's Python). Importing it exits with 77 (skipped) where
pyatspi is missing."""

import sys
import time

try:
    import pyatspi
    from gi.repository import GLib
except ImportError as e:
    print(f"SKIPPED: no AT-SPI client for Python ({e}); scripts/install-deps installs python3-pyatspi")
    sys.exit(77)


def pump(seconds):
    """Runs GLib's main loop (which delivers AT-SPI events) for `seconds`."""
    context = GLib.MainContext.default()
    end = time.time() + seconds
    while True:
        while context.iteration(False):
            pass
        if time.time() >= end:
            return
        time.sleep(0.01)


def application_of(pid):
    deadline = time.time() + 60
    while time.time() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == pid:
                return app
        pump(0.2)
    sys.exit(f"the host (pid {pid}) did not appear on the accessibility bus")


def children(accessible):
    return [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]
