"""The host kit's settings: one table of every setting (name, option,
settings-file key, type, range, default, unit, help), the values of a
session, and the user's settings file.

    settings = halmoret.Settings()
    for line in settings.load():           # the user's file; each line says what was bad
        print(line, file=sys.stderr)
    settings["interval"] = 1500            # halmoret.Error 5 for a value it does not take
    settings.save("interval")              # halmoret.Error 75 when the file is kept as it is
"""

import ctypes
from dataclasses import dataclass

from . import _library
from ._error import INVALID_CALL, TYPE_MISMATCH, Error, finish, last_error
from ._object import value_of

_TYPES = ("whole", "flag", "word", "text")


class _SettingInfo(ctypes.Structure):
    _fields_ = [
        ("size", ctypes.c_uint32),  # set to the structure's size before it is passed
        ("type", ctypes.c_int32),
        ("name", ctypes.c_char_p),
        ("option", ctypes.c_char_p),
        ("file_key", ctypes.c_char_p),
        ("value_name", ctypes.c_char_p),
        ("low", ctypes.c_int64),
        ("high", ctypes.c_int64),
        ("fallback", ctypes.c_char_p),
        ("unit", ctypes.c_char_p),
        ("choices", ctypes.c_char_p),
        ("help", ctypes.c_char_p),
    ]


_handle = ctypes.c_void_p
_kit = _library.hostkit
_library.declare(_kit, "halmoret_setting_count", ctypes.c_int32)
_library.declare(_kit, "halmoret_setting_describe", ctypes.c_int32, ctypes.c_int32, ctypes.POINTER(_SettingInfo))
_library.declare(_kit, "halmoret_settings_open", ctypes.c_int32, ctypes.POINTER(_handle))
_library.declare(_kit, "halmoret_settings_close", None, _handle)
_library.declare(_kit, "halmoret_settings_set", ctypes.c_int32, _handle, ctypes.c_char_p, ctypes.c_char_p)
_library.declare(_kit, "halmoret_settings_get", ctypes.c_int32, _handle, ctypes.c_char_p,
                  ctypes.POINTER(_library.Variant))
_library.declare(_kit, "halmoret_settings_path", ctypes.c_int32, ctypes.POINTER(_library.Variant))
_library.declare(_kit, "halmoret_settings_load", ctypes.c_int32, _handle, ctypes.c_char_p,
                  ctypes.POINTER(ctypes.c_int32))
_library.declare(_kit, "halmoret_settings_problem", ctypes.c_char_p, _handle, ctypes.c_int32)
_library.declare(_kit, "halmoret_settings_save", ctypes.c_int32, _handle, ctypes.c_char_p, ctypes.c_char_p)


@dataclass(frozen=True)
class Setting:
    """One row of the settings table. `type` is "whole" (an int from `low`
    to `high`), "flag" (a bool), "word" (one of `choices`) or "text" (a str
    but ""); `default` is as the command line writes it; `file_key` is ""
    for a setting the settings file does not hold."""

    name: str
    option: str
    file_key: str
    value_name: str
    type: str
    low: int
    high: int
    default: str
    unit: str
    choices: tuple
    help: str


def _a(noun):
    return ("an " if noun[0] in "aeiou" else "a ") + noun


def _text(raw):
    return (raw or b"").decode("utf-8", "replace")


def _encode(text, what):
    if not isinstance(text, str):
        raise Error(TYPE_MISMATCH, f"Type mismatch: {what} is a {type(text).__name__}, not a str")
    return text.encode("utf-8")


def settings_table():
    """Every row of the settings table, in the order of the help text."""
    rows = []
    for index in range(_kit.halmoret_setting_count()):
        info = _SettingInfo()
        info.size = ctypes.sizeof(info)
        finish(last_error(_kit.halmoret_setting_describe(index, ctypes.byref(info))))
        choices = _text(info.choices)
        rows.append(Setting(_text(info.name), _text(info.option), _text(info.file_key), _text(info.value_name),
                            _TYPES[info.type], info.low, info.high, _text(info.fallback), _text(info.unit),
                            tuple(choices.split(",")) if choices else (), _text(info.help)))
    return tuple(rows)


def _string_result(call):
    variant = _library.Variant()
    error = last_error(call(ctypes.byref(variant)))
    try:
        finish(error)
        return value_of(variant)
    finally:
        _library.automation.halmoret_variant_clear(ctypes.byref(variant))


def settings_path():
    """The user's settings file: $XDG_CONFIG_HOME/halmoret/host.json, or
    ~/.config/halmoret/host.json when XDG_CONFIG_HOME is unset or relative."""
    return _string_result(_kit.halmoret_settings_path)


class Settings:
    """Every setting's value, the table's defaults to begin with, read and
    set by name (or option) as settings["interval"]: an int, a bool or a
    str by the setting's type. A value it does not take, or of another
    type, raises halmoret.Error (5, 13) and changes nothing. On the
    application's thread only, as the rest of the module."""

    def __init__(self):
        self._rows = {row.name: row for row in settings_table()}
        handle = _handle()
        finish(last_error(_kit.halmoret_settings_open(ctypes.byref(handle))))
        self._handle = handle

    def _live(self):
        if not self._handle:
            raise Error(INVALID_CALL, "Invalid procedure call or argument: the settings are closed")
        return self._handle

    def _row(self, name):
        row = self._rows.get(name.removeprefix("--")) if isinstance(name, str) else None
        if row is None:
            raise KeyError(name)
        return row

    def __getitem__(self, name):
        row = self._row(name)
        handle = self._live()
        text = _string_result(lambda out: _kit.halmoret_settings_get(handle, row.name.encode(), out))
        if row.type == "whole":
            return int(text)
        if row.type == "flag":
            return text == "on"
        return text

    def __setitem__(self, name, value):
        row = self._row(name)
        kinds = {"whole": int, "flag": bool}
        wanted = kinds.get(row.type, str)
        # A bool is an int to Python, but no number of a setting.
        if not isinstance(value, wanted) or (wanted is int and isinstance(value, bool)):
            raise Error(TYPE_MISMATCH, f"Type mismatch: {row.name} takes {_a(wanted.__name__)}, "
                                       f"not {_a(type(value).__name__)}")
        text = ("on" if value else "off") if wanted is bool else str(value)
        finish(last_error(_kit.halmoret_settings_set(self._live(), row.name.encode(), text.encode("utf-8"))))

    def __iter__(self):
        return iter(self._rows)

    def load(self, path=None):
        """Applies the settings file at `path` (the user's by default) and
        returns the lines saying what was bad in it. A missing file, or one
        that cannot be used, leaves the settings as they were."""
        count = ctypes.c_int32()
        raw = None if path is None else _encode(str(path), "the path")
        handle = self._live()
        finish(last_error(_kit.halmoret_settings_load(handle, raw, ctypes.byref(count))))
        return [_text(_kit.halmoret_settings_problem(handle, i)) for i in range(count.value)]

    def save(self, *names, path=None):
        """Writes the settings named into the file at `path` (the user's by
        default), keeping every other key in it. Raises halmoret.Error 75,
        saying why, when the file cannot be written or could not be read (it
        is then kept as it is)."""
        raw = None if path is None else _encode(str(path), "the path")
        for name in names:
            row = self._row(name)
            finish(last_error(_kit.halmoret_settings_save(self._live(), raw, row.name.encode())))

    def close(self):
        """Frees the settings; they can no longer be read or set."""
        if self._handle:
            _kit.halmoret_settings_close(self._handle)
            self._handle = None

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def __del__(self):
        if getattr(self, "_handle", None):
            self.close()
