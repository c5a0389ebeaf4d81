"""Whole columns at a time: the batch read into NumPy arrays and pandas.

One q9dos_read_batch call decodes up to `batch` records into one array per
column, so the per-record cost stays in C. Integers and reals arrive as
int64 and float64 straight into the result arrays; decimals as int64
unscaled (the value times 10^places), then divided into float64, or made
exact decimal.Decimal objects; text as UTF-8 bytes with offsets, made into
str objects here.

Fresh memory costs a page fault per page, so the result arrays are made
once for the records the file holds, and the per-batch buffers are made
once per read and used again by every batch.
"""
import ctypes
import decimal
import importlib.util

import numpy

from ._library import ColumnBatch, library
from .errors import INVALID_PARAMETER, check, failure
from .layout import Kind

END = -1
DECIMALS = ("float", "exact")


def _grown(array, capacity, count):
    bigger = numpy.empty(capacity, array.dtype)
    bigger[:count] = array[:count]
    return bigger


class _Numbers:
    """INTEGER, REAL and DECIMAL columns, decoded into the result array,
    except a decimal with places read as float64: it arrives unscaled in a
    buffer and is divided into the result."""

    def __init__(self, column, decimals, batch):
        self.column = column
        self.exact = decimals == "exact"
        self.scaled = column.kind == Kind.DECIMAL and column.places > 0 and not self.exact
        self.unscaled = numpy.empty(batch, numpy.int64) if self.scaled else None
        self.out = None

    def reserve(self, capacity, count=0):
        dtype = numpy.float64 if self.column.kind == Kind.REAL or self.scaled else numpy.int64
        self.out = (numpy.empty(capacity, dtype) if self.out is None
                    else _grown(self.out, capacity, count))

    def requests(self, offset):
        if self.scaled:
            return [(Kind.DECIMAL, self.unscaled.ctypes.data, None)]
        return [(self.column.kind, self.out.ctypes.data + 8 * offset, None)]

    def take(self, offset, count):
        if self.scaled:
            # Both operands are exact doubles, so each quotient is the
            # double nearest the decimal value, as float() of its text is.
            numpy.divide(self.unscaled[:count], 10.0 ** self.column.places,
                         out=self.out[offset:offset + count])

    def finish(self, count):
        values = self.out[:count]
        if self.column.kind == Kind.DECIMAL and self.exact and self.column.places:
            places = self.column.places
            return _objects([decimal.Decimal(v).scaleb(-places) for v in values.tolist()])
        return values


class _Delivery:
    """One TEXT or BYTES request's offsets, and the bytes they index."""

    def __init__(self, batch, capacity):
        self.offsets = numpy.empty(batch + 1, numpy.uint64)
        self.buffer = numpy.empty(capacity, numpy.uint8)

    def request(self, kind):
        return (kind, self.offsets.ctypes.data, self.buffer)

    def data(self, count):
        return self.buffer[:int(self.offsets[count])].tobytes()


