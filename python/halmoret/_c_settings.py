"""What the kit's C objects with settings structures share on the Python side: a table
of settings, (keyword, C type, Python type), from which the size-first C
structure, its defaults and its checked filling all follow, so that a
setting the C library adds is one row of a table."""

import ctypes

from ._error import INVALID_CALL, OVERFLOW, Error, finish, last_error
from ._object import encode


def call(function, *arguments):
    """Calls a C function that returns an error number, raising its error."""
    finish(last_error(function(*arguments)))


def structure(table):
    """The C structure: its size, then the table's members in order."""
    return type("Settings", (ctypes.Structure,),
                {"_fields_": [("size", ctypes.c_uint32)] + [(name, c_type) for name, c_type, _ in table]})


def integer(name, value, c_type=ctypes.c_int64):
    """`value` checked to be an int that `c_type` holds: ctypes would cut
    one too large down to its low bits, a setting then other than given."""
    if isinstance(value, bool) or not isinstance(value, int):
        raise Error(INVALID_CALL, f"Invalid procedure call or argument: {name} is a {type(value).__name__}, "
                                  "not an int")
    bits = 8 * ctypes.sizeof(c_type)
    if not -(1 << (bits - 1)) <= value < (1 << (bits - 1)):
        raise Error(OVERFLOW, f"Overflow: {name} is {value}, beyond {bits} bits")
    return value


def _c_value(name, value, c_type, kind):
    if kind is str:
        return encode(value, name)
    if kind is bool:
        if not isinstance(value, bool):
            raise Error(INVALID_CALL, f"Invalid procedure call or argument: {name} is a {type(value).__name__}, "
                                      "not a bool")
        return int(value)
    return integer(name, value, c_type)


def defaults(table, settings_type, default_function):
    """Every setting with the C library's default, by keyword."""
    settings = settings_type(size=ctypes.sizeof(settings_type))
    call(default_function, ctypes.byref(settings))
    return {name: getattr(settings, name).decode("utf-8") if kind is str else kind(getattr(settings, name))
            for name, _, kind in table}


def filled(owner, table, settings_type, chosen):
    """The C structure holding `chosen` (every setting by keyword); TypeError
    names any keyword the table lacks. Strings point into `chosen`'s
    encodings, kept by the structure's `_kept` until it goes."""
    unknown = set(chosen) - {name for name, _, _ in table}
    if unknown:
        raise TypeError(f"{owner} has no setting {', '.join(sorted(unknown))}")
    settings = settings_type(size=ctypes.sizeof(settings_type))
    settings._kept = []
    for name, c_type, kind in table:
        value = _c_value(name, chosen[name], c_type, kind)
        if kind is str:
            settings._kept.append(value)
        setattr(settings, name, value)
    return settings
