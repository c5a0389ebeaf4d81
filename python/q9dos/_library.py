"""Finding and loading libq9dos, and the C API's functions and records.

The library is looked for, in this order: the path given to load_library();
the environment variable Q9DOS_LIBRARY; a copy beside this package; when the
package runs from the source tree, the release and then the native build;
the installed library.
"""
import ctypes
import ctypes.util
import os
import sys
from pathlib import Path

LIBRARY_VARIABLE = "Q9DOS_LIBRARY"

if sys.platform == "win32":
    _FILE_NAMES = ("q9dos.dll", "libq9dos.dll")
elif sys.platform == "darwin":
    _FILE_NAMES = ("libq9dos.dylib", "libq9dos.1.dylib")
else:
    _FILE_NAMES = ("libq9dos.so", "libq9dos.so.1")

_SOURCE_BUILDS = ("release", "native")

_loaded = None
_loaded_path = None


class ColumnInfo(ctypes.Structure):
    _fields_ = [
        ("name", ctypes.c_char_p),
        ("sql_name", ctypes.c_char_p),
        ("type", ctypes.c_char_p),
        ("offset", ctypes.c_uint32),
        ("size", ctypes.c_uint32),
        ("kind", ctypes.c_int),
        ("places", ctypes.c_int32),
        ("overlay", ctypes.c_int32),
    ]


class OpenOptions(ctypes.Structure):
    _fields_ = [
        ("mode", ctypes.c_uint32),
        ("driver", ctypes.c_char_p),
        ("declaration_options", ctypes.c_char_p),
        ("create", ctypes.c_int32),
    ]


class ColumnBatch(ctypes.Structure):
    # Pointers are plain addresses, so NumPy arrays are filled in place.
    _fields_ = [
        ("column", ctypes.c_size_t),
        ("kind", ctypes.c_int),
        ("values", ctypes.c_void_p),
        ("bytes", ctypes.c_void_p),
        ("bytes_capacity", ctypes.c_size_t),
        ("bytes_used", ctypes.c_size_t),
        ("valid", ctypes.c_void_p),
    ]


_p = ctypes.POINTER
_layout = ctypes.c_void_p
_file = ctypes.c_void_p
_record = _p(ctypes.c_uint8)
_int = ctypes.c_int
_size = ctypes.c_size_t
_PROTOTYPES = {
    "q9dos_version": (ctypes.c_char_p, []),
    "q9dos_last_error": (ctypes.c_char_p, []),
    "q9dos_last_error_number": (_int, []),
    "q9dos_layout_parse": (_int, [ctypes.c_char_p, _size, _p(_layout)]),
    "q9dos_layout_load": (_int, [ctypes.c_char_p, _p(_layout)]),
    "q9dos_layout_free": (None, [_layout]),
    "q9dos_layout_set_encoding": (_int, [_layout, ctypes.c_char_p]),
    "q9dos_layout_record_size": (ctypes.c_uint32, [_layout]),
    "q9dos_layout_column_count": (_size, [_layout]),
    "q9dos_layout_column": (_int, [_layout, _size, _p(ColumnInfo)]),
    "q9dos_layout_find_column": (_int, [_layout, ctypes.c_char_p, _p(_size)]),
    "q9dos_clear_record": (_int, [_layout, _record]),
    "q9dos_get_text": (_int, [_layout, _record, _size, ctypes.c_char_p, _size, _p(_size)]),
    "q9dos_set_text": (_int, [_layout, _record, _size, ctypes.c_char_p]),
    "q9dos_get_int64": (_int, [_layout, _record, _size, _p(ctypes.c_int64)]),
    "q9dos_set_int64": (_int, [_layout, _record, _size, ctypes.c_int64]),
    "q9dos_get_double": (_int, [_layout, _record, _size, _p(ctypes.c_double)]),
    "q9dos_set_double": (_int, [_layout, _record, _size, ctypes.c_double]),
    "q9dos_get_decimal": (_int, [_layout, _record, _size, ctypes.c_char_p, _size,
                                 _p(ctypes.c_int32)]),
    "q9dos_set_decimal": (_int, [_layout, _record, _size, ctypes.c_char_p, ctypes.c_int32]),
    "q9dos_get_bytes": (_int, [_layout, _record, _size, ctypes.c_char_p, _size, _p(_size)]),
    "q9dos_open": (_int, [ctypes.c_char_p, _layout, _p(OpenOptions), _p(_file)]),
    "q9dos_close": (_int, [_file]),
    "q9dos_record": (_record, [_file]),
    "q9dos_position": (ctypes.c_uint64, [_file]),
    "q9dos_size": (_int, [_file, _p(ctypes.c_uint64), _p(ctypes.c_uint64)]),
    "q9dos_next": (_int, [_file]),
    "q9dos_previous": (_int, [_file]),
    "q9dos_rewind": (_int, [_file]),
    "q9dos_seek_end": (_int, [_file]),
    "q9dos_get": (_int, [_file, ctypes.c_uint64]),
    "q9dos_set_lock_wait": (_int, [_file, ctypes.c_int32]),
    "q9dos_put": (_int, [_file, ctypes.c_uint64]),
    "q9dos_put_columns": (_int, [_file, ctypes.c_uint64, _p(_size), _size]),
    # The expected record as bytes.
    "q9dos_put_if": (_int, [_file, ctypes.c_uint64, ctypes.c_char_p]),
    "q9dos_append": (_int, [_file, _p(ctypes.c_uint64)]),
    "q9dos_write_records": (_int, [_file, _p(ctypes.c_uint64), ctypes.c_char_p,
                                   ctypes.c_char_p, _size, _p(ctypes.c_uint64)]),
    "q9dos_read_batch": (_int, [_file, _p(ColumnBatch), _size, _size, _p(_size)]),
    "q9dos_begin_read": (_int, [_file]),
    "q9dos_end_read": (_int, [_file]),
}


