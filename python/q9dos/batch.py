"""Whole columns at a time: the batch read into NumPy arrays and pandas.

One q9dos_read_batch call decodes up to `batch` records into one array per
column, so the per-record cost stays in C. Integers and reals arrive as
int64 and float64 straight into the result arrays; decimals as int64
unscaled (the value times 10^places), then divided into float64, or made
exact decimal.Decimal objects; text as UTF-8 bytes with offsets, or as its
raw bytes, made into str objects by text_columns.

Fresh memory costs a page fault per page, so the result arrays are made
once for the records the file holds, and the per-batch buffers are made
once per read and used again by every batch.
"""
import ctypes
import decimal
import re
import warnings

import numpy

from ._library import ColumnBatch, library
from .errors import INVALID_DATA, INVALID_PARAMETER, check, failure
from .layout import Kind
from .text_columns import Strings, can_group, grown, objects

END = -1
DECIMALS = ("float", "exact")
BAD_VALUES = ("error", "null")
POSITION = "position"  # the column of record positions
FIRST_BATCH = 16384  # records


class BadValuesWarning(UserWarning):
    """Values that could not be decoded were read as NaN or None."""


class _Numbers:
    """INTEGER, REAL and DECIMAL columns, decoded into the result array: a
    decimal with places as float64 is the double nearest it, which the
    batch read gives as REAL; one that may not fit 64 bits without places
    is float64 too."""

    def __init__(self, column, decimals, batch, bad_values):
        self.column = column
        self.exact = decimals == "exact"
        self.as_real = column.kind == Kind.DECIMAL and not self.exact and (
            column.places > 0 or _digits(column) > 18)
        self.out = None
        # With bad_values="null": 1 where a value decoded, 0 where not.
        self.valid = numpy.empty(0, numpy.uint8) if bad_values == "null" else None
        self.bad = 0

    def reserve(self, capacity, count=0):
        dtype = numpy.float64 if self.column.kind == Kind.REAL or self.as_real else numpy.int64
        self.out = (numpy.empty(capacity, dtype) if self.out is None
                    else grown(self.out, capacity, count))
        if self.valid is not None:
            self.valid = grown(self.valid, capacity, count)

    def requests(self, offset):
        kind = Kind.REAL if self.as_real else self.column.kind
        valid = None if self.valid is None else self.valid.ctypes.data + offset
        return [(kind, self.out.ctypes.data + 8 * offset, None, valid)]

    def take(self, offset, count):
        pass

    def finish(self, count):
        values = self.out[:count]
        bad = None if self.valid is None else self.valid[:count] == 0
        self.bad = 0 if bad is None else int(bad.sum())
        if self.column.kind == Kind.DECIMAL and self.exact and self.column.places:
            places = self.column.places
            exact = [decimal.Decimal(v).scaleb(-places) for v in values.tolist()]
            if self.bad:
                exact = [None if b else v for v, b in zip(exact, bad.tolist())]
            return objects(exact)
        if self.bad:
            values = values.astype(numpy.float64)
            values[bad] = numpy.nan
        return values


class _WideDecimals(Strings):
    """A decimal that may hold more digits than 64 bits do, read exactly:
    as its text, made into decimal.Decimal. A value that cannot be decoded
    arrives as "hex:...": it fails the read, or is None with
    bad_values="null"."""

    def __init__(self, file, column, batch, bad_values):
        super().__init__(file.layout, column._replace(kind=Kind.TEXT), batch, False)
        self.column = column
        self.path = file.path
        self.record_size = file.layout.record_size
        self.null = bad_values == "null"
        self.bad = 0

    def finish(self, count):
        values = []
        for index, text in enumerate(super().finish(count).tolist()):
            if not text.startswith("hex:"):
                values.append(decimal.Decimal(text))
            elif self.null:
                values.append(None)
                self.bad += 1
            else:
                raise failure(INVALID_DATA, bad_value_sentence(
                    self.path, index * self.record_size + 1, self.column))
        return objects(values)


def bad_value_sentence(path, position, column):
    """What every surface says of a value it cannot decode."""
    return (f"{path}: the record at {position}: field {column.name} ({column.type}): "
            f"its bytes are no value of its type")


def _digits(column):
    """The digits a decimal column holds, from its type: "PACKED DECIMAL(19,2)"."""
    match = re.search(r"DECIMAL\((\d+)", column.type)
    return int(match.group(1)) if match else 0