class _Grouping:
    """Groups equal raw values of a text column, so that one str is made
    for each distinct value and the rest are references to it."""

    # Keys of rows wider than 8 bytes mix the row's lanes; rows that share a
    # key are compared in full afterwards.
    MIX = numpy.uint64(0x9E3779B97F4A7C15)

    def __init__(self, batch, size):
        self.size = size
        self.raw = _Delivery(batch, batch * size)
        lanes = -(-size // 8)
        self.padded = numpy.zeros((batch, 8 * lanes), numpy.uint8)
        self.keys = numpy.empty(batch, numpy.uint64)
        self.representative = numpy.empty(batch, numpy.intp)
        self.lane = numpy.empty(batch, numpy.uint64)

    def group(self, count):
        """(codes, first): value i equals value first[codes[i]], or None
        when two different values share a key."""
        self.padded[:count, :self.size] = self.raw.buffer[:count * self.size].reshape(
            count, self.size)
        rows = self.padded[:count].view(numpy.uint64)
        keys = self.keys[:count]
        keys[:] = rows[:, 0]
        for lane in range(1, rows.shape[1]):
            keys *= self.MIX
            keys ^= keys >> numpy.uint64(29)
            keys += rows[:, lane]
        codes, uniques = _factorize(keys)
        first = numpy.empty(len(uniques), numpy.intp)
        first[codes[::-1]] = numpy.arange(count - 1, -1, -1)
        if rows.shape[1] > 1:
            representative = numpy.take(first, codes, out=self.representative[:count])
            for lane in range(rows.shape[1]):
                column = rows[:, lane]
                if (numpy.take(column, representative, out=self.lane[:count]) != column).any():
                    return None
        return codes, first


class _Strings:
    """TEXT and BYTES columns as object arrays of str (or bytes).

    Making a str object is most of the cost of a text column, and most
    columns repeat few values (names, cities, codes). So a text column is
    also asked for as its raw bytes, which are grouped: only one str is made
    for each distinct value, as pandas.read_csv does. A column whose first
    batch is mostly distinct values (phone numbers) stops asking for its
    raw bytes.
    """

    def __init__(self, column, batch, group):
        self.column = column
        self.kind = column.kind
        # Room for a batch of ASCII text, and for one value in "hex:" form;
        # text that needs more ends a batch early, which only costs a call.
        self.text = _Delivery(batch, batch * column.size + 2 * column.size + 4)
        self.grouping = _Grouping(batch, column.size) if group else None
        self.out = None

    def reserve(self, capacity, count=0):
        self.out = (numpy.empty(capacity, object) if self.out is None
                    else _grown(self.out, capacity, count))

    def requests(self, offset):
        asked = [self.text.request(self.kind)]
        if self.grouping is not None:
            asked.append(self.grouping.raw.request(Kind.BYTES))
        return asked

    def take(self, offset, count):
        data = self.text.data(count)
        out = self.out[offset:offset + count]
        grouped = self.grouping.group(count) if self.grouping is not None else None
        if grouped is not None and 4 * len(grouped[1]) > count:
            self.grouping = grouped = None  # mostly distinct: not worth it
        if grouped is not None:
            codes, first = grouped
            starts = self.text.offsets[first].tolist()
            ends = self.text.offsets[first + 1].tolist()
            texts = _objects([data[a:b].decode("utf-8") for a, b in zip(starts, ends)])
            numpy.take(texts, codes, out=out)
        else:
            out[:] = self._cut(data, count)

    def _cut(self, data, count):
        if self.kind == Kind.BYTES or b"\0" in data:  # value by value
            bounds = self.text.offsets[:count + 1].tolist()
            values = [data[a:b] for a, b in zip(bounds, bounds[1:])]
            return values if self.kind == Kind.BYTES else [v.decode("utf-8") for v in values]
        return _split_text(data, self.text.offsets[1:count + 1], count)

    def finish(self, count):
        return self.out[:count]


def _factorize(keys):
    import pandas
    return pandas.factorize(keys)


def _can_group():
    # Without pandas, NumPy's unique would sort: that costs more than it saves.
    return importlib.util.find_spec("pandas") is not None


def _split_text(data, ends, count):
    """The `count` UTF-8 values of `data` that end at `ends`, as str: a NUL
    goes after each value, then one decode and one split make every str in
    C, where slicing value by value would cost a Python step each."""
    separated = numpy.zeros(len(data) + count, numpy.uint8)
    is_value = numpy.ones(len(separated), bool)
    is_value[ends.astype(numpy.int64) + numpy.arange(count)] = False
    separated[is_value] = numpy.frombuffer(data, numpy.uint8)
    return separated[:-1].tobytes().decode("utf-8").split("\0")


def _objects(values):
    array = numpy.empty(len(values), object)
    array[:] = values
    return array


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
    # Records another program appends meanwhile make the arrays grow.
    capacity = max(file.record_count, 1)
    batch = min(batch, capacity)
    group = _can_group()
    readers = [_Strings(c, batch, group and c.kind == Kind.TEXT)
               if c.kind in (Kind.TEXT, Kind.BYTES) else _Numbers(c, decimals, batch)
               for c in columns]
    for reader in readers:
        reader.reserve(capacity)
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
    return {reader.column.name: reader.finish(count) for reader in readers}


def frame(arrays):
    """A DataFrame over the arrays themselves: nobody else holds them, and
    joining the columns of one type into one block would copy them all."""
    import pandas
    return pandas.DataFrame(arrays, copy=False)
