"""The application the keyboards' windows live in, and its event loop."""

import ctypes
import sys
import threading

from . import _library, _object
from ._error import INVALID_CALL, OVERFLOW, TYPE_MISMATCH, WRONG_THREAD, error, finish, last_error

_forms = _library.forms


class Application:
    """The one application of the process, open until closed (at the latest
    at exit). Keyboards are created while it is open; their timers tick and
    their windows take input while run() or run_event_loop() runs. `argv`
    (by default the program's name alone) goes to the window system;
    QT_QPA_PLATFORM=offscreen needs no display."""

    _open = None

    def __init__(self, argv=None):
        if Application._open is not None:
            raise error(INVALID_CALL, "an application is open already")
        argv = list(sys.argv[:1] or [""]) if argv is None else list(argv)
        if not argv:
            raise error(INVALID_CALL, "argv needs the program's name")
        encoded = [_object.encode(argument, "an argument of argv") for argument in argv]
        # Both must outlive the application.
        self._argc = ctypes.c_int(len(encoded))
        self._argv = (ctypes.c_char_p * (len(encoded) + 1))(*encoded, None)
        number = _forms.halmoret_application_open(ctypes.byref(self._argc), self._argv)
        finish(last_error(number))
        self._thread = threading.get_ident()  # the application's, now the C library has taken it
        Application._open = self
        _object.release_dropped()

    def run(self, milliseconds=0):
        """As run_event_loop."""
        run_event_loop(milliseconds)

    def close(self):
        """Releases every object still alive, whose windows cannot outlive the
        application, and closes it; closing twice does nothing. On another
        thread than the application's it fails with error 1000 and does
        nothing."""
        if Application._open is not self:
            return
        if threading.get_ident() != self._thread:
            raise error(WRONG_THREAD)
        _object.release_all()
        _forms.halmoret_run_event_loop(0)
        _forms.halmoret_application_close()
        Application._open = None
        finish(None)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()


def run_event_loop(milliseconds=0):
    """Delivers input, timer ticks and painting for `milliseconds`; 0
    delivers what is pending. Raises what a host callback raised meanwhile."""
    if isinstance(milliseconds, bool) or not isinstance(milliseconds, int):
        raise error(TYPE_MISMATCH, f"milliseconds is a {type(milliseconds).__name__}, not an int")
    if milliseconds < 0:
        raise error(INVALID_CALL, f"milliseconds is negative ({milliseconds})")
    if milliseconds >= 1 << 31:
        raise error(OVERFLOW, f"{milliseconds} milliseconds do not fit a 32-bit integer")
    if Application._open is None:
        raise error(INVALID_CALL, "run_event_loop needs an open Application")
    number = _forms.halmoret_run_event_loop(milliseconds)
    failure = last_error(number)
    if failure is None:
        _object.release_dropped()
    finish(failure)


def close():
    """Closes the application if open."""
    if Application._open is not None:
        Application._open.close()