def _reader(file, column, decimals, batch, group, bad_values):
    if column.kind in (Kind.TEXT, Kind.BYTES):
        return Strings(file.layout, column, batch, group)
    if column.kind == Kind.DECIMAL and decimals == "exact" and _digits(column) > 18:
        return _WideDecimals(file, column, batch, bad_values)
    return _Numbers(column, decimals, batch, bad_values)


def _requests(readers, offset):
    """The batch columns of every reader's requests, in the readers' order."""
    asked = [(reader, entry) for reader in readers for entry in reader.requests(offset)]
    requests = (ColumnBatch * len(asked))()
    for request, (reader, (kind, values, buffer, *valid)) in zip(requests, asked):
        request.column = reader.column.index
        request.kind = kind
        request.values = values
        request.valid = valid[0] if valid else None
        if buffer is not None:
            request.bytes = buffer.ctypes.data
            request.bytes_capacity = len(buffer)
    return requests


class Arrays(dict):
    """Column name to NumPy array; `bad_values` counts the values that could
    not be decoded and are NaN or None (bad_values="null")."""
    bad_values = 0


def read_arrays(file, columns, decimals="float", batch=65536, bad_values="error",
                positions=False, progress=None):
    """Every record of the open `file` from the first, as a dict of column
    name to NumPy array, in the order of `columns`."""
    if bad_values not in BAD_VALUES:
        raise failure(INVALID_PARAMETER, f"bad_values={bad_values!r}: it is \"error\" "
                                          f"(a value that cannot be decoded fails the "
                                          f"read) or \"null\" (it is NaN or None)")
    if decimals not in DECIMALS:
        raise failure(INVALID_PARAMETER, f"decimals={decimals!r}: it is \"float\" "
                                          f"(float64 values) or \"exact\" (decimal.Decimal)")
    if not isinstance(batch, int) or batch < 1:
        raise failure(INVALID_PARAMETER, f"batch={batch!r}: it is a number of records, 1 "
                                          f"or more")
    lib = library()
    handle = file._open_handle("read")
    # One more than the records counted, so that the read which finds the
    # end has room and a read of an unchanged file never grows the arrays;
    # records another program appends meanwhile make them grow.
    capacity = file.record_count + 1
    batch = min(batch, capacity)
    group = can_group()
    readers = [_reader(file, c, decimals, batch, group, bad_values) for c in columns]
    for reader in readers:
        reader.reserve(capacity)
    # No change of our programs reaches the file between the batches.
    check(lib.q9dos_begin_read(handle))
    try:
        count = _read_all(lib, handle, readers, batch, capacity, progress)
    finally:
        lib.q9dos_end_read(handle)
    arrays = Arrays()
    if positions:
        # Each record's 1-based byte position, to write a changed frame back.
        arrays[POSITION] = numpy.arange(count, dtype=numpy.int64) * file.layout.record_size + 1
    arrays.update((reader.column.name, reader.finish(count)) for reader in readers)
    arrays.bad_values = sum(getattr(reader, "bad", 0) for reader in readers)
    if arrays.bad_values:
        warnings.warn(f"{file.path}: {arrays.bad_values} values that could not be decoded "
                      f"are NaN or None", BadValuesWarning, stacklevel=3)
    return arrays


def _read_all(lib, handle, readers, batch, capacity, progress=None):
    """Fills the readers with every record from the first; the count.
    `progress(records_read, records_counted_at_the_start)` follows each batch."""
    check(lib.q9dos_rewind(handle))
    read = ctypes.c_size_t()
    count = 0
    total = capacity - 1
    while readers:
        if count == capacity:
            capacity += max(capacity // 2, batch)
            for reader in readers:
                reader.reserve(capacity, count)
        requests = _requests(readers, count)
        # The first batch is short: a text column learns from it whether its
        # values repeat before it decodes a whole batch value by value.
        wanted = min(batch if count else min(batch, FIRST_BATCH), capacity - count)
        result = check(lib.q9dos_read_batch(handle, requests, len(requests), wanted,
                                            ctypes.byref(read)))
        if result == END or read.value == 0:
            break
        for reader in readers:
            reader.take(count, read.value)
        count += read.value
        if progress is not None:
            progress(count, total)
    return count


def frame(arrays):
    """A DataFrame over the arrays themselves: nobody else holds them, and
    joining the columns of one type into one block would copy them all."""
    import pandas
    result = pandas.DataFrame(arrays, copy=False)
    result.attrs["bad_values"] = getattr(arrays, "bad_values", 0)
    return result
