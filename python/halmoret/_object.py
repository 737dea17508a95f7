"""Automation objects, created by ProgID and invoked by name with Python
values."""

import collections
import ctypes
import enum
import functools
import weakref

from . import _library
from ._error import (INVALID_CALL, OBJECT_NOT_SET, OUT_OF_MEMORY, OVERFLOW, TYPE_MISMATCH, WRONG_THREAD, error, finish,
                     hold, last_error)

_c = _library.automation


class VarType(enum.IntEnum):
    """The types of the C interface's values (halmoret_vartype)."""
    EMPTY = 0
    I2 = 1
    I4 = 2
    BOOL = 3
    STRING = 4
    OBJECT = 5


_BITS = {VarType.I2: 16, VarType.I4: 32}
_DEFAULTS = {VarType.EMPTY: None, VarType.I2: 0, VarType.I4: 0, VarType.BOOL: False, VarType.STRING: "",
             VarType.OBJECT: None}

# Every object not yet released, so that closing the application can
# release them before the windows they hold go.
_alive = weakref.WeakSet()
# The callback objects of each open host kit: an object created meanwhile
# may be one of the kit's components and call them until it is released.
kits_callbacks = []


class Ref:
    """An argument passed by reference: after the call, `value` holds what
    the callee left in it. `type` is the type the parameter declares (a
    by-reference argument must have it exactly); by default that of the value,
    I4 for an int."""

    def __init__(self, value=None, type=None):
        self.type = type_of(value) if type is None else VarType(type)
        self.value = _DEFAULTS[self.type] if value is None else value

    def __repr__(self):
        return f"Ref({self.value!r}, {self.type.name})"


def type_of(value, what="the value"):
    if value is None:
        return VarType.EMPTY
    if isinstance(value, bool):
        return VarType.BOOL
    if isinstance(value, int):
        return VarType.I4
    if isinstance(value, str):
        return VarType.STRING
    if isinstance(value, Object):
        return VarType.OBJECT
    raise error(TYPE_MISMATCH, f"{what} is a {type(value).__name__}, no automation value")


def encode(text, what):
    """`text` as the NUL-terminated UTF-8 the C interface takes."""
    if not isinstance(text, str):
        raise error(TYPE_MISMATCH, f"{what} is a {type(text).__name__}, not a str")
    if "\0" in text:
        raise error(INVALID_CALL, f"{what} holds a NUL character")
    try:
        return text.encode("utf-8")
    except UnicodeEncodeError as problem:
        raise error(INVALID_CALL, f"{what} is not valid Unicode ({problem})") from None


def _fill(variant, value, vartype, keep, what):
    """Writes `value` as `vartype` into `variant`; a string points into
    bytes added to `keep`, which must outlive the call."""
    variant.type = vartype
    if vartype in _BITS:
        if isinstance(value, bool) or not isinstance(value, int):
            raise error(TYPE_MISMATCH, f"{what} is a {type(value).__name__}, not an int")
        bits = _BITS[vartype]
        if not -(1 << (bits - 1)) <= value < 1 << (bits - 1):
            raise error(OVERFLOW, f"{value} in {what} does not fit a {bits}-bit integer")
        setattr(variant.value, vartype.name.lower(), value)
    elif vartype == VarType.BOOL:
        if not isinstance(value, int):
            raise error(TYPE_MISMATCH, f"{what} is a {type(value).__name__}, not a bool")
        variant.value.boolean = -1 if value else 0
    elif vartype == VarType.STRING:
        keep.append(encode(value, what))
        variant.value.string = keep[-1]
    elif vartype == VarType.OBJECT:
        if value is not None and not isinstance(value, Object):
            raise error(TYPE_MISMATCH, f"{what} is a {type(value).__name__}, not an Object")
        variant.value.object = value._live_handle() if value is not None else None
    elif value is not None:
        raise error(TYPE_MISMATCH, f"{what} is empty but holds {value!r}")


def _fill_owned(variant, value, vartype, what):
    """As _fill, but with a string or object the runtime made, as a
    by-reference argument must be; halmoret_variant_clear frees it."""
    if vartype == VarType.STRING:
        made = _c.halmoret_variant_string(encode(value, what))
        if made.type != VarType.STRING:
            raise error(OUT_OF_MEMORY)
        ctypes.memmove(ctypes.addressof(variant), ctypes.addressof(made), ctypes.sizeof(made))
        return
    _fill(variant, value, vartype, None, what)
    if vartype == VarType.OBJECT and variant.value.object:
        borrowed, variant.value.object = variant.value.object, None  # never cleared as the variant's own
        variant.value.object = _add_ref(borrowed)


def _add_ref(handle):
    copy = _c.halmoret_add_ref(handle)
    if not copy:  # out of memory, or another thread than the application's
        raise last_error(_c.halmoret_error_number())
    return copy


def _released_here(handle):
    """Releases `handle` on the application's thread; False, and nothing
    released, on any other. The C call records 1000 when it refuses and leaves
    the last error as it was otherwise; and a thread refused once never is the
    application's, so an earlier 1000 says the same."""
    _c.halmoret_release(handle)
    return _c.halmoret_error_number() != WRONG_THREAD


# References whose last Python reference went on another thread than the
# application's, for it to release: the windows they hold live on it. A
# deque, whose append and popleft need no lock: a lock taken in __del__ could
# be one the same thread holds, should a collection start under it.
_dropped = collections.deque()


def _drop(handle):
    """Queues `handle` to the application's thread, and wakes its event loop
    for it if one runs; without an application, the next call of the module
    on that thread releases it."""
    _dropped.append(handle)
    _library.forms.halmoret_application_post(_release_dropped_posted, None)


