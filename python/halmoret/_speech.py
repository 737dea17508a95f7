"""Speech for a host (hostkit/speaker_c.h): the keyboard's sentences and, in
auditory scanning, a cue for each highlighted item, through the desktop's
speech service where one runs, else espeak-ng. Nothing waits: the work is
done while the event loop runs.

    speaker = halmoret.Speaker(report=print)
    speaker.cue("Ένα")
    speaker.speak(sentence)
"""

import ctypes
import enum

from . import _c_settings as _settings, _library
from ._closing import Closing
from ._error import INVALID_CALL, OBJECT_NOT_SET, Error, hold
from ._object import encode


class SpeechOutput(enum.IntEnum):
    """What speaks."""
    CONNECTING = 0  # the speech service is being asked
    SERVICE = 1  # the desktop's speech service
    ESPEAK = 2  # espeak-ng
    NONE = 3  # nothing can speak here (the reason was reported)


# The settings as the C structure lays them out after its size, in order:
# (keyword, C type, the Python type a value is read back as). A setting the
# C library adds is one row here, appended.
SETTINGS = (
    ("language", ctypes.c_char_p, str),
    ("cue_voice", ctypes.c_char_p, str),
    ("cue_rate", ctypes.c_int32, int),
    ("cue_volume", ctypes.c_int32, int),
    ("per_sentence_ms", ctypes.c_int64, int),
    ("service_answer_ms", ctypes.c_int64, int),
    ("queued", ctypes.c_int32, int),
    ("use_service", ctypes.c_int32, bool),
)


_Settings = _settings.structure(SETTINGS)


_Report = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_char_p)
_speaker = ctypes.c_void_p


def _declare(name, result, *arguments):
    _library.declare(_library.hostkit, name, result, *arguments)


_declare("halmoret_speech_settings_default", ctypes.c_int32, ctypes.POINTER(_Settings))
_declare("halmoret_speaker_open", ctypes.c_int32, ctypes.POINTER(_Settings), _Report, ctypes.c_void_p,
         ctypes.POINTER(_speaker))
_declare("halmoret_speaker_close", None, _speaker)
_declare("halmoret_speaker_speak", ctypes.c_int32, _speaker, ctypes.c_char_p)
_declare("halmoret_speaker_cue", ctypes.c_int32, _speaker, ctypes.c_char_p)
_declare("halmoret_speaker_output", ctypes.c_int32, _speaker, ctypes.POINTER(ctypes.c_int32))


def default_settings():
    """Every setting with the C library's default, by keyword."""
    return _settings.defaults(SETTINGS, _Settings, _library.hostkit.halmoret_speech_settings_default)


class Speaker(Closing):
    """A speaker with the settings given by keyword (the rest at their
    defaults, default_settings()): language, cue_voice, cue_rate, cue_volume,
    per_sentence_ms, service_answer_ms, queued, use_service. `report(problem)`
    is told once per kind of trouble, from the event loop or inside a call;
    what it raises comes out of that call or of run_event_loop. A setting out
    of range, or no application, raises halmoret.Error 5; an unknown keyword
    TypeError. Closed by close(), at the end of a with block or when
    collected."""

    _free = staticmethod(_library.hostkit.halmoret_speaker_close)

    def __init__(self, report=None, **settings):
        if report is not None and not callable(report):
            raise Error(INVALID_CALL, "Invalid procedure call or argument: report is not callable")
        self._handle = None
        c_settings = _settings.filled("Speaker", SETTINGS, _Settings, {**default_settings(), **settings})

        def heard(_context, problem):
            try:
                if report is not None:
                    report(problem.decode("utf-8", "replace"))
            except BaseException as raised:
                raised.add_note("raised by the speaker's report callback")
                hold(raised)

        # The C side calls it until the speaker is closed.
        self._report = _Report(heard)
        handle = _speaker()
        _settings.call(_library.hostkit.halmoret_speaker_open, ctypes.byref(c_settings), self._report, None,
              ctypes.byref(handle))
        self._handle = handle.value

    def _live(self):
        if self._handle is None:
            raise Error(OBJECT_NOT_SET, "Object variable not set: the speaker is closed")
        return self._handle

    def speak(self, sentence):
        """Queues `sentence`; sentences are spoken in order."""
        _settings.call(_library.hostkit.halmoret_speaker_speak, self._live(), encode(sentence, "the sentence"))

    def cue(self, text):
        """Says `text` as a cue, replacing one not yet begun."""
        _settings.call(_library.hostkit.halmoret_speaker_cue, self._live(), encode(text, "the cue"))

    @property
    def output(self):
        """What speaks now, a SpeechOutput."""
        output = ctypes.c_int32()
        _settings.call(_library.hostkit.halmoret_speaker_output, self._live(), ctypes.byref(output))
        return SpeechOutput(output.value)
