"""The carer's log read back: its summary, as `halmoret-host --summarize
FILE` prints it.

    print(halmoret.summarize_scan_log(os.path.expanduser("~/.local/share/halmoret/scan-log.jsonl")))
"""

import ctypes
import os

from . import _library
from ._error import finish, last_error


def summarize_scan_log(path):
    """The summary of the carer's log at `path` (str or os.PathLike): the
    selections a minute, the refused and repeated presses, the reaction time,
    and the interval and ignore-repeat it suggests, each with its rule.
    Raises halmoret.Error 75 for a file that cannot be read, 5 for one of
    which no line is a record of the log."""
    text = _library.Variant()
    error = last_error(_library.hostkit.halmoret_scan_log_summarize(os.fsencode(path), ctypes.byref(text)))
    finish(error)
    try:
        return text.value.string.decode("utf-8", "replace")
    finally:
        _library.automation.halmoret_variant_clear(ctypes.byref(text))
