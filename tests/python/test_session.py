"""The kit's session from Python: a device switch's press on key One gives
its sentence, what a callback raises ends run() and comes out of it, and
bad input is refused with halmoret.Error."""

import ctypes
import os
import shutil
import struct
import tempfile
import threading
import unittest

import halmoret
from halmoret import _library, _scanner, _switches

import support

EV_KEY, KEY_SPACE = 1, 57
SENTENCE = "όλοι μόνος πάντα άγγελος"  # key One's
DEADLINE_S = 20


def record(kind, code, value):
    return struct.pack("llHHi", 0, 0, kind, code, value)


class SessionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        support.register()
        cls.application = halmoret.Application()
        cls.addClassCleanup(cls.application.close)

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="hm-pysession-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.fifo = os.path.join(self.folder, "event0")
        os.mkfifo(self.fifo)
        self.writer = os.open(self.fifo, os.O_RDWR)
        self.addCleanup(os.close, self.writer)
        self.settings = halmoret.Settings()
        self.addCleanup(self.settings.close)
        self.settings["switch-device"] = self.fifo
        self.settings["interval"] = 5000  # key One stays highlighted
        self.settings["ignore-repeat"] = 0  # a press at once counts

    def run_with_deadline(self, session):
        """session.run(), made to return 2 after DEADLINE_S from another thread."""
        posted = _library.PostedFunction(lambda _context: session.quit(2))
        timer = threading.Timer(DEADLINE_S, lambda: _library.forms.halmoret_application_post(posted, None))
        timer.start()
        try:
            return session.run()
        finally:
            timer.cancel()

    def start(self, session):
        keyboard = halmoret.create_object("Halmoret.Scannable")
        self.addCleanup(keyboard.release)
        session.set_keyboard(keyboard)
        os.write(self.writer, record(EV_KEY, KEY_SPACE, 1) + record(EV_KEY, KEY_SPACE, 0))
        return keyboard

    def test_a_press_of_the_device_switch_on_key_one_gives_its_sentence(self):
        said, lines = [], []
        with halmoret.Session(self.settings, on_line=lambda kind, line: lines.append((kind, line)),
                              on_sentence=lambda text: (said.append(text), session.quit(0))) as session:
            self.start(session)
            self.assertEqual(self.run_with_deadline(session), 0, f"no sentence within {DEADLINE_S} s: {lines}")
        self.assertEqual(said, [SENTENCE])

    def test_what_a_callback_raises_ends_run_and_run_raises_it(self):
        def refuse(text):
            raise KeyError(text)
        with halmoret.Session(self.settings, on_sentence=refuse) as session:
            self.start(session)
            with self.assertRaises(KeyError) as raised:
                self.run_with_deadline(session)
        self.assertEqual(raised.exception.args, (SENTENCE,))

    def test_bad_input_is_refused_with_its_error(self):
        with self.assertRaises(halmoret.Error) as bad:
            halmoret.Session({"interval": 900})
        self.assertEqual(bad.exception.number, 5)
        with self.assertRaises(halmoret.Error) as bad:
            halmoret.Session(self.settings, on_line=3)
        self.assertEqual(bad.exception.number, 5)
        self.settings["switch-select"] = "KEY_NOPE"
        with self.assertRaises(halmoret.Error) as bad:
            halmoret.Session(self.settings)
        self.assertEqual(bad.exception.number, 5)
        self.assertIn("KEY_NOPE", str(bad.exception))
        self.settings["switch-select"] = "KEY_SPACE"
        session = halmoret.Session(self.settings)
        with self.assertRaises(halmoret.Error) as bad:
            session.set_keyboard("Halmoret.Scannable")
        self.assertEqual(bad.exception.number, 5)
        self.start(session)
        with self.assertRaises(halmoret.Error) as bad:
            session.set_keyboard(halmoret.create_object("Halmoret.Scannable"))
        self.assertEqual(bad.exception.number, 5)
        session.close()
        with self.assertRaises(halmoret.Error):
            session.run()

    def test_the_switch_roles_are_one_enum(self):
        self.assertIs(_switches.SwitchRole, _scanner.SwitchRole)
        self.assertIs(halmoret.SwitchRole, _scanner.SwitchRole)


if __name__ == "__main__":
    unittest.main()
