"""A switch user's session (hostkit/session_c.h): one keyboard scanned by
the kit's scanner on the application's event loop, the user's switch (Space
or Enter, or the settings' "switch-device"), and the recall hold.

    settings = halmoret.Settings()
    settings.load()
    with halmoret.Application():
        session = halmoret.Session(settings, on_sentence=print)
        session.set_keyboard(halmoret.create_object("Halmoret.Scannable"))
        session.run()            # until session.quit(), or a callback raises
"""

import ctypes
import enum

from . import _library, _object
from ._error import FAILED, INVALID_CALL, Error, finish, hold, last_error
from ._settings import Settings


class SessionLine(enum.IntEnum):
    """The kinds of line a session has for the user."""
    STATUS = 0  # what the scanning did
    FAILURE = 1  # a call to the keyboard that failed
    DEVICE = 2  # the switch device: missing, gone, back
    SPEECH = 3  # speech that cannot work, a service that stopped answering, a full queue


_LineCallback = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_int32, ctypes.c_char_p)
_SentenceCallback = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_char_p)


class _ConfigC(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("settings", ctypes.c_void_p), ("on_line", _LineCallback),
                ("on_sentence", _SentenceCallback), ("context", ctypes.c_void_p)]


_kit = _library.hostkit
_handle = ctypes.c_void_p
_declare = _library.declare
_declare(_kit, "halmoret_session_open", ctypes.c_int32, ctypes.POINTER(_ConfigC), ctypes.POINTER(_handle))
_declare(_kit, "halmoret_session_close", None, _handle)
_declare(_kit, "halmoret_session_set_keyboard", ctypes.c_int32, _handle, ctypes.c_void_p)
_declare(_kit, "halmoret_session_run", ctypes.c_int32, _handle, ctypes.POINTER(ctypes.c_int32))
_declare(_kit, "halmoret_session_quit", ctypes.c_int32, _handle, ctypes.c_int32)


def _text(raw):
    return raw.decode("utf-8", "replace")


class Session:
    """A session with `settings` (a halmoret.Settings, read now; None: the
    table's defaults). on_line(kind, line) hears each line for the user
    (kind a SessionLine), on_sentence(text) each sentence the keyboard
    sends. What a callback raises ends run(), which raises it. Needs an
    open Application; on its thread only."""

    def __init__(self, settings=None, *, on_line=None, on_sentence=None):
        for name, callback in (("on_line", on_line), ("on_sentence", on_sentence)):
            if callback is not None and not callable(callback):
                raise Error(INVALID_CALL, f"Invalid procedure call or argument: {name} is not callable")
        if settings is not None and not isinstance(settings, Settings):
            raise Error(INVALID_CALL, f"Invalid procedure call or argument: settings is a {type(settings).__name__}")
        own = settings is None
        settings = Settings() if own else settings
        self._handle = None
        self._keyboard = None
        config = _ConfigC(size=ctypes.sizeof(_ConfigC), settings=settings._live())
        # The C side calls these while the session is open.
        self._thunks = (_LineCallback(self._guarded(on_line, lambda raw: (SessionLine(raw[0]), _text(raw[1])))),
                        _SentenceCallback(self._guarded(on_sentence, lambda raw: (_text(raw[0]),))))
        config.on_line, config.on_sentence = self._thunks
        handle = _handle()
        number = _kit.halmoret_session_open(ctypes.byref(config), ctypes.byref(handle))
        if own:
            settings.close()
        finish(last_error(number))
        self._handle = handle.value

    def _guarded(self, callback, convert):
        """`callback` as the C side calls it: what it raises is held, and the
        event loop is made to return, so that run() raises it."""

        def call(_context, *raw):
            if callback is None:
                return
            try:
                callback(*convert(raw))
            except BaseException as exception:
                exception.add_note("raised by a session's callback")
                hold(exception)
                if self._handle is not None:
                    _kit.halmoret_session_quit(self._handle, 1)

        return call

    def _open(self):
        if self._handle is None:
            raise Error(FAILED, "the session is closed")
        return self._handle

    def set_keyboard(self, keyboard):
        """Gives the session its keyboard (a halmoret.Object made by ProgID,
        "Halmoret.Scannable"), and starts scanning; once only."""
        if not isinstance(keyboard, _object.Object):
            raise Error(INVALID_CALL, f"Invalid procedure call or argument: keyboard is a {type(keyboard).__name__}")
        finish(last_error(_kit.halmoret_session_set_keyboard(self._open(), keyboard._live_handle())))
        self._keyboard = keyboard

    def run(self):
        """Runs the event loop until quit(); the code quit() gave."""
        code = ctypes.c_int32()
        number = _kit.halmoret_session_run(self._open(), ctypes.byref(code))
        failure = last_error(number)
        if failure is None:
            _object.release_dropped()
        finish(failure)
        return code.value

    def quit(self, code=0):
        """Makes run() return `code`."""
        finish(last_error(_kit.halmoret_session_quit(self._open(), int(code))))

    def close(self):
        """Ends the session; closing twice does nothing."""
        handle, self._handle = self._handle, None
        if handle is not None:
            _kit.halmoret_session_close(handle)
            finish(None)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def __del__(self):
        if getattr(self, "_handle", None) is not None:
            self.close()
