"""Layouts: what the bytes of a record mean, column by column."""
import ctypes
import enum
import os
from typing import NamedTuple

from ._library import ColumnInfo, library
from .errors import check


class Kind(enum.IntEnum):
    """How a column's value is taken: the C API's q9dos_kind."""
    INTEGER = 1  # byte, short, ushort, long, ulong, date, time: int
    REAL = 2     # 4- and 8-byte reals: float
    DECIMAL = 3  # packed and unpacked decimals: decimal.Decimal
    TEXT = 4     # string, zstring, lstring: str
    BYTES = 5    # anything else: bytes


class Column(NamedTuple):
    index: int
    name: str        # the layout's name: "NAME.FIRST", "MONTHLY[2]"
    sql_name: str    # the same as an SQL identifier: "NAME_FIRST"
    type: str        # as a person reads it: "PACKED DECIMAL(11,2)"
    offset: int      # of the column's bytes within the record
    size: int        # bytes
    kind: Kind
    places: int      # digits after the point of a decimal, else 0
    overlay: bool    # its bytes belong to an earlier field


class Layout:
    """A parsed layout. Files opened with it keep it alive."""

    def __init__(self, handle, encoding=None):
        # Kept for __del__, which may run while the module is torn down.
        self._free = library().q9dos_layout_free
        self._handle = handle
        self._encoding = None
        self.record_size = library().q9dos_layout_record_size(handle)
        self.columns = tuple(self._read_columns())
        self._by_name = {}
        for column in self.columns:
            self._by_name.setdefault(column.name, column)
            self._by_name.setdefault(column.sql_name, column)
        if encoding is not None:
            self.encoding = encoding

    @classmethod
    def load(cls, path, encoding=None):
        """The layout in the file `path`; `encoding` as for .encoding."""
        handle = ctypes.c_void_p()
        check(library().q9dos_layout_load(os.fsencode(path), ctypes.byref(handle)))
        return cls(handle, encoding)

    @classmethod
    def parse(cls, text, encoding=None):
        """The layout in `text` (str or UTF-8 bytes)."""
        data = text.encode("utf-8") if isinstance(text, str) else bytes(text)
        handle = ctypes.c_void_p()
        check(library().q9dos_layout_parse(data, len(data), ctypes.byref(handle)))
        return cls(handle, encoding)

    @property
    def encoding(self):
        """The code page of the records' text bytes ("850", "1252",
        "latin-1", "utf-8", ...), or None: printable ASCII is text and any
        other byte is shown as "hex:..."."""
        return self._encoding

    @encoding.setter
    def encoding(self, name):
        check(library().q9dos_layout_set_encoding(
            self._handle, None if name is None else str(name).encode("utf-8")))
        self._encoding = name

    def column(self, name):
        """The column of a layout or SQL name, exactly or else ignoring
        case; an unknown name raises q9dos.Error."""
        found = self._by_name.get(name)
        if found is not None:
            return found
        index = ctypes.c_size_t()
        check(library().q9dos_layout_find_column(
            self._handle, str(name).encode("utf-8"), ctypes.byref(index)))
        return self.columns[index.value]

    def data_columns(self):
        """The columns that are not overlays: each byte of the record once,
        as q9dos export writes them."""
        return [column for column in self.columns if not column.overlay]

    def select(self, names=None):
        """The columns named in `names` (a column, or a list of names), or
        the data columns when None."""
        if names is None:
            return self.data_columns()
        if isinstance(names, str):
            names = [names]
        return [self.column(name) for name in names]

    def _read_columns(self):
        lib = library()
        info = ColumnInfo()
        for index in range(lib.q9dos_layout_column_count(self._handle)):
            check(lib.q9dos_layout_column(self._handle, index, ctypes.byref(info)))
            yield Column(index, info.name.decode("utf-8"), info.sql_name.decode("utf-8"),
                         info.type.decode("utf-8"), info.offset, info.size,
                         Kind(info.kind), info.places, bool(info.overlay))

    def __del__(self):
        handle, self._handle = getattr(self, "_handle", None), None
        if handle:
            self._free(handle)

    def __repr__(self):
        return f"<q9dos.Layout {len(self.columns)} columns, {self.record_size} bytes>"
