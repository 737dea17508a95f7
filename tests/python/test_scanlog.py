"""The carer's log summarised from Python: the text, a log cut off mid-line,
and the files that are no log."""

import pathlib
import tempfile
import unittest

import halmoret

# A log cut off mid-line, as a crash leaves it; the reference host's test reads it too.
LOG = pathlib.Path(__file__).resolve().parent.parent / "refhost" / "cut-off-scan-log.jsonl"


class SummaryTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.path = pathlib.Path(self.folder.name) / "scan-log.jsonl"

    def tearDown(self):
        self.folder.cleanup()

    def test_a_log_cut_off_mid_line_is_summarised_up_to_the_cut(self):
        self.path.write_bytes(LOG.read_bytes())
        for path in (self.path, str(self.path)):
            text = halmoret.summarize_scan_log(path)
            self.assertIn("Lines read: 8 (1 not whole records, left out)", text)
            self.assertIn("presses: 2; selections: 1", text)
            self.assertIn("Suggested ignore-repeat: 150 ms", text)

    def test_what_is_no_log_is_an_error_with_its_number(self):
        self.path.write_text("not a log\n")
        rows = [("not a record", self.path, 5), ("missing", self.path.with_name("none.jsonl"), 75),
                ("a folder", pathlib.Path(self.folder.name), 75)]
        for name, path, number in rows:
            with self.subTest(name), self.assertRaises(halmoret.Error) as raised:
                halmoret.summarize_scan_log(path)
            self.assertEqual(raised.exception.number, number)


if __name__ == "__main__":
    unittest.main()
