"""Python hosts end to end, each in a process of its own: the README's
minimal host, and hosts that end without closing what they opened."""

import os
import re
import unittest

import support

# A host that leaves everything open: the module closes it at exit.
LEFT_OPEN = """
import halmoret
kit = halmoret.HostKit(VKPressed=print)
application = halmoret.Application()
keyboard = halmoret.create_object("Halmoret.Scannable")
{ending}
"""


class HostTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        support.register()

    def test_the_minimal_host_hears_the_keyboard_register_and_the_press(self):
        with open(os.path.join(os.environ["HALMORET_EXAMPLES"], "minimal_host.py")) as host:
            done = support.run_host(host.read())
        self.assertEqual(done.returncode, 0, done.stderr)
        heard = re.fullmatch(r"hub heard VKInit (\{[0-9A-F-]+\})\nhub heard VKPressed (\{[0-9A-F-]+\})\n", done.stdout)
        self.assertIsNotNone(heard, done.stdout)
        self.assertEqual(heard[1], heard[2])

    def test_a_host_that_ends_without_closing_exits_cleanly(self):
        # (name, how it ends, exit status, what standard error shows)
        rows = [("returning", "application.run(10)", 0, ""),
                ("with a keyboard inside a cycle", "cycle = [keyboard]; cycle.append(cycle)", 0, ""),
                ("by sys.exit", "import sys; sys.exit(3)", 3, ""),
                ("by a callback's uncaught exception", "kit.close(); "
                 "kit = halmoret.HostKit(VKPressed=lambda i: 1 / 0); keyboard.frmObj_Pressed()", 1,
                 "ZeroDivisionError: division by zero\nraised by the host kit's VKPressed callback\n\n"
                 "The above exception was the direct cause of the following exception:")]
        for name, ending, status, shown in rows:
            with self.subTest(name):
                done = support.run_host(LEFT_OPEN.format(ending=ending))
                self.assertEqual(done.returncode, status, done.stderr)
                self.assertIn(shown, done.stderr)
                self.assertNotIn("Fatal", done.stderr)


if __name__ == "__main__":
    unittest.main()
