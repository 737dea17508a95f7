"""Device switches from Python: a FIFO of input_event records read through
the descriptor a host's own loop waits on, errors as halmoret.Error, what a
callback raises, and "press your switch"."""

import os
import select
import shutil
import struct
import tempfile
import threading
import unittest

import halmoret

EV_KEY, EV_ABS, KEY_SPACE, KEY_TAB, BTN_LEFT, ABS_Y = 1, 3, 57, 15, 0x110, 1


def record(kind, code, value, ms):
    return struct.pack("llHHi", ms // 1000, (ms % 1000) * 1000, kind, code, value)


class DeviceSwitchTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="hm-pydev-")
        self.fifo = os.path.join(self.folder, "event0")
        os.mkfifo(self.fifo)
        self.writer = os.open(self.fifo, os.O_RDWR)
        self.heard = []

    def tearDown(self):
        os.close(self.writer)
        shutil.rmtree(self.folder)

    def read_until(self, device, count):
        for _ in range(200):  # at most 200 waits of 25 ms
            if len(self.heard) >= count:
                return
            readable, _, _ = select.select([device.fileno()], [], [], 0.025)
            if readable:
                device.read()
        self.fail(f"heard only {self.heard}")

    def test_presses_arrive_with_their_roles_and_times(self):
        with halmoret.DeviceSwitch(self.fifo, lambda role, down, at: self.heard.append((role, down, at)),
                                   select=["KEY_SPACE"], move=[KEY_TAB],
                                   axes=[halmoret.Axis(ABS_Y, halmoret.SwitchRole.SELECT, 100, 10)]) as device:
            os.write(self.writer, record(EV_KEY, KEY_SPACE, 1, 5250) + record(EV_KEY, KEY_TAB, 1, 5300) +
                     record(EV_ABS, ABS_Y, 101, 5400) + record(EV_ABS, ABS_Y, 95, 5500) +
                     record(EV_KEY, KEY_SPACE, 0, 5600))
            self.read_until(device, 4)
        self.assertEqual(self.heard, [(halmoret.SwitchRole.SELECT, True, 5250), (halmoret.SwitchRole.MOVE, True, 5300),
                                      (halmoret.SwitchRole.SELECT, True, 5400), (halmoret.SwitchRole.SELECT, False, 5600)])

    def test_what_a_callback_raises_is_raised_by_read(self):
        def refuse(role, down, at):
            raise KeyError("selected")
        with halmoret.DeviceSwitch(self.fifo, refuse) as device:
            os.write(self.writer, record(EV_KEY, KEY_SPACE, 1, 100))
            select.select([device.fileno()], [], [], 5)
            with self.assertRaises(KeyError):
                device.read()

    def test_bad_arguments_raise_errors(self):
        rows = [
            ("unknown key", dict(select=["KEY_SPACEBAR"]), 5),
            ("a code above KEY_MAX", dict(move=[768]), 5),
            ("a bool for a key", dict(select=[True]), 5),
            ("no device", dict(device=""), 5),
            ("a retry out of range", dict(retry_ms=0), 5),
        ]
        for name, arguments, number in rows:
            with self.subTest(name):
                arguments.setdefault("device", self.fifo)
                with self.assertRaises(halmoret.Error) as raised:
                    halmoret.DeviceSwitch(on_switch=print, **arguments)
                self.assertEqual(raised.exception.number, number)
        self.assertEqual(halmoret.key_code("BTN_LEFT"), BTN_LEFT)

    def test_another_thread_is_refused(self):
        with halmoret.DeviceSwitch(self.fifo, print) as device:
            raised = []

            def read():
                try:
                    device.read()
                except halmoret.Error as error:
                    raised.append(error.number)
            thread = threading.Thread(target=read)
            thread.start()
            thread.join(10)
            self.assertEqual(raised, [1000])

    def test_press_your_switch_finds_the_button_pressed(self):
        self.assertIsNone(halmoret.find_pressed_switch(50, self.folder))
        os.write(self.writer, record(EV_KEY, BTN_LEFT, 1, 100))
        found = halmoret.find_pressed_switch(5000, self.folder)
        self.assertEqual((found.path, found.type, found.code), (self.fifo, EV_KEY, BTN_LEFT))


if __name__ == "__main__":
    unittest.main()
