"""Errors of the C interface as Python exceptions, and what host callbacks
raise while the library has the control."""

from . import _config, _library

# The error numbers the module itself gives, the C interface's own.
INVALID_CALL = _config.ERROR_NUMBERS["INVALID_ARGUMENT"]
OVERFLOW = _config.ERROR_NUMBERS["OVERFLOW"]
OUT_OF_MEMORY = _config.ERROR_NUMBERS["OUT_OF_MEMORY"]
TYPE_MISMATCH = _config.ERROR_NUMBERS["TYPE_MISMATCH"]
OBJECT_NOT_SET = _config.ERROR_NUMBERS["OBJECT_NOT_SET"]
FAILED = _config.ERROR_NUMBERS["FAILED"]
WRONG_THREAD = _config.ERROR_NUMBERS["WRONG_THREAD"]


class Error(Exception):
    """An automation error: its number (13 for a type mismatch, ...) and text."""

    __module__ = "halmoret"  # as tracebacks name it

    def __init__(self, number, text=""):
        super().__init__(number, text)
        self.number = number
        self.text = text

    def __str__(self):
        return f"error {self.number}: {self.text}" if self.text else f"error {self.number}"


def error(number, detail=None):
    """The module's own error `number`: the C interface's text for it, then
    what it concerns."""
    text = _library.automation.halmoret_error_description(number).decode("utf-8", "replace")
    return Error(number, f"{text}: {detail}" if detail else text)


# Exceptions host callbacks raised, held until the library returns the
# control: a C caller below them cannot take them.
_raised = []


def hold(exception):
    _raised.append(exception)


def take_raised():
    """What host callbacks raised since it was last taken: one exception, a
    group of several, or None."""
    if not _raised:
        return None
    raised = _raised[:] if len(_raised) > 1 else _raised[0]
    _raised.clear()
    return BaseExceptionGroup("host callbacks raised", raised) if isinstance(raised, list) else raised


def last_error(number):
    """The error the last call recorded, read at once, before another call
    replaces it; None for 0."""
    if number == 0:
        return None
    return Error(number, _library.automation.halmoret_error_text().decode("utf-8", "replace"))


def finish(error):
    """Ends a call into the library: raises its error, caused by what a host
    callback raised meanwhile, or else what the callback raised. An exit or an
    interrupt a callback raised is raised itself, whatever the call's error."""
    raised = take_raised()
    if error is not None and (raised is None or isinstance(raised, Exception)):
        raise error from raised
    if raised is not None:
        raise raised
