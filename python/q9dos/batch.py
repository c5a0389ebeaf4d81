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

import numpy

from ._library import ColumnBatch, library
from .errors import INVALID_PARAMETER, check, failure
from .layout import Kind
from .text_columns import Strings, can_group, grown, objects

END = -1
DECIMALS = ("float", "exact")


class _Numbers:
    """INTEGER, REAL and DECIMAL columns, decoded into the result array: a
    decimal with places as float64 is the double nearest it, which the
    batch read gives as REAL; one that may not fit 64 bits without places
    is float64 too."""

    def __init__(self, column, decimals, batch):
        self.column = column
        self.exact = decimals == "exact"
        self.as_real = column.kind == Kind.DECIMAL and not self.exact and (
            column.places > 0 or _digits(column) > 18)
        self.out = None

    def reserve(self, capacity, count=0):
        dtype = numpy.float64 if self.column.kind == Kind.REAL or self.as_real else numpy.int64
        self.out = (numpy.empty(capacity, dtype) if self.out is None
                    else grown(self.out, capacity, count))

    def requests(self, offset):
        kind = Kind.REAL if self.as_real else self.column.kind
        return [(kind, self.out.ctypes.data + 8 * offset, None)]

    def take(self, offset, count):
        pass

    def finish(self, count):
        values = self.out[:count]
        if self.column.kind == Kind.DECIMAL and self.exact and self.column.places:
            places = self.column.places
            return objects([decimal.Decimal(v).scaleb(-places) for v in values.tolist()])
        return values


class _WideDecimals(Strings):
    """A decimal that may hold more digits than 64 bits do, read exactly:
    as its text, made into decimal.Decimal."""

    def __init__(self, layout, column, batch):
        super().__init__(layout, column._replace(kind=Kind.TEXT), batch, False)
        self.column = column

    def finish(self, count):
        return objects([decimal.Decimal(text) for text in super().finish(count).tolist()])


def _digits(column):
    """The digits a decimal column holds, from its type: "PACKED DECIMAL(19,2)"."""
    match = re.search(r"DECIMAL\((\d+)", column.type)
    return int(match.group(1)) if match else 0


def _reader(layout, column, decimals, batch, group):
    if column.kind in (Kind.TEXT, Kind.BYTES):
        return Strings(layout, column, batch, group)
    if column.kind == Kind.DECIMAL and decimals == "exact" and _digits(column) > 18:
        return _WideDecimals(layout, column, batch)
    return _Numbers(column, decimals, batch)


def _requests(readers, offset):
    """The batch columns of every reader's requests, in the readers' order."""
    asked = [(reader, entry) for reader in readers for entry in reader.requests(offset)]
    requests = (ColumnBatch * len(asked))()
    for request, (reader, (kind, values, buffer)) in zip(requests, asked):
        request.column = reader.column.index
        request.kind = kind
        request.values = values
        if buffer is not None:
            request.bytes = buffer.ctypes.data
            request.bytes_capacity = len(buffer)
    return requests


def read_arrays(file, columns, decimals="float", batch=65536):
    """Every record of the open `file` from the first, as a dict of column
    name to NumPy array, in the order of `columns`."""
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
    readers = [_reader(file.layout, c, decimals, batch, group) for c in columns]
    for reader in readers:
        reader.reserve(capacity)
    # No change of our programs reaches the file between the batches.
    check(lib.q9dos_begin_read(handle))
    try:
        count = _read_all(lib, handle, readers, batch, capacity)
    finally:
        lib.q9dos_end_read(handle)
    return {reader.column.name: reader.finish(count) for reader in readers}


def _read_all(lib, handle, readers, batch, capacity):
    """Fills the readers with every record from the first; the count."""
    check(lib.q9dos_rewind(handle))
    read = ctypes.c_size_t()
    count = 0
    while readers:
        if count == capacity:
            capacity += max(capacity // 2, batch)
            for reader in readers:
                reader.reserve(capacity, count)
        requests = _requests(readers, count)
        result = check(lib.q9dos_read_batch(handle, requests, len(requests),
                                            min(batch, capacity - count), ctypes.byref(read)))
        if result == END or read.value == 0:
            break
        for reader in readers:
            reader.take(count, read.value)
        count += read.value
    return count


def frame(arrays):
    """A DataFrame over the arrays themselves: nobody else holds them, and
    joining the columns of one type into one block would copy them all."""
    import pandas
    return pandas.DataFrame(arrays, copy=False)
