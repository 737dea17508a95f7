"""The kit's speaker from Python: espeak-ng where no speech service runs (a
fake on PATH that logs its arguments), the report callback and what it
raises, and settings refused."""

import os
import tempfile
import unittest

import halmoret
import support


class SpeakerTest(support.KeyboardTest):
    def setUp(self):
        # PATH with only a fake espeak-ng, and a speech service address that
        # nothing listens on, whatever runs on this machine.
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.runs = os.path.join(self.folder.name, "runs")
        scope = support.environment(PATH=self.folder.name,
                                    SPEECHD_ADDRESS="unix_socket:" + os.path.join(self.folder.name, "none"))
        scope.__enter__()
        self.addCleanup(scope.__exit__, None, None, None)

    def fake_espeak(self):
        program = os.path.join(self.folder.name, "espeak-ng")
        with open(program, "w") as script:
            script.write(f'#!/bin/sh\nfor a in "$@"; do printf "%s\\n" "$a"; done >>"{self.runs}"\n')
        os.chmod(program, 0o700)

    def ran(self):
        try:
            with open(self.runs, encoding="utf-8") as runs:
                return runs.read()
        except FileNotFoundError:
            return ""

    def run_until(self, done):
        for _ in range(200):  # 20 s at most
            if done():
                return
            self.application.run(100)

    def test_espeak_speaks_where_no_service_runs(self):
        self.fake_espeak()
        reports = []
        with halmoret.Speaker(report=reports.append, cue_rate=200) as speaker:
            speaker.cue("Ένα")
            speaker.speak("όλοι μόνος")
            self.run_until(lambda: self.ran().count("\n") >= 10)
            self.assertEqual(speaker.output, halmoret.SpeechOutput.ESPEAK)
        self.assertEqual(self.ran(), "-v\nel\n-s\n200\n-a\n60\nΈνα\n-v\nel\nόλοι μόνος\n")
        self.assertEqual(reports, [])

    def test_speech_that_cannot_work_is_reported_once(self):
        reports = []
        speaker = halmoret.Speaker(report=reports.append)
        speaker.speak("ένα")
        self.run_until(lambda: speaker.output == halmoret.SpeechOutput.NONE)
        speaker.speak("δύο")
        self.application.run(100)
        self.assertEqual(reports, ["espeak-ng is not installed (not found on PATH); sentences are shown, not spoken"])
        speaker.close()
        with self.assertRaises(halmoret.Error) as raised:
            speaker.speak("τρία")
        self.assertEqual(raised.exception.number, 91)

    def test_what_the_report_raises_comes_out_of_the_event_loop(self):
        def report(problem):
            raise LookupError(problem)
        speaker = halmoret.Speaker(report=report, use_service=False)
        self.addCleanup(speaker.close)
        with self.assertRaises(LookupError) as raised:
            self.run_until(lambda: False)
        self.assertIn("espeak-ng is not installed", str(raised.exception))

    def test_bad_settings_are_refused(self):
        # (settings, error number, words of its text)
        rows = [
            ({"cue_rate": 10}, 5, "cueRate"),
            ({"queued": 0}, 5, "queued"),
            ({"queued": 2 ** 40}, 6, "queued"),
            ({"language": 7}, 13, "language"),
            ({"use_service": 1}, 5, "use_service"),
        ]
        for settings, number, word in rows:
            with self.subTest(settings), self.assertRaises(halmoret.Error) as raised:
                halmoret.Speaker(**settings)
            self.assertEqual(raised.exception.number, number)
            self.assertIn(word, raised.exception.text)
        with self.assertRaises(TypeError):
            halmoret.Speaker(volume=3)
        self.assertEqual(halmoret.Speaker(use_service=False).output, halmoret.SpeechOutput.ESPEAK)


if __name__ == "__main__":
    unittest.main()
