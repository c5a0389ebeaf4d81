"""Open DOS files: records as dicts, by position and in walks both ways."""
import ctypes
import operator
import os

from ._library import OpenOptions, library
from .errors import (BUSY, CHANGED, END, FILE_NOT_OPEN, INVALID_PARAMETER, Error, check,
                     failure, last_error)
from .fields import read_value, write_value
from .layout import Layout

# The driver's positions are 32-bit: 1 to LAST_POSITION.
LAST_POSITION = 2**32 - 1

# How often update() computes its change again when other programs keep
# changing the record under it, before it gives up with error 32.
UPDATE_ATTEMPTS = 100

_MISSING = object()


def _is_missing(value):
    """None, NaN or pandas' NA: a cell without a value."""
    if value is None:
        return True
    try:
        return bool(value != value)  # NaN, and pandas.NA raises
    except TypeError:
        return True

# Open modes by name, as q9dos's --read-only, --shared and --exclusive.
MODES = {
    "read-only": 0x40,  # read only, beside programs that read and write
    "shared": 0x42,     # read and write beside programs that do the same
    "exclusive": 0x12,  # read and write, no other program may open the file
}


def open(path, layout, mode="read-only", create=False, driver=None, options=None,
         columns=None, lock_wait=None, encoding=None):
    """Opens the DOS file `path` with `layout` (a Layout, or the path of a
    layout file) and returns a File, which is also a context manager.

    `mode` is "read-only" (the default), "shared", "exclusive" or the open
    mode as a number (0x40, 0x42, 0x12, ...). `create` creates a missing
    file. `driver` names the driver library (default: the one beside
    libq9dos, else the installed one), `options` the declaration's option
    text ("/FILEBUFFERS=16"). Records are dicts of `columns` (names; default
    every column that is not an overlay, as q9dos export writes them).
    `lock_wait` is how many seconds a write waits for the file's lock that
    another program holds before it raises q9dos.Error 32 (default 30; 0
    tries once). `encoding` names the code page of the text fields ("850",
    "1252", "latin-1", ...; as Layout.encoding), whose text is then str both
    ways; without it, text that is not printable ASCII reads as "hex:...".
    """
    if not isinstance(layout, Layout):
        layout = Layout.load(layout, encoding)
    elif encoding is not None and encoding != layout.encoding:
        raise failure(INVALID_PARAMETER,
                      f"encoding={encoding!r} differs from the Layout's encoding "
                      f"{layout.encoding!r}: set Layout.encoding, or pass the layout "
                      f"file's path")
    return File(path, layout, _mode_number(mode), create, driver, options, columns,
                lock_wait)


def _mode_number(mode):
    if isinstance(mode, int) and not isinstance(mode, bool):
        return mode
    if isinstance(mode, str) and mode in MODES:
        return MODES[mode]
    raise failure(INVALID_PARAMETER, f"unknown open mode {mode!r} (known: "
                                      f"{', '.join(MODES)} or a number such as 0x42)")


