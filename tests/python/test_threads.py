"""The application's thread: a call from any other fails with error 1000 and
changes nothing, and a reference dropped on another thread is released on
the application's, waking its event loop for it."""

import ctypes
import os
import threading
import time
import unittest

import halmoret
import support
from halmoret import _library

WRONG_THREAD = (1000, "Called from a thread other than the application's")


def on_another_thread(call):
    """What `call` returned or raised, run on a thread of its own."""
    outcome = {}

    def run():
        try:
            outcome["returned"] = call()
        except BaseException as raised:
            outcome["raised"] = raised

    thread = threading.Thread(target=run)
    thread.start()
    thread.join(30)
    if thread.is_alive():
        raise AssertionError(f"{call} did not return within 30 s on its thread")
    return outcome


def values_alive():
    """Whether an object of PyTest.Values is alive, as its module says."""
    module = ctypes.CDLL(os.environ["HALMORET_VALUES_MODULE"])  # the one the runtime loaded
    return module.halmoret_can_unload_now() != 1


class AnotherThreadTest(support.KeyboardTest):
    def test_every_call_from_another_thread_fails_with_1000_and_changes_nothing(self):
        values = halmoret.create_object("PyTest.Values")
        rows = [
            ("release", values.release),
            ("a with block's end", lambda: values.__exit__(None, None, None)),
            ("invoke", lambda: values.I2(1)),
            ("create_object", lambda: halmoret.create_object("PyTest.Values")),
            ("run_event_loop", lambda: halmoret.run_event_loop(0)),
            ("Application.run", lambda: self.application.run(10)),
            ("Application.close", self.application.close),
            ("HostKit", halmoret.HostKit),
        ]
        for name, call in rows:
            with self.subTest(name):
                outcome = on_another_thread(call)
                self.assertIsInstance(outcome.get("raised"), halmoret.Error, outcome)
                self.assertEqual((outcome["raised"].number, outcome["raised"].text), WRONG_THREAD)
                self.assertFalse(values.released)
                self.assertEqual(values.I2(7), 7, "the object is no longer usable on the application's thread")
        # The application stayed open, and the object is released here.
        self.application.run(0)
        values.release()
        self.assertFalse(values_alive())

    def test_a_reference_dropped_on_another_thread_goes_while_the_event_loop_runs(self):
        held = [halmoret.create_object("PyTest.Values")]
        seen = {}

        @_library.PostedFunction
        def look(_context):  # queued after the module's release, so it runs after it
            seen["alive"] = values_alive()
            seen["at"] = time.monotonic()

        def drop():
            time.sleep(0.1)  # once the event loop below runs
            held.clear()  # the last reference
            _library.forms.halmoret_application_post(look, None)

        dropper = threading.Thread(target=drop)
        started = time.monotonic()
        dropper.start()
        halmoret.run_event_loop(3000)
        dropper.join(30)
        self.assertIn("alive", seen, "nothing posted ran while the event loop ran")
        self.assertFalse(seen["alive"], "the reference dropped on the other thread was not released")
        self.assertLess(seen["at"] - started, 2.0, "released only late in the event loop")

    def test_a_reference_dropped_on_another_thread_goes_at_the_next_call_while_no_event_loop_runs(self):
        held = [halmoret.create_object("PyTest.Values")]
        self.assertNotIn("raised", on_another_thread(held.clear))
        self.assertTrue(values_alive(), "released on the wrong thread")
        with halmoret.HostKit(), halmoret.create_object("Pindrel.clsClassID"):  # a call of the module here
            self.assertFalse(values_alive(), "not released at the next call")


if __name__ == "__main__":
    unittest.main()