def _declare(library):
    for name, (restype, argtypes) in _PROTOTYPES.items():
        function = getattr(library, name)
        function.restype = restype
        function.argtypes = argtypes


def _beside_package():
    here = Path(__file__).resolve().parent
    return [here / name for name in _FILE_NAMES]


def _in_source_tree():
    """The build trees' libraries when this package sits in python/ of the
    source tree (which has include/q9dos/q9dos.h)."""
    root = Path(__file__).resolve().parent.parent.parent
    if not (root / "include" / "q9dos" / "q9dos.h").is_file():
        return []
    return [root / "build" / build / "bin" / name
            for build in _SOURCE_BUILDS for name in _FILE_NAMES]


def _candidates(path):
    if path is not None:
        return [Path(path)], True
    if os.environ.get(LIBRARY_VARIABLE):
        return [Path(os.environ[LIBRARY_VARIABLE])], True
    found = [c for c in _beside_package() + _in_source_tree() if c.is_file()]
    if found:
        return found[:1], True
    installed = ctypes.util.find_library("q9dos") or _FILE_NAMES[-1]
    return [installed], False


def load_library(path=None):
    """Loads the C library (once per process) and returns it.

    `path` names the library file; without it the search order of this
    module's docstring applies. Loading a second, different library fails:
    handles of one library cannot be used with another.
    """
    global _loaded, _loaded_path
    candidates, is_path = _candidates(path)
    wanted = str(candidates[0])
    if _loaded is not None:
        if path is None or os.path.realpath(wanted) == _loaded_path:
            return _loaded
        raise RuntimeError(f"the q9dos library {_loaded_path} is loaded already; "
                           f"{wanted} cannot be loaded beside it")
    if is_path and not os.path.isfile(wanted):
        raise OSError(f"the q9dos library {wanted} does not exist"
                      + (f" (from {LIBRARY_VARIABLE})" if path is None else ""))
    try:
        library = ctypes.CDLL(wanted)
    except OSError as failure:
        raise OSError(f"cannot load the q9dos library {wanted}: {failure}; "
                      f"set {LIBRARY_VARIABLE} to the path of libq9dos") from None
    _declare(library)
    _loaded = library
    _loaded_path = os.path.realpath(wanted) if is_path else wanted
    return library


def library():
    """The loaded library, loading it on first use."""
    return _loaded if _loaded is not None else load_library()
