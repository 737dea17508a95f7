"""The host kit with Python callables: the class-id utility, the keyboard
hub and the sentence component, registered while the kit is open."""

import ctypes

from . import _library, _object
from ._error import FAILED, INVALID_CALL, Error, finish, hold, last_error

# Every kit not yet closed: a kit stays open until closed, if only at exit.
_open = set()


def _text(raw):
    return raw.decode("utf-8", "replace")


def _guarded(name, callback, convert):
    """`callback` as the C interface calls it: 0 when it returns, the number
    of a halmoret.Error it raises, and 440 for anything else it raises, which
    is held and raised once the library returns, as is an Error raised from
    another exception (that of a call of the callback's own that failed)."""

    def call(_context, *raw):
        try:
            callback(*convert(raw))
            return 0
        except Error as refusal:
            if refusal.__cause__ is not None:  # a failed call of its own, not a plain refusal: keep the chain
                hold(refusal)
            return refusal.number or FAILED
        except BaseException as exception:
            exception.add_note(f"raised by the host kit's {name} callback")
            hold(exception)
            return FAILED

    return call


# What each callback receives: (field, C type, arguments from the C ones).
_CALLBACKS = {
    "VKInit": ("vk_init", _library.VKInitCallback, lambda raw: (raw[0], _text(raw[1]), _text(raw[2]))),
    "VKPressed": ("vk_pressed", _library.IdentityCallback, lambda raw: (_text(raw[0]),)),
    "VKGoNext": ("vk_go_next", _library.IdentityCallback, lambda raw: (_text(raw[0]),)),
    "VKRemoveMe": ("vk_remove_me", _library.IdentityCallback, lambda raw: (_text(raw[0]),)),
    "Communicate": ("communicate", _library.CommunicateCallback, lambda raw: (_text(raw[0]), _text(raw[1]))),
}


class HostKit:
    """Registers "Pindrel.clsClassID", "Wexmoor.clsWexmoor" and
    "Interface.Sentence" until closed, each hub and sentence method calling
    the callable given for it: VKInit(kind, version, class_id),
    VKPressed(class_id), VKGoNext(class_id), VKRemoveMe(class_id),
    Communicate(text, class_id). A callable missing accepts the call; one that
    raises halmoret.Error refuses it with the error's number; any other
    exception fails it with 440 and is raised again once the library returns:
    by the invoke under which it ran as the cause of that call's Error, or
    by run_event_loop itself; an exit or an interrupt is raised itself."""

    def __init__(self, **callables):
        unknown = set(callables) - set(_CALLBACKS)
        if unknown:
            raise TypeError(f"HostKit has no callback {', '.join(sorted(unknown))}")
        callbacks = _library.HostCallbacks()
        # The C side calls these; they live while the kit is open and while
        # any object created meanwhile lives.
        self._thunks = []
        for name, callback in callables.items():
            if callback is None:
                continue
            if not callable(callback):
                raise Error(INVALID_CALL, f"Invalid procedure call or argument: {name} is not callable")
            field, c_type, convert = _CALLBACKS[name]
            thunk = c_type(_guarded(name, callback, convert))
            setattr(callbacks, field, thunk)
            self._thunks.append(thunk)
        handle = ctypes.c_void_p()
        number = _library.hostkit.halmoret_host_kit_open(ctypes.byref(callbacks), ctypes.byref(handle))
        finish(last_error(number))
        self._handle = handle.value
        _object.kits_callbacks.append(self._thunks)
        _open.add(self)

    def close(self):
        """Unregisters the components; closing twice does nothing."""
        handle, self._handle = self._handle, None
        if handle is None:
            return
        _library.hostkit.halmoret_host_kit_close(handle)
        _object.kits_callbacks[:] = [kept for kept in _object.kits_callbacks if kept is not self._thunks]
        _open.discard(self)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()


def close_all():
    for kit in list(_open):
        kit.close()
