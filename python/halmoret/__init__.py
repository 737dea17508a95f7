"""Halmoret's on-screen keyboards for a host written in Python, over the C
interface:

    import halmoret
    with halmoret.Application() as app, halmoret.HostKit(VKPressed=print):
        keyboard = halmoret.create_object("Halmoret.Scannable")
        keyboard.SetColor(0xFFFFFF, 0x0000FF, 0)

The host kit's Scanner steps the highlight on the host's own clock;
keyboard.press() delivers its selection; Speaker speaks the sentences and
cues through the desktop's speech service, or espeak-ng.

Values are int (32-bit, narrowed by the runtime where a member takes 16
bits), bool, str, Object and None; halmoret.Ref(value, type) passes one by
reference. Every failure raises halmoret.Error with the runtime's number and
text. One thread: every call is made on the thread that opened the
application (elsewhere it raises halmoret.Error 1000); an object whose last
reference goes on another thread is released on the application's.
"""

import atexit as _atexit
import sys as _sys

from . import _application, _error, _hostkit, _object
from ._application import Application, run_event_loop
from ._config import VERSION as __version__
from ._error import Error
from ._hostkit import HostKit
from ._object import Object, Ref, VarType, create_object
from ._scanner import RestartAt, ScanEvent, ScanMode, ScanOutput, ScanPattern, Scanner, ScanStep, SwitchRole
from ._session import Session, SessionLine
from ._settings import Setting, Settings, settings_path, settings_table
from ._scanlog import summarize_scan_log
from ._speech import Speaker, SpeechOutput
from ._switches import Axis, DeviceSwitch, FoundSwitch, find_pressed_switch, key_code

EMPTY, I2, I4, BOOL, STRING, OBJECT = VarType

__all__ = ["Application", "Error", "HostKit", "Object", "Ref", "Setting", "Settings", "VarType", "create_object",
           "run_event_loop", "settings_path", "settings_table", "summarize_scan_log", "EMPTY", "I2", "I4", "BOOL", "STRING", "OBJECT",
           "RestartAt", "ScanEvent", "ScanMode", "ScanOutput", "ScanPattern", "Scanner", "ScanStep", "SwitchRole",
           "Axis", "DeviceSwitch", "FoundSwitch", "find_pressed_switch", "key_code", "Session", "SessionLine",
           "Speaker", "SpeechOutput"]


@_atexit.register
def _close_at_exit():
    # Objects before the windows they hold, the kits, then the application,
    # all before the libraries' own statics go.
    _object.release_all()
    _hostkit.close_all()
    try:
        _application.close()
    except BaseException as raised:  # what a callback raised while the last windows went
        _sys.excepthook(type(raised), raised, raised.__traceback__)
    left = _error.take_raised()
    if left is not None:
        _sys.excepthook(type(left), left, left.__traceback__)
