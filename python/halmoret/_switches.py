"""Switches read from input devices (or pipes of the kernel's input_event
records), for a host's own event loop: wait for fileno() to be readable and
call read(); call check() every retry_ms."""

import collections
import ctypes

from . import _library
from ._closing import Closing
from ._error import FAILED, INVALID_CALL, Error, finish, hold, last_error
from ._scanner import SwitchRole


Axis = collections.namedtuple("Axis", "code role threshold hysteresis below", defaults=(0, False))
Axis.__doc__ = """An absolute axis (EV_ABS `code`) as the switch `role`: down once its
value reaches `threshold` (from above when `below`), up once back past it by
more than `hysteresis`."""

FoundSwitch = collections.namedtuple("FoundSwitch", "path name vendor product type code value")
FoundSwitch.__doc__ = "A key, button (type EV_KEY, 1) or axis (EV_ABS, 3) that moved on a device."

_SwitchCallback = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_int32, ctypes.c_int32, ctypes.c_uint64)
_ReportCallback = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_char_p)


class _AxisC(ctypes.Structure):
    _fields_ = [("code", ctypes.c_int32), ("role", ctypes.c_int32), ("threshold", ctypes.c_int32),
                ("hysteresis", ctypes.c_int32), ("below", ctypes.c_int32)]


class _ConfigC(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("device", ctypes.c_char_p),
                ("select_codes", ctypes.POINTER(ctypes.c_int32)), ("select_count", ctypes.c_uint32),
                ("move_codes", ctypes.POINTER(ctypes.c_int32)), ("move_count", ctypes.c_uint32),
                ("axes", ctypes.POINTER(_AxisC)), ("axis_count", ctypes.c_uint32),
                ("grab", ctypes.c_int32), ("retry_ms", ctypes.c_int32),
                ("on_switch", _SwitchCallback), ("on_report", _ReportCallback), ("context", ctypes.c_void_p)]


class _FoundC(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("path", ctypes.c_char * 256), ("name", ctypes.c_char * 256),
                ("vendor", ctypes.c_uint16), ("product", ctypes.c_uint16), ("type", ctypes.c_int32),
                ("code", ctypes.c_int32), ("value", ctypes.c_int32)]


_kit = _library.hostkit
_handle = ctypes.c_void_p
_declare = _library.declare
_declare(_kit, "halmoret_device_switch_config_default", ctypes.c_int32, ctypes.POINTER(_ConfigC))
_declare(_kit, "halmoret_device_switch_open", ctypes.c_int32, ctypes.POINTER(_ConfigC), ctypes.POINTER(_handle))
_declare(_kit, "halmoret_device_switch_close", None, _handle)
_declare(_kit, "halmoret_device_switch_fd", ctypes.c_int32, _handle, ctypes.POINTER(ctypes.c_int32))
_declare(_kit, "halmoret_device_switch_read", ctypes.c_int32, _handle, ctypes.POINTER(ctypes.c_int32))
_declare(_kit, "halmoret_device_switch_check", ctypes.c_int32, _handle)
_declare(_kit, "halmoret_key_code", ctypes.c_int32, ctypes.c_char_p, ctypes.POINTER(ctypes.c_int32))
_declare(_kit, "halmoret_find_pressed_switch", ctypes.c_int32, ctypes.c_int32, ctypes.c_char_p,
         ctypes.POINTER(_FoundC))


def _call(number):
    finish(last_error(number))


def key_code(name):
    """The EV_KEY code of "KEY_SPACE", "BTN_LEFT" or "28"; an int is taken as it is."""
    if isinstance(name, bool) or not isinstance(name, (int, str)):
        raise Error(INVALID_CALL, f"Invalid procedure call or argument: a key is a name or a number, not {name!r}")
    code = ctypes.c_int32()
    _call(_kit.halmoret_key_code(str(name).encode(), ctypes.byref(code)))
    return code.value


def _guarded(callback, convert):
    """`callback` as the C side calls it: what it raises is held and raised
    once the C call returns."""

    def call(_context, *raw):
        try:
            callback(*convert(raw))
        except BaseException as exception:
            exception.add_note("raised by a device switch's callback")
            hold(exception)

    return call


