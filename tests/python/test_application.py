"""The application and its event loop: one at a time, closing releases the
objects still alive, and the loop refuses bad calls at once."""

import contextlib
import unittest

import halmoret
import support


class ApplicationTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        support.register()

    def test_the_event_loop_refuses_bad_calls_at_once(self):
        rows = [("no application", 10, 5, "needs an open Application"),
                ("negative", -1, 5, "negative"),
                ("not an int", 1.5, 13, "float"),
                ("too long", 1 << 31, 6, "32-bit")]
        for name, milliseconds, number, text in rows:
            with self.subTest(name):
                with contextlib.ExitStack() as opened:
                    if name != "no application":
                        opened.enter_context(halmoret.Application())
                    with self.assertRaises(halmoret.Error) as raised:
                        halmoret.run_event_loop(milliseconds)
                self.assertEqual(raised.exception.number, number)
                self.assertIn(text, raised.exception.text)

    def test_one_application_at_a_time(self):
        with halmoret.Application():
            with self.assertRaises(halmoret.Error) as raised:
                halmoret.Application()
            self.assertEqual(raised.exception.number, 5)
        with halmoret.Application() as again:
            again.run(0)
        again.close()  # a second close does nothing

    def test_closing_releases_the_objects_still_alive(self):
        with halmoret.HostKit():
            application = halmoret.Application()
            keyboard = halmoret.create_object("Halmoret.Scannable")
            application.close()
            self.assertTrue(keyboard.released)
            with self.assertRaises(halmoret.Error) as raised:
                keyboard.SetColor(0, 0, 0)
            self.assertEqual(raised.exception.number, 91)

    def test_argv_needs_the_programs_name(self):
        with self.assertRaises(halmoret.Error) as raised:
            halmoret.Application(argv=[])
        self.assertEqual(raised.exception.number, 5)


if __name__ == "__main__":
    unittest.main()