def release_dropped():
    """Releases what other threads dropped, when on the application's thread."""
    kept = []
    while _dropped:
        try:
            handle = _dropped.popleft()
        except IndexError:  # taken meanwhile by the same call on another thread
            break
        if not _released_here(handle):
            kept.append(handle)
    _dropped.extend(kept)


@_library.PostedFunction
def _release_dropped_posted(_context):
    try:
        release_dropped()
    except BaseException as raised:  # a C caller below cannot take it
        hold(raised)


def value_of(variant):
    """The Python value of a variant, which keeps what it holds."""
    vartype = variant.type
    if vartype in (VarType.I2, VarType.I4):
        return getattr(variant.value, VarType(vartype).name.lower())
    if vartype == VarType.BOOL:
        return variant.value.boolean != 0
    if vartype == VarType.STRING:
        return (variant.value.string or b"").decode("utf-8", "replace")
    if vartype == VarType.OBJECT:
        return Object(_add_ref(variant.value.object)) if variant.value.object else None
    return None


class Object:
    """A reference to an automation object, released by release(), at the end
    of a with block, or when garbage-collected. Members are invoked by name,
    obj.invoke("SetColor", 0xFFFFFF, 0xFF, 0) or obj.SetColor(0xFFFFFF, 0xFF, 0),
    on the default interface or the first that has them, or with
    interface="clsLindquay" on the one named."""

    __slots__ = ("_handle", "_callbacks", "__weakref__")

    def __init__(self, handle):
        self._handle = handle
        self._callbacks = tuple(kits_callbacks)
        _alive.add(self)

    @property
    def released(self):
        return self._handle is None

    def _live_handle(self):
        if self._handle is None:
            raise error(OBJECT_NOT_SET, "the object is released")
        return self._handle

    def invoke(self, member, *args, interface=None):
        """Invokes `member` with `args` (int, bool, str, Object, None, or a Ref
        for a by-reference argument) and returns its value."""
        handle = self._live_handle()
        member_name = encode(member, "the member's name")
        interface_name = None if interface is None else encode(interface, "the interface's name")
        arguments = (_library.Arg * len(args))()
        keep = []
        refs = []
        result = _library.Variant()
        try:
            for index, arg in enumerate(args):
                what = f"argument {index + 1} of {member}"
                if isinstance(arg, Ref):
                    arguments[index].by_ref = 1
                    refs.append((index, arg))
                    _fill_owned(arguments[index].value, arg.value, arg.type, what)
                else:
                    _fill(arguments[index].value, arg, type_of(arg, what), keep, what)
            number = _c.halmoret_invoke(handle, interface_name, member_name, arguments if args else None,
                                        len(args), ctypes.byref(result))
            failure = last_error(number)
            for index, ref in refs:
                ref.value = value_of(arguments[index].value)
            value = value_of(result)
        finally:
            for index, _ in refs:
                _c.halmoret_variant_clear(ctypes.byref(arguments[index].value))
            _c.halmoret_variant_clear(ctypes.byref(result))
        finish(failure)
        return value

    def press(self):
        """For a keyboard: the user's press of the key it highlights (the one
        the last scan step focused), with that key's own effects, as a host
        delivers its scanner's selection. Error 91 when its window is closed,
        5 when the window is hidden or no key of it has the focus."""
        number = _library.hostkit.halmoret_press_highlighted_key(self._live_handle())
        finish(last_error(number))

    def highlighted_caption(self):
        """For a keyboard: the caption of the key it highlights, for a host
        that speaks each one. Errors as press()."""
        handle = self._live_handle()
        length = ctypes.c_size_t()
        buffer = ctypes.create_string_buffer(256)
        number = _library.hostkit.halmoret_highlighted_key_caption(handle, buffer, len(buffer), ctypes.byref(length))
        if number == INVALID_CALL and length.value >= len(buffer):  # too long for the first buffer
            buffer = ctypes.create_string_buffer(length.value + 1)
            number = _library.hostkit.halmoret_highlighted_key_caption(handle, buffer, len(buffer), None)
        finish(last_error(number))
        return buffer.value.decode("utf-8", "replace")

    def __getattr__(self, name):
        if name.startswith("_"):
            raise AttributeError(name)
        return functools.partial(self.invoke, name)

    def release(self):
        """Releases this reference; the last one ends the object. Calls on a
        released reference fail with error 91. On another thread than the
        application's it fails with error 1000 and keeps the reference."""
        handle, self._handle = self._handle, None
        if handle is not None:
            if not _released_here(handle):
                self._handle = handle
                raise last_error(WRONG_THREAD)
            _alive.discard(self)
        finish(None)

    def _release(self):
        """As release, but a reference dropped on another thread is released
        on the application's, soon."""
        handle, self._handle = self._handle, None
        _alive.discard(self)
        if handle is not None and not _released_here(handle):
            _drop(handle)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.release()

    def __del__(self):
        # What a host callback raised now stays held for the next call; on
        # another thread the reference goes to the application's.
        self._release()

    def __repr__(self):
        return "<halmoret.Object released>" if self._handle is None else f"<halmoret.Object {self._handle:#x}>"


def create_object(prog_id):
    """A new object of the class registered under `prog_id` (exact and
    case-sensitive); error 429 when there is none."""
    handle = ctypes.c_void_p()
    number = _c.halmoret_create_object(encode(prog_id, "the ProgID"), ctypes.byref(handle))
    failure = last_error(number)
    created = Object(handle.value) if failure is None else None
    if failure is None:
        release_dropped()
    finish(failure)
    return created


def release_all():
    """Releases every object not yet released, and what other threads dropped."""
    for alive in list(_alive):
        alive._release()
    release_dropped()