class DeviceSwitch(Closing):
    """A switch on the input device `device` (a path, "vvvv:pppp" or a
    device's name). on_switch(role, down, stamp_ms) hears each press and
    release (role a SwitchRole; stamp_ms the device's own time, 0 for none);
    on_report(line) each line for the user (missing, went away, back).
    `select` and `move` are key names or codes (None: those of a switch
    interface, a joystick and a mouse); `axes` Axis tuples. What a callback
    raises is raised by the read() or check() it ran under."""

    _free = staticmethod(_kit.halmoret_device_switch_close)

    def __init__(self, device, on_switch, *, select=None, move=None, axes=(), grab=False, retry_ms=1000,
                 on_report=None):
        if not callable(on_switch) or (on_report is not None and not callable(on_report)):
            raise Error(INVALID_CALL, "Invalid procedure call or argument: on_switch and on_report are callables")
        config = _ConfigC()
        config.size = ctypes.sizeof(config)
        _call(_kit.halmoret_device_switch_config_default(ctypes.byref(config)))
        config.device = str(device).encode()
        kept = []  # what the configuration points at, alive through the call
        for field, codes in (("select", select), ("move", move)):
            if codes is None:
                continue
            array = (ctypes.c_int32 * len(codes))(*(key_code(code) for code in codes))
            kept.append(array)
            setattr(config, f"{field}_codes", ctypes.cast(array, ctypes.POINTER(ctypes.c_int32)))
            setattr(config, f"{field}_count", len(codes))
        axes = [Axis(*axis) for axis in axes]
        axis_array = (_AxisC * len(axes))(*(_AxisC(int(a.code), int(SwitchRole(a.role)), int(a.threshold),
                                                   int(a.hysteresis), 1 if a.below else 0) for a in axes))
        config.axes = ctypes.cast(axis_array, ctypes.POINTER(_AxisC))
        config.axis_count = len(axes)
        config.grab = 1 if grab else 0
        config.retry_ms = int(retry_ms)
        # The C side calls these while the switch is open.
        self._thunks = (
            _SwitchCallback(_guarded(on_switch, lambda raw: (SwitchRole(raw[0]), bool(raw[1]), raw[2]))),
            _ReportCallback(_guarded(on_report or (lambda line: None),
                                     lambda raw: (raw[0].decode("utf-8", "replace"),))))
        config.on_switch, config.on_report = self._thunks
        handle = _handle()
        self._handle = None
        _call(_kit.halmoret_device_switch_open(ctypes.byref(config), ctypes.byref(handle)))
        self._handle = handle.value

    def _open(self):
        if self._handle is None:
            raise Error(FAILED, "the device switch is closed")
        return self._handle

    def fileno(self):
        """The descriptor to wait on for reading; -1 while the device is not open."""
        fd = ctypes.c_int32()
        _call(_kit.halmoret_device_switch_fd(self._open(), ctypes.byref(fd)))
        return fd.value

    def read(self):
        """Handles a bounded batch of the events waiting; True when more may be
        waiting (call again after the host's other work)."""
        more = ctypes.c_int32()
        _call(_kit.halmoret_device_switch_read(self._open(), ctypes.byref(more)))
        return bool(more.value)

    def check(self):
        """Opens the device if it is not open; notices one replaced at its path."""
        _call(_kit.halmoret_device_switch_check(self._open()))


def find_pressed_switch(wait_ms=5000, folder=None):
    """"Press your switch": the first key or button pressed, or axis moved by a
    quarter of its range, on any readable input device in `folder` (None:
    /dev/input) within wait_ms, as a FoundSwitch; None when nothing moved."""
    found = _FoundC()
    found.size = ctypes.sizeof(found)
    _call(_kit.halmoret_find_pressed_switch(int(wait_ms), None if folder is None else str(folder).encode(),
                                            ctypes.byref(found)))
    if found.type == 0:
        return None
    return FoundSwitch(found.path.decode("utf-8", "replace"), found.name.decode("utf-8", "replace"), found.vendor,
                       found.product, found.type, found.code, found.value)
