"""The host kit with Python callables: what they hear, what they raise, and
a host that releases the keyboard or drops its callables meanwhile."""

import gc
import unittest

import halmoret
import support


class HostKitTest(support.KeyboardTest):
    def test_each_callback_hears_its_call(self):
        heard = []
        keyboard = self.open_keyboard(
            VKPressed=lambda class_id: heard.append(("VKPressed", class_id)),
            VKGoNext=lambda class_id: heard.append(("VKGoNext", class_id)),
            VKRemoveMe=lambda class_id: heard.append(("VKRemoveMe", class_id)),
            Communicate=lambda text, class_id: heard.append(("Communicate", text, class_id)))
        keyboard.frmObj_Pressed()
        keyboard.frmObj_GoNextVK()
        keyboard.frmObj_Test(halmoret.Ref(1, halmoret.I2), halmoret.Ref("όλοι μόνος πάντα άγγελος"))
        keyboard.Configure("Invisible", self.identity)
        self.assertEqual(heard, [("VKPressed", self.identity), ("VKGoNext", self.identity),
                                 ("Communicate", "όλοι μόνος πάντα άγγελος", self.identity),
                                 ("VKRemoveMe", self.identity)])

    def test_what_a_callback_raises_fails_the_call_and_is_not_lost(self):
        # (name, raised by VKPressed, number of the call's Error, its cause)
        rows = [
            ("a refusal", halmoret.Error(70, "not now"), 70, None),
            ("a refusal without number", halmoret.Error(0), 440, None),
            ("a bug", KeyError("selected"), 440, KeyError),
        ]
        for name, exception, number, cause in rows:
            with self.subTest(name):
                def press(class_id, exception=exception):
                    raise exception
                keyboard = self.open_keyboard(VKPressed=press)
                with self.assertRaises(halmoret.Error) as raised:
                    keyboard.frmObj_Pressed()
                self.assertEqual(raised.exception.number, number)
                if cause is None:
                    self.assertIsNone(raised.exception.__cause__)
                else:
                    self.assertIsInstance(raised.exception.__cause__, cause)
                    self.assertIn("raised by the host kit's VKPressed callback",
                                  raised.exception.__cause__.__notes__)
                keyboard.frmObj_Reset()  # nothing held over for the next call

    def test_an_exit_or_interrupt_in_a_callback_is_raised_itself(self):
        for exception in (KeyboardInterrupt(), SystemExit(4)):
            with self.subTest(type(exception).__name__):
                def press(class_id, exception=exception):
                    raise exception
                keyboard = self.open_keyboard(VKPressed=press)
                with self.assertRaises(type(exception)) as raised:
                    keyboard.frmObj_Pressed()
                self.assertIs(raised.exception, exception)

    def test_what_a_callback_raises_in_the_event_loop_comes_out_of_it(self):
        def init(kind, version, class_id):
            raise ValueError(f"{kind} {version!r} {class_id}")
        self.open_keyboard(VKInit=init)
        with self.assertRaises(ValueError) as raised:
            for _ in range(50):  # the keyboard registers with the hub a second after it opens
                self.application.run(100)
        self.assertEqual(str(raised.exception), f"1 '1.2.3.4. ' {self.identity}")

    def test_callbacks_raising_twice_in_one_call_come_out_together(self):
        def press(class_id):
            raise LookupError("outer")
        keyboard = self.open_keyboard(VKPressed=press, VKGoNext=lambda class_id: keyboard.frmObj_Pressed())
        with self.assertRaises(halmoret.Error) as raised:
            keyboard.frmObj_GoNextVK()
        # The inner call raised its own Error, caused by the LookupError,
        # and that made the outer callback fail in turn.
        self.assertEqual(raised.exception.number, 440)
        self.assertIsInstance(raised.exception.__cause__, halmoret.Error)
        self.assertIsInstance(raised.exception.__cause__.__cause__, LookupError)

    def test_a_callback_may_release_the_keyboard_calling_it(self):
        keyboard = self.open_keyboard(VKPressed=lambda class_id: keyboard.release())
        keyboard.frmObj_Pressed()
        self.assertTrue(keyboard.released)
        with self.assertRaises(halmoret.Error) as raised:
            keyboard.frmObj_Pressed()
        self.assertEqual(raised.exception.number, 91)

    def test_a_callback_may_call_the_keyboard_back(self):
        colours = []
        def press(class_id):
            colours.append(keyboard.SetColor(0xFFFFFF, 0x0000FF, 0))
        keyboard = self.open_keyboard(VKPressed=press)
        keyboard.frmObj_Pressed()
        self.assertEqual(colours, [None])

    def test_callables_live_as_long_as_the_kit_needs_them(self):
        heard = []
        keyboard = self.open_keyboard(VKPressed=lambda class_id, heard=heard: heard.append(class_id))
        gc.collect()  # only the kit holds the callable and its C thunk now
        keyboard.frmObj_Pressed()
        self.assertEqual(heard, [self.identity])

    def test_a_hub_created_while_open_works_after_the_kit_is_closed(self):
        heard = []
        kit = halmoret.HostKit(VKPressed=heard.append)
        hub = halmoret.create_object("Wexmoor.clsWexmoor")
        kit.close()
        del kit
        gc.collect()
        hub.VKPressed(halmoret.Ref("{id}"))
        hub.release()
        self.assertEqual(heard, ["{id}"])

    def highlight(self, keyboard, key):
        keyboard.Timer(halmoret.Ref(key, halmoret.I2), halmoret.Ref(self.identity), halmoret.Ref(0, halmoret.I2))

    def test_press_has_the_highlighted_keys_own_effect(self):
        heard = []
        keyboard = self.open_keyboard(VKPressed=lambda class_id: heard.append("VKPressed"),
                                      Communicate=lambda text, class_id: heard.append(text))
        keyboard.SetColor(0xF0F0F0, 0xC0, 0)
        # (key highlighted, what the host hears)
        rows = [(2, ["VKPressed"]), (1, ["VKPressed", "όλοι μόνος πάντα άγγελος"]), (3, ["VKPressed"])]
        captions = set()
        for key, effect in rows:
            with self.subTest(key=key):
                heard.clear()
                self.highlight(keyboard, key)
                captions.add(keyboard.highlighted_caption())
                keyboard.press()
                self.assertEqual(heard, effect)
        self.assertEqual(len(captions), 3, "each key's own caption")

    def test_press_raises_what_fails_it(self):
        def refuse(class_id):
            raise LookupError("no next keyboard")
        keyboard = self.open_keyboard(VKPressed=refuse)
        keyboard.SetColor(0xF0F0F0, 0xC0, 0)
        self.highlight(keyboard, 2)
        with self.assertRaises(LookupError):
            keyboard.press()
        keyboard.Configure("Invisible", self.identity)
        for call in (keyboard.press, keyboard.highlighted_caption):
            with self.subTest(call.__name__), self.assertRaises(halmoret.Error) as raised:
                call()
            self.assertIn(raised.exception.number, (5, 91))
        keyboard.release()
        with self.assertRaises(halmoret.Error) as raised:
            keyboard.press()
        self.assertEqual(raised.exception.number, 91)

    def test_bad_callbacks_are_refused_at_once(self):
        with self.assertRaises(halmoret.Error) as raised:
            halmoret.HostKit(VKPressed="select")
        self.assertEqual(raised.exception.number, 5)
        with self.assertRaises(TypeError):
            halmoret.HostKit(VKPresed=print)


if __name__ == "__main__":
    unittest.main()