class File:
    """An open DOS file (from q9dos.open). Records are dicts of the chosen
    columns' names and values; positions are 1-based byte positions."""

    def __init__(self, path, layout, mode, create, driver, options, columns,
                 lock_wait=None):
        self.path = os.fspath(path)
        self.layout = layout
        self.columns = layout.select(columns)
        self._handle = None
        self._lib = library()
        settings = OpenOptions(mode, None if driver is None else os.fsencode(driver),
                               None if options is None else options.encode("utf-8"),
                               1 if create else 0)
        handle = ctypes.c_void_p()
        check(self._lib.q9dos_open(os.fsencode(self.path), layout._handle,
                                   ctypes.byref(settings), ctypes.byref(handle)))
        self._handle = handle
        self._record = self._lib.q9dos_record(handle)
        if lock_wait is not None:
            check(self._lib.q9dos_set_lock_wait(handle, lock_wait))

    # ---- lifetime ----------------------------------------------------------

    def close(self):
        """Closes the file; closing twice is harmless."""
        handle, self._handle = self._handle, None
        if handle:
            check(self._lib.q9dos_close(handle))

    @property
    def closed(self):
        return self._handle is None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        if getattr(self, "_handle", None):
            self._lib.q9dos_close(self._handle)

    def _open_handle(self, doing):
        if self._handle is None:
            raise failure(FILE_NOT_OPEN, f"cannot {doing} {self.path}: the file is closed")
        return self._handle

    # ---- size and place ----------------------------------------------------

    def _sizes(self):
        size, records = ctypes.c_uint64(), ctypes.c_uint64()
        check(self._lib.q9dos_size(self._open_handle("read the size of"),
                                   ctypes.byref(size), ctypes.byref(records)))
        return size.value, records.value

    @property
    def size(self):
        """The file's size in bytes."""
        return self._sizes()[0]

    @property
    def record_count(self):
        """The whole records in the file (a short last record is not one)."""
        return self._sizes()[1]

    def __len__(self):
        return self.record_count

    @property
    def position(self):
        """The 1-based byte position of the last record read or written (0
        before any)."""
        return self._lib.q9dos_position(self._open_handle("read the position in"))

    # ---- records -----------------------------------------------------------

    def _current(self):
        return {column.name: read_value(self.layout, self._record, column)
                for column in self.columns}

    def _holds(self, name):
        """The buffer's value of the column `name`; _MISSING when its bytes
        hold none."""
        try:
            return read_value(self.layout, self._record, self.layout.column(name))
        except Error:
            return _MISSING

    def _fill(self, values):
        """Sets `values` in the record buffer; returns their columns."""
        columns = []
        for name, value in values.items():
            column = self.layout.column(name)
            write_value(self.layout, self._record, column, value)
            columns.append(column)
        return columns

    def _position(self, position):
        """`position` as the C library takes it; anything outside the
        driver's positions raises q9dos.Error 87 here, before ctypes would
        cut it to 64 bits."""
        position = operator.index(position)
        if not 1 <= position <= LAST_POSITION:
            raise failure(INVALID_PARAMETER, f"{self.path}: position {position}: "
                                              f"positions run from 1 to {LAST_POSITION}")
        return position

    def get(self, position):
        """The record at 1-based byte `position`, or None when no whole
        record starts there. The walk goes on from it."""
        handle = self._open_handle("read")
        if check(self._lib.q9dos_get(handle, self._position(position))) == END:
            return None
        return self._current()

    def put(self, position, values):
        """Writes the columns in `values` (a dict of names and values) into
        the record at `position`, which must exist. Only those columns
        change: under the file's lock the record is read afresh and they
        are set in it, so what another program changed in the other columns
        stays. A value that a column cannot hold raises q9dos.Error and
        writes nothing."""
        handle = self._open_handle("write")
        position = self._position(position)
        indices = [column.index for column in self._fill(values)]
        check(self._lib.q9dos_put_columns(handle, position,
                                          (ctypes.c_size_t * len(indices))(*indices),
                                          len(indices)))

    def update(self, position, change):
        """Changes the record at `position` from what it holds, without
        losing another program's change made meanwhile:

            file.update(151, lambda record: {"ORDERS": record["ORDERS"] + 1})

        `change(record)` gets the record as get() gives it and returns a
        dict of the columns to set. The record is written only if it still
        holds what `change` saw, compared under the file's lock; when
        another program changed it in between, `change` is called again
        with the record as it is now. Returns the record as written. Raises
        q9dos.Error 32 when the record changed under UPDATE_ATTEMPTS calls
        in a row."""
        handle = self._open_handle("update")
        position = self._position(position)
        if check(self._lib.q9dos_get(handle, position)) == END:
            raise failure(INVALID_PARAMETER, f"cannot update position {position} of "
                                              f"{self.path}: no whole record starts there")
        for _ in range(UPDATE_ATTEMPTS):
            seen = ctypes.string_at(self._record, self.layout.record_size)
            record = self._current()
            values = change(dict(record)) or {}
            # Only values that differ from the record are encoded: a value
            # decoded and encoded again need not give back its bytes (a
            # packed sign nibble, say), and the rest of the record is
            # written as it was read.
            self._fill({name: value for name, value in values.items()
                        if record.get(name, _MISSING) != value})
            result = self._lib.q9dos_put_if(handle, position, seen)
            if result == 0:
                return self._current()
            if result != CHANGED:
                raise last_error(result)
        raise failure(BUSY, f"cannot update position {position} of {self.path}: the "
                            f"record changed under each of {UPDATE_ATTEMPTS} attempts")

    def append(self, values):
        """Appends a record of `values` (columns left out are blank or zero)
        and returns its position. A value that a column cannot hold raises
        q9dos.Error and appends nothing."""
        handle = self._open_handle("append to")
        check(self._lib.q9dos_clear_record(self.layout._handle, self._record))
        self._fill(values)
        position = ctypes.c_uint64()
        check(self._lib.q9dos_append(handle, ctypes.byref(position)))
        return position.value

    def write_records(self, rows):
        """Writes many records all or nothing: `rows` are pairs of a
        position and a dict of values, the position None (or 0) to append a
        record. Into a record that exists only the values given are set,
        and only where they differ from what it holds; a value that is None
        or NaN leaves its column as it is (blank or zero in a new record).
        The records reach the file through the same guarded path as an
        import: a process killed part-way leaves the file as before or as
        after once it is opened again. When another program changes one of
        the records between their reading and the write, they are read and
        filled again (up to UPDATE_ATTEMPTS times, then q9dos.Error 32).
        Returns the position of the first appended record, 0 when none."""
        handle = self._open_handle("write")
        size = self.layout.record_size
        rows = [(self._position(position) if position else 0, values)
                for position, values in rows]
        if not rows:
            return 0
        for _ in range(UPDATE_ATTEMPTS):
            positions = (ctypes.c_uint64 * len(rows))()
            records = bytearray(size * len(rows))
            expected = bytearray(size * len(rows))
            for i, (position, values) in enumerate(rows):
                given = {name: value for name, value in values.items()
                         if not _is_missing(value)}
                if position:
                    if check(self._lib.q9dos_get(handle, position)) == END:
                        raise failure(INVALID_PARAMETER,
                                      f"{self.path}: no whole record starts at position "
                                      f"{position}")
                    expected[i * size:(i + 1) * size] = ctypes.string_at(self._record, size)
                    given = {name: value for name, value in given.items()
                             if self._holds(name) != value}
                else:
                    check(self._lib.q9dos_clear_record(self.layout._handle, self._record))
                self._fill(given)
                records[i * size:(i + 1) * size] = ctypes.string_at(self._record, size)
                positions[i] = position
            first = ctypes.c_uint64()
            result = self._lib.q9dos_write_records(handle, positions, bytes(records),
                                                   bytes(expected), len(rows),
                                                   ctypes.byref(first))
            if result == 0:
                return first.value
            if result != CHANGED:
                raise last_error(result)
        raise failure(BUSY, f"cannot write {len(rows)} records into {self.path}: records "
                            f"changed under each of {UPDATE_ATTEMPTS} attempts")

    # ---- walks -------------------------------------------------------------

    def next(self):
        """The next record of the walk, or None past the last."""
        if check(self._lib.q9dos_next(self._open_handle("read"))) == END:
            return None
        return self._current()

    def previous(self):
        """The previous record of the walk, or None before the first."""
        if check(self._lib.q9dos_previous(self._open_handle("read"))) == END:
            return None
        return self._current()

    def rewind(self):
        """Makes next() start at the first record."""
        check(self._lib.q9dos_rewind(self._open_handle("rewind")))

    def seek_end(self):
        """Makes previous() start at the last record."""
        check(self._lib.q9dos_seek_end(self._open_handle("seek the end of")))

    def items(self, reverse=False):
        """(position, record) of every record, from the first (or, with
        `reverse`, from the last). Reads and writes in between do not
        disturb the walk."""
        start, step = ((self._lib.q9dos_seek_end, self._lib.q9dos_previous) if reverse
                       else (self._lib.q9dos_rewind, self._lib.q9dos_next))
        check(start(self._open_handle("read")))
        position = None
        while True:
            handle = self._open_handle("read")
            if position is not None and self._lib.q9dos_position(handle) != position:
                check(self._lib.q9dos_get(handle, position))
            if check(step(handle)) == END:
                return
            position = self._lib.q9dos_position(handle)
            yield position, self._current()

    def __iter__(self):
        return (record for _, record in self.items())

    def __reversed__(self):
        return (record for _, record in self.items(reverse=True))

    # ---- columns as arrays -------------------------------------------------

    def to_numpy(self, columns=None, decimals="float", batch=65536, bad_values="error",
                 positions=False, progress=None):
        """Every record from the first, as a dict of NumPy arrays, one per
        column (see q9dos.read_numpy)."""
        from .batch import read_arrays
        return read_arrays(self, self.layout.select(columns) if columns is not None
                           else self.columns, decimals, batch, bad_values, positions,
                           progress)

    def to_dataframe(self, columns=None, decimals="float", batch=65536, bad_values="error",
                     positions=False, progress=None):
        """Every record from the first as a pandas DataFrame (see
        q9dos.read_dataframe)."""
        from .batch import frame
        return frame(self.to_numpy(columns, decimals, batch, bad_values, positions,
                                   progress))

    def __repr__(self):
        state = "closed" if self.closed else "open"
        return f"<q9dos.File {self.path!r} {state}>"
