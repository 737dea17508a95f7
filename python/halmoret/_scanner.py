"""The host kit's switch scanner (hostkit/scanner_c.h), driven by the host's
own clock: the host gives it the time and the switch's presses and
releases, each with its own moment in milliseconds of one monotonic clock
(time.monotonic() * 1000, say), and acts on what it answers.

    scanner = halmoret.Scanner(mode=halmoret.ScanMode.ROW_COLUMN, interval_ms=900)
    act(scanner.start(now()))
    # when scanner.next_call() comes:     act(scanner.advance(now()))
    # the switch down at t, and up:        act(scanner.switch_down(t, now())), act(scanner.switch_up(t, now()))

where act(output) shows output.show on the keyboard (clsLindquay.Timer)
first, then, when output.select is set, delivers the selection with
keyboard.press().
"""

import collections
import ctypes
import enum

from . import _c_settings as _settings, _library
from ._closing import Closing
from ._error import OBJECT_NOT_SET, Error


class ScanMode(enum.IntEnum):
    """How the highlight moves over the keys."""
    ITEM = 0  # the keys one at a time, on the interval
    ROW_COLUMN = 1  # the group, then (after a press) its keys
    STEP = 2  # no timer: the MOVE switch steps, the SELECT switch selects


class ScanPattern(enum.IntEnum):
    """How the switch drives item and row-column scanning (step scanning takes only AUTO)."""
    AUTO = 0  # the highlight moves on the interval; a press selects
    INVERSE = 1  # it moves only while the SELECT switch is held; the release selects
    OVERSCAN = 2  # fast (overscan_interval_ms); a press steps back over backtrack_items, a second selects
    TWO_SWITCH = 3  # the MOVE switch starts and stops the scan, the SELECT switch selects


class RestartAt(enum.IntEnum):
    """Where scanning goes on after a selection."""
    START = 0
    SELECTED = 1


class SwitchRole(enum.IntEnum):
    """Which switch an event is from."""
    SELECT = 0
    MOVE = 1


class ScanEvent(enum.IntEnum):
    """Why the scanner answered as it did."""
    NONE = 0
    SHOWN = 1
    GROUP_CHOSEN = 2
    SELECTED = 3
    STOPPED = 4
    RESUMED = 5
    REPEAT = 6
    TOO_SOON = 7
    NOTHING_SHOWN = 8
    TOO_SHORT = 9
    BACKED_OUT = 10  # held for back_out_ms in a group: `show` is the first group again
    BACKTRACK = 11  # overscan's first press: `show` is the item at the press, then it steps back
    PAUSED = 12  # two-switch: the MOVE switch stopped the scan; RESUMED starts it again


ScanStep = collections.namedtuple("ScanStep", "id type")
ScanStep.__doc__ = "One clsLindquay.Timer(ID, CLSID, nType) call: a key (type 0) or group (type 1) number."
ScanOutput = collections.namedtuple("ScanOutput", "show select event")
ScanOutput.__doc__ = "What to do now: show `show` (a ScanStep or None), then select `select` (likewise)."

# The settings as the C structure lays them out after its size, in order:
# (keyword, C type, the Python type a value is read back as). A setting the
# C library adds is one row here, appended.
SETTINGS = (
    ("mode", ctypes.c_int32, ScanMode),
    ("interval_ms", ctypes.c_int64, int),
    ("first_item_pause_ms", ctypes.c_int64, int),
    ("loops", ctypes.c_int32, int),
    ("restart", ctypes.c_int32, RestartAt),
    ("ignore_repeat_ms", ctypes.c_int64, int),
    ("hold_ms", ctypes.c_int64, int),
    ("delay_after_selection_ms", ctypes.c_int64, int),
    ("pattern", ctypes.c_int32, ScanPattern),
    ("backtrack_items", ctypes.c_int32, int),
    ("overscan_interval_ms", ctypes.c_int64, int),
    ("back_out_ms", ctypes.c_int64, int),
)


_Settings = _settings.structure(SETTINGS)


class _Output(ctypes.Structure):
    _fields_ = [(name, ctypes.c_int16) for name in ("show", "show_id", "show_type", "select", "select_id",
                                                     "select_type")] + [("event", ctypes.c_int32)]


def _declare(name, *arguments):
    _library.declare(_library.hostkit, name, ctypes.c_int32, *arguments)


