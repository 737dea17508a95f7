"""The host kit's settings from Python: the table, values by name with
Python's types, the settings file, and errors as halmoret.Error."""

import os
import tempfile
import threading
import unittest

import halmoret


class SettingsTest(unittest.TestCase):
    def setUp(self):
        self.settings = halmoret.Settings()
        self.addCleanup(self.settings.close)
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.file = os.path.join(folder.name, "host.json")

    def test_the_table_says_each_settings_range_default_and_file_key(self):
        rows = {row.name: row for row in halmoret.settings_table()}
        interval = rows["interval"]
        self.assertEqual((interval.option, interval.file_key, interval.type, interval.low, interval.high,
                          interval.default, interval.unit), ("--interval", "interval", "whole", 100, 60000, "1200", "ms"))
        self.assertEqual(rows["mode"].choices, ("item", "group", "step", "directed", "activate"))
        self.assertEqual(rows["switch-device"].file_key, "")
        self.assertEqual(sorted(self.settings), sorted(rows))

    def test_values_have_pythons_types_and_a_bad_one_raises_and_changes_nothing(self):
        self.assertEqual((self.settings["interval"], self.settings["speak"], self.settings["mode"]), (1200, False, "item"))
        self.settings["interval"] = 1500
        self.settings["--speak"] = True
        self.settings["mode"] = "group"
        self.assertEqual((self.settings["interval"], self.settings["speak"], self.settings["mode"]), (1500, True, "group"))
        # (name, value, error number, text)
        rows = [
            ("interval", 18446744073709551615, 5, "interval 18446744073709551615 is out of range (100 to 60000)"),
            ("interval", True, 13, "Type mismatch: interval takes an int, not a bool"),
            ("interval", "1500", 13, "Type mismatch: interval takes an int, not a str"),
            ("speak", 1, 13, "Type mismatch: speak takes a bool, not an int"),
            ("mode", "walk", 5, 'mode "walk" is not item, group, step, directed or activate'),
            ("switch-device", "", 5, 'switch-device needs a value, not ""'),
        ]
        for name, value, number, text in rows:
            with self.subTest(name=name, value=value):
                with self.assertRaises(halmoret.Error) as raised:
                    self.settings[name] = value
                self.assertEqual((raised.exception.number, raised.exception.text), (number, text))
        self.assertEqual(self.settings["interval"], 1500)
        with self.assertRaises(KeyError):
            self.settings["intervall"]

    def test_the_file_is_loaded_and_saved_and_one_it_cannot_read_is_kept(self):
        with open(self.file, "w") as f:
            f.write('{"hold": 250, "interval": 50, "other": 1}')
        self.assertEqual(self.settings.load(self.file), [
            f'{self.file}: setting "interval": interval 50 is out of range (100 to 60000); its default is used',
            f'{self.file}: unknown setting "other": ignored'])
        self.assertEqual(self.settings["hold"], 250)
        self.settings["interval"] = 900
        self.settings.save("interval", path=self.file)
        with halmoret.Settings() as back:
            self.assertEqual(back.load(self.file), [f'{self.file}: unknown setting "other": ignored'])
            self.assertEqual((back["interval"], back["hold"]), (900, 250))
        with open(self.file, "w") as f:
            f.write('{"interval": 1500,}')
        with self.assertRaises(halmoret.Error) as raised:
            self.settings.save("interval", path=self.file)
        self.assertEqual((raised.exception.number, raised.exception.text),
                         (75, f"{self.file}: is not a JSON object of settings"))
        with open(self.file) as f:
            self.assertEqual(f.read(), '{"interval": 1500,}')
        self.assertTrue(halmoret.settings_path().endswith("/halmoret/host.json"))

    def test_another_thread_is_refused_with_1000(self):
        raised = []

        def other():
            try:
                self.settings["interval"] = 1500
            except halmoret.Error as error:
                raised.append(error.number)

        thread = threading.Thread(target=other)
        thread.start()
        thread.join(10)
        self.assertFalse(thread.is_alive(), "the other thread did not end within 10 s")
        self.assertEqual(raised, [1000])
        self.assertEqual(self.settings["interval"], 1200)

    def test_closed_settings_are_refused(self):
        self.settings.close()
        with self.assertRaises(halmoret.Error) as raised:
            self.settings["interval"]
        self.assertEqual(raised.exception.number, 5)


if __name__ == "__main__":
    unittest.main()
