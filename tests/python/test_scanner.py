"""The host kit's scanner from Python on a virtual clock: its answers, its
settings and their errors, and a keyboard scanned with it whose selection
is delivered with press()."""

import unittest

import halmoret
import support

SENTENCE = "όλοι μόνος πάντα άγγελος"


class ScannerTest(support.KeyboardTest):
    def test_item_scanning_steps_on_the_interval_and_a_press_selects_what_was_shown(self):
        scanner = halmoret.Scanner(interval_ms=1000, ignore_repeat_ms=0)
        self.assertEqual(scanner.start(0), halmoret.ScanOutput(halmoret.ScanStep(1, 0), None, halmoret.ScanEvent.SHOWN))
        self.assertEqual(scanner.next_call(), 1000)
        self.assertEqual(scanner.advance(1000).show, halmoret.ScanStep(2, 0))
        # The press at 1990 belongs to key 2, though the call comes after key 3 was due.
        down = scanner.switch_down(1990, 2100)
        self.assertEqual(down.select, halmoret.ScanStep(2, 0))
        self.assertEqual(down.event, halmoret.ScanEvent.SELECTED)
        scanner.stop()
        self.assertIsNone(scanner.next_call())

    def test_row_column_and_step_scanning(self):
        scanning = halmoret.Scanner(mode=halmoret.ScanMode.ROW_COLUMN, ignore_repeat_ms=0)
        self.assertEqual(scanning.start(0).show, halmoret.ScanStep(1, 1), "the group first")
        self.assertEqual(scanning.switch_down(10, 10).event, halmoret.ScanEvent.GROUP_CHOSEN)
        steps = halmoret.Scanner(mode=halmoret.ScanMode.STEP, ignore_repeat_ms=0)
        steps.start(0)
        self.assertIsNone(steps.next_call(), "no timer in step scanning")
        moved = steps.switch_down(5, 5, role=halmoret.SwitchRole.MOVE)
        steps.switch_up(6, 6, role=halmoret.SwitchRole.MOVE)
        self.assertEqual(moved.show, halmoret.ScanStep(2, 0))
        self.assertEqual(steps.switch_down(50, 50).select, halmoret.ScanStep(2, 0))

    def test_settings_default_to_the_c_librarys_and_bad_ones_are_refused(self):
        defaults = halmoret.Scanner().settings
        self.assertEqual(defaults["interval_ms"], 1200)
        self.assertIs(defaults["mode"], halmoret.ScanMode.ITEM)
        scanner = halmoret.Scanner(loops=0)
        scanner.set_interval(500)
        self.assertEqual(scanner.settings["interval_ms"], 500)
        # (settings, error number, words of its text)
        rows = [
            ({"interval_ms": 50}, 5, "interval"),
            ({"loops": 1001}, 5, "loops"),
            ({"loops": 2 ** 32 + 4}, 6, "loops"),  # ctypes alone would keep 4
            ({"hold_ms": 2 ** 64}, 6, "hold_ms"),
            ({"mode": 7}, 5, "mode"),
            ({"hold_ms": True}, 5, "hold_ms"),
            ({"interval_ms": "fast"}, 5, "interval_ms"),
        ]
        for settings, number, word in rows:
            with self.subTest(settings), self.assertRaises(halmoret.Error) as raised:
                halmoret.Scanner(**settings)
            self.assertEqual(raised.exception.number, number)
            self.assertIn(word, raised.exception.text)
        with self.assertRaises(halmoret.Error) as raised:
            scanner.set_interval(60001)
        self.assertEqual(raised.exception.number, 5)
        self.assertEqual(scanner.settings["interval_ms"], 500, "a refused interval is not kept")
        with self.assertRaises(TypeError):
            halmoret.Scanner(intervall_ms=900)

    def test_the_scan_patterns_by_keyword_with_their_events(self):
        defaults = halmoret.Scanner().settings
        self.assertIs(defaults["pattern"], halmoret.ScanPattern.AUTO)
        self.assertEqual((defaults["backtrack_items"], defaults["overscan_interval_ms"], defaults["back_out_ms"]),
                         (2, 400, 0))
        two = halmoret.Scanner(pattern=halmoret.ScanPattern.TWO_SWITCH)
        two.start(0)
        self.assertEqual(two.switch_down(1000, 1000, role=halmoret.SwitchRole.MOVE).event, halmoret.ScanEvent.RESUMED)
        two.switch_up(1050, 1050, role=halmoret.SwitchRole.MOVE)
        self.assertEqual(two.switch_down(3000, 3000, role=halmoret.SwitchRole.MOVE).event, halmoret.ScanEvent.PAUSED)
        over = halmoret.Scanner(pattern=halmoret.ScanPattern.OVERSCAN, overscan_interval_ms=300, backtrack_items=1,
                                 ignore_repeat_ms=0)
        over.start(0)
        self.assertEqual(over.next_call(), 300, "the fast step")
        back = over.switch_down(100, 100)
        self.assertEqual((back.event, back.show), (halmoret.ScanEvent.BACKTRACK, halmoret.ScanStep(1, 0)))
        groups = halmoret.Scanner(mode=halmoret.ScanMode.ROW_COLUMN, back_out_ms=1500)
        groups.start(0)
        groups.switch_down(1500, 1500)
        groups.switch_up(1550, 1550)
        groups.switch_down(2000, 2000)
        out = groups.advance(3500)
        self.assertEqual((out.event, out.show), (halmoret.ScanEvent.BACKED_OUT, halmoret.ScanStep(1, 1)))
        # (settings, words of the error's text): the checks across settings too
        rows = [
            ({"pattern": 4}, "pattern"),
            ({"backtrack_items": 0}, "backtrack"),
            ({"overscan_interval_ms": 50}, "overscan-interval"),
            ({"back_out_ms": 300, "hold_ms": 300}, "not longer than hold"),
            ({"mode": halmoret.ScanMode.STEP, "pattern": halmoret.ScanPattern.INVERSE}, "step scanning"),
        ]
        for settings, words in rows:
            with self.subTest(settings), self.assertRaises(halmoret.Error) as raised:
                halmoret.Scanner(**settings)
            self.assertEqual(raised.exception.number, 5)
            self.assertIn(words, raised.exception.text)

    def test_a_closed_scanner_refuses_every_call(self):
        with halmoret.Scanner() as scanner:
            scanner.start(0)
        scanner.close()
        for call in (lambda: scanner.advance(10), scanner.stop, scanner.next_call, lambda: scanner.switch_down(1, 1)):
            with self.assertRaises(halmoret.Error) as raised:
                call()
            self.assertEqual(raised.exception.number, 91)

    def test_a_host_scans_a_keyboard_and_its_selection_is_the_keys_press(self):
        heard = []
        keyboard = self.open_keyboard(VKPressed=lambda class_id: heard.append("VKPressed"),
                                      Communicate=lambda text, class_id: heard.append(text))
        keyboard.SetColor(0xF0F0F0, 0xC0, 0)

        def act(output):
            if output.show:
                keyboard.Timer(halmoret.Ref(output.show.id, halmoret.I2), halmoret.Ref(self.identity),
                               halmoret.Ref(output.show.type, halmoret.I2))
            if output.select:
                keyboard.press()

        scanner = halmoret.Scanner(interval_ms=1000)
        act(scanner.start(0))
        for now in range(1000, 4001, 1000):  # around to key One again
            act(scanner.advance(now))
        act(scanner.switch_down(4500, 4500))
        act(scanner.switch_up(4600, 4600))
        self.assertEqual(heard, ["VKPressed", SENTENCE])


if __name__ == "__main__":
    unittest.main()
