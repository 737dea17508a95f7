"""The three C libraries the module drives, loaded once at import, and the
layout of what crosses to them."""

import ctypes
import os

from . import _config

# Folders searched first, before the one next to this package: for a build
# tree, whose libraries are not installed.
LIBDIR_VARIABLE = "HALMORET_LIBDIR"


class _Value(ctypes.Union):
    _fields_ = [
        ("i2", ctypes.c_int16),
        ("i4", ctypes.c_int32),
        ("boolean", ctypes.c_int16),
        ("string", ctypes.c_char_p),
        ("object", ctypes.c_void_p),
    ]


class Variant(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("value", _Value)]


class Arg(ctypes.Structure):
    _fields_ = [("value", Variant), ("by_ref", ctypes.c_int)]


VKInitCallback = ctypes.CFUNCTYPE(ctypes.c_int32, ctypes.c_void_p, ctypes.c_int16, ctypes.c_char_p, ctypes.c_char_p)
IdentityCallback = ctypes.CFUNCTYPE(ctypes.c_int32, ctypes.c_void_p, ctypes.c_char_p)
CommunicateCallback = ctypes.CFUNCTYPE(ctypes.c_int32, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p)


class HostCallbacks(ctypes.Structure):
    _fields_ = [
        ("size", ctypes.c_size_t),  # set to the structure's size before it is passed
        ("context", ctypes.c_void_p),
        ("vk_init", VKInitCallback),
        ("vk_pressed", IdentityCallback),
        ("vk_go_next", IdentityCallback),
        ("vk_remove_me", IdentityCallback),
        ("communicate", CommunicateCallback),
    ]


def search_folders():
    """The folders to look for the libraries in, before the loader's own path."""
    folders = []
    for entry in os.environ.get(LIBDIR_VARIABLE, "").split(os.pathsep):
        if not entry:
            continue  # an empty entry would otherwise mean the current folder
        if not os.path.isabs(entry):
            raise ImportError(f"halmoret: {LIBDIR_VARIABLE} holds a relative folder, {entry!r}: give absolute ones")
        folders.append(entry)
    here = os.path.dirname(os.path.abspath(__file__))
    folders.append(os.path.normpath(os.path.join(here, _config.LIBDIR_FROM_PACKAGE)))
    return folders


def _load(soname, folders):
    for folder in folders:
        path = os.path.join(folder, soname)
        if os.path.exists(path):
            try:
                return ctypes.CDLL(path)
            except OSError as error:
                raise ImportError(f"halmoret: cannot load {path}: {error}") from None
    try:
        return ctypes.CDLL(soname)
    except OSError as error:
        raise ImportError(f"halmoret: {soname} is in none of {', '.join(folders)}, "
                          f"nor on the loader's path ({error})") from None


def declare(library, name, result, *arguments):
    function = getattr(library, name)
    function.restype = result
    function.argtypes = arguments


class _DlInfo(ctypes.Structure):
    _fields_ = [("dli_fname", ctypes.c_char_p), ("dli_fbase", ctypes.c_void_p),
                ("dli_sname", ctypes.c_char_p), ("dli_saddr", ctypes.c_void_p)]


def loaded_path(function):
    """The file the dynamic loader took `function` from, resolved."""
    info = _DlInfo()
    dladdr = ctypes.CDLL(None).dladdr
    dladdr.argtypes = [ctypes.c_void_p, ctypes.POINTER(_DlInfo)]
    if not dladdr(ctypes.cast(function, ctypes.c_void_p), ctypes.byref(info)) or not info.dli_fname:
        raise ImportError("halmoret: cannot tell which file the C library was loaded from")
    return os.path.realpath(os.fsdecode(info.dli_fname))


def check_version(module_version, c_version, where):
    """The module works with a C library of its own major version, from its
    own minor version on."""
    module_major, module_minor = (int(part) for part in module_version.split(".")[:2])
    c_major, c_minor = (int(part) for part in c_version.split(".")[:2])
    if c_major != module_major or c_minor < module_minor:
        raise ImportError(f"halmoret: this module is version {module_version} and needs the C library "
                          f"{module_major}.x from {module_version} on, but {where} is version {c_version}")


def c_library_version():
    """The version of the C library loaded, "major.minor", as it says itself
    (halmoret_version(): major * 1000 + minor)."""
    number = automation.halmoret_version()
    return f"{number // 1000}.{number % 1000}"


folders = search_folders()
automation = _load("libhalmoret_automation.so.2", folders)
forms = _load("libhalmoret_forms.so.2", folders)
hostkit = _load("libhalmoret_hostkit.so.2", folders)
declare(automation, "halmoret_version", ctypes.c_int32)
check_version(_config.VERSION, c_library_version(), loaded_path(automation.halmoret_release))

_object = ctypes.c_void_p
declare(automation, "halmoret_create_object", ctypes.c_int32, ctypes.c_char_p, ctypes.POINTER(_object))
declare(automation, "halmoret_invoke", ctypes.c_int32, _object, ctypes.c_char_p, ctypes.c_char_p,
         ctypes.POINTER(Arg), ctypes.c_size_t, ctypes.POINTER(Variant))
declare(automation, "halmoret_add_ref", _object, _object)
declare(automation, "halmoret_release", None, _object)
declare(automation, "halmoret_variant_string", Variant, ctypes.c_char_p)
declare(automation, "halmoret_variant_clear", None, ctypes.POINTER(Variant))
declare(automation, "halmoret_error_number", ctypes.c_int32)
declare(automation, "halmoret_error_text", ctypes.c_char_p)
declare(automation, "halmoret_error_description", ctypes.c_char_p, ctypes.c_int32)
declare(hostkit, "halmoret_host_kit_open", ctypes.c_int32, ctypes.POINTER(HostCallbacks), ctypes.POINTER(_object))
declare(hostkit, "halmoret_host_kit_close", None, _object)
declare(hostkit, "halmoret_press_highlighted_key", ctypes.c_int32, _object)
declare(hostkit, "halmoret_highlighted_key_caption", ctypes.c_int32, _object, ctypes.c_char_p, ctypes.c_size_t,
         ctypes.POINTER(ctypes.c_size_t))
declare(hostkit, "halmoret_scan_log_summarize", ctypes.c_int32, ctypes.c_char_p, ctypes.POINTER(Variant))
declare(forms, "halmoret_application_open", ctypes.c_int32, ctypes.POINTER(ctypes.c_int),
         ctypes.POINTER(ctypes.c_char_p))
declare(forms, "halmoret_application_close", None)
declare(forms, "halmoret_run_event_loop", ctypes.c_int32, ctypes.c_int)
PostedFunction = ctypes.CFUNCTYPE(None, ctypes.c_void_p)
declare(forms, "halmoret_application_post", ctypes.c_int32, PostedFunction, ctypes.c_void_p)