_scanner = ctypes.c_void_p
_out = ctypes.POINTER(_Output)
_declare("halmoret_scan_settings_default", ctypes.POINTER(_Settings))
_declare("halmoret_scanner_open", ctypes.POINTER(_Settings), ctypes.POINTER(_scanner))
_library.hostkit.halmoret_scanner_close.restype = None
_library.hostkit.halmoret_scanner_close.argtypes = [_scanner]
_declare("halmoret_scanner_start", _scanner, ctypes.c_int64, _out)
_declare("halmoret_scanner_advance", _scanner, ctypes.c_int64, _out)
_declare("halmoret_scanner_switch", _scanner, ctypes.c_int32, ctypes.c_int32, ctypes.c_int64, ctypes.c_int64, _out)
_declare("halmoret_scanner_stop", _scanner)
_declare("halmoret_scanner_next_call", _scanner, ctypes.POINTER(ctypes.c_int64))
_declare("halmoret_scanner_set_interval", _scanner, ctypes.c_int64)


def default_settings():
    """Every setting with the C library's default, by keyword."""
    return _settings.defaults(SETTINGS, _Settings, _library.hostkit.halmoret_scan_settings_default)


class Scanner(Closing):
    """A scanner with the settings given by keyword (the rest at their
    defaults, default_settings()): mode, interval_ms, first_item_pause_ms,
    loops, restart, ignore_repeat_ms, hold_ms, delay_after_selection_ms,
    pattern, backtrack_items, overscan_interval_ms, back_out_ms. A
    setting out of its range raises halmoret.Error 5 naming it; an unknown
    keyword raises TypeError. Closed by close(), at the end of a with block or
    when collected; calls after close() raise halmoret.Error 91."""

    _free = staticmethod(_library.hostkit.halmoret_scanner_close)

    def __init__(self, **settings):
        self._handle = None
        self._settings = {**default_settings(), **settings}
        c_settings = _settings.filled("Scanner", SETTINGS, _Settings, self._settings)
        handle = _scanner()
        _settings.call(_library.hostkit.halmoret_scanner_open, ctypes.byref(c_settings), ctypes.byref(handle))
        self._handle = handle.value

    @property
    def settings(self):
        """The settings, by keyword, with the interval as set_interval() left it."""
        return dict(self._settings)

    def _live(self):
        if self._handle is None:
            raise Error(OBJECT_NOT_SET, "Object variable not set: the scanner is closed")
        return self._handle

    def _answer(self, function, *arguments):
        out = _Output()
        _settings.call(function, self._live(), *arguments, ctypes.byref(out))
        show = ScanStep(out.show_id, out.show_type) if out.show else None
        select = ScanStep(out.select_id, out.select_type) if out.select else None
        return ScanOutput(show, select, ScanEvent(out.event))

    def start(self, now_ms):
        """Starts scanning from the first item, shown at once."""
        return self._answer(_library.hostkit.halmoret_scanner_start, _settings.integer("now_ms", now_ms))

    def advance(self, now_ms):
        """Time passed: the step that is due, if any, or a held press that now counts."""
        return self._answer(_library.hostkit.halmoret_scanner_advance, _settings.integer("now_ms", now_ms))

    def switch_down(self, at_ms, now_ms, role=SwitchRole.SELECT):
        """The switch went down at at_ms (the event's own time); now_ms is the time of the call."""
        return self._switch(role, 1, at_ms, now_ms)

    def switch_up(self, at_ms, now_ms, role=SwitchRole.SELECT):
        """The switch went up at at_ms; times as in switch_down()."""
        return self._switch(role, 0, at_ms, now_ms)

    def _switch(self, role, down, at_ms, now_ms):
        return self._answer(_library.hostkit.halmoret_scanner_switch, _settings.integer("role", role, ctypes.c_int32), down,
                            _settings.integer("at_ms", at_ms), _settings.integer("now_ms", now_ms))

    def stop(self):
        """Stops scanning until start(): presses do nothing, no call is wanted."""
        _settings.call(_library.hostkit.halmoret_scanner_stop, self._live())

    def next_call(self):
        """When advance() wants to be called, in ms, or None for never."""
        at = ctypes.c_int64()
        _settings.call(_library.hostkit.halmoret_scanner_next_call, self._live(), ctypes.byref(at))
        return None if at.value < 0 else at.value

    def set_interval(self, interval_ms):
        """A new speed during use; halmoret.Error 5 out of range."""
        _settings.call(_library.hostkit.halmoret_scanner_set_interval, self._live(),
                       _settings.integer("interval_ms", interval_ms))
        self._settings["interval_ms"] = interval_ms
