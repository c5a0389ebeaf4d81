"""TEXT and BYTES columns of the batch read as object arrays of str (or bytes).

Making a str object is most of the cost of a text column, and most columns
repeat few values (names, cities, codes). So a TEXT column is read in one of
three ways, chosen again after every batch:

- known: only its raw bytes are asked for. Equal raw values are grouped,
  and each distinct one is looked up among the values the read has met
  before; only a value met for the first time is decoded, by
  q9dos_get_text of a scratch record that holds it. The C library then
  neither trims nor copies the text of every record.
- grouped: its text and its raw bytes are asked for; equal raw values are
  grouped and one str is made for each distinct value of the batch. For a
  column that keeps meeting new values, each of which would cost a call of
  the C library.
- cut: only its text; one str per record. For a column whose values are
  mostly distinct (phone numbers), where grouping costs more than it saves.
"""
import ctypes
import importlib.util

import numpy

from .fields import read_value
from .layout import Kind

KNOWN, GROUPED, CUT = "known", "grouped", "cut"

# A batch with more distinct values than 1 in DISTINCT_SHARE of its records
# is cut; after the first batch, one with more new values than 1 in
# NEW_SHARE of its records is no longer looked up (a call of the C library
# per new value costs about as much as the text of NEW_SHARE records).
DISTINCT_SHARE = 4
NEW_SHARE = 64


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
    """Groups equal raw values of a fixed-size column."""

    # Keys of rows wider than 8 bytes mix the row's lanes; rows that share a
    # key are compared in full afterwards.
    MIX = numpy.uint64(0x9E3779B97F4A7C15)

    def __init__(self, batch, size):
        self.size = size
        self.raw = _Delivery(batch, batch * size)
        # Rows of fewer than 8 bytes are copied into 8 zeroed ones; wider
        # rows are read in place as lanes of 8 bytes, the last one ending
        # at the row's end, so that the lanes cover every byte.
        self.padded = numpy.zeros((batch, 8), numpy.uint8) if size < 8 else None
        self.keys = numpy.empty(batch, numpy.uint64)
        self.representative = numpy.empty(batch, numpy.intp)
        self.lane = numpy.empty(batch, numpy.uint64)

    def _lanes(self, count):
        if self.padded is not None:
            self.padded[:count, :self.size] = self.raw.buffer[:count * self.size].reshape(
                count, self.size)
            return [self.padded[:count].view(numpy.uint64)[:, 0]]
        starts = sorted({min(start, self.size - 8) for start in range(0, self.size, 8)})
        return [numpy.ndarray(count, numpy.uint64, self.raw.buffer, start, (self.size,))
                for start in starts]

    def group(self, count):
        """(codes, first): value i equals value first[codes[i]]. When two
        different values share a key, each value is a group of its own."""
        lanes = self._lanes(count)
        keys = self.keys[:count]
        keys[:] = lanes[0]
        for lane in lanes[1:]:
            keys *= self.MIX
            keys ^= keys >> numpy.uint64(29)
            keys += lane
        codes, uniques = _factorize(keys)
        first = numpy.empty(len(uniques), numpy.intp)
        first[codes[::-1]] = numpy.arange(count - 1, -1, -1)
        if len(lanes) > 1:
            representative = numpy.take(first, codes, out=self.representative[:count])
            for lane in lanes:
                if (numpy.take(lane, representative, out=self.lane[:count]) != lane).any():
                    every = numpy.arange(count)
                    return every, every
        return codes, first

    def values(self, rows):
        """The raw values of `rows`, as bytes."""
        data, size = self.raw.buffer.reshape(-1, self.size)[rows].tobytes(), self.size
        return [data[i:i + size] for i in range(0, len(data), size)]


class _Known:
    """The str of every distinct raw value of a column that a read has met,
    each decoded once from a scratch record that holds it."""

    def __init__(self, layout, column):
        self.layout = layout
        self.column = column
        self.scratch = (ctypes.c_uint8 * layout.record_size)()
        self.texts = {}

    def lookup(self, raws):
        """(the str of each raw value, how many were new)."""
        texts, new = [], 0
        for raw in raws:
            text = self.texts.get(raw)
            if text is None:
                ctypes.memmove(ctypes.addressof(self.scratch) + self.column.offset, raw, len(raw))
                text = self.texts[raw] = read_value(self.layout, self.scratch, self.column)
                new += 1
            texts.append(text)
        return texts, new


class Strings:
    """A TEXT or BYTES column, read into an object array."""

    def __init__(self, layout, column, batch, group):
        self.column = column
        self.kind = column.kind
        self.way = KNOWN if group and column.kind == Kind.TEXT and column.size else CUT
        # Room for a batch of ASCII text, and for one value in "hex:" form;
        # text that needs more ends a batch early, which only costs a call.
        self.text = _Delivery(batch, batch * column.size + 2 * column.size + 4)
        self.grouping = _Grouping(batch, column.size) if self.way == KNOWN else None
        self.known = _Known(layout, column) if self.way == KNOWN else None
        self.batches = 0
        self.out = None

    def reserve(self, capacity, count=0):
        self.out = (numpy.empty(capacity, object) if self.out is None
                    else grown(self.out, capacity, count))

    def requests(self, offset):
        asked = [] if self.way == KNOWN else [self.text.request(self.kind)]
        if self.way != CUT:
            asked.append(self.grouping.raw.request(Kind.BYTES))
        return asked

    def take(self, offset, count):
        out = self.out[offset:offset + count]
        way, self.batches = self.way, self.batches + 1
        if way == CUT:
            out[:] = self._cut(self.text.data(count), count)
            return
        codes, first = self.grouping.group(count)
        if DISTINCT_SHARE * len(first) > count:
            self.way = CUT  # mostly distinct: grouping is not worth it
        if way == KNOWN:
            texts, new = self.known.lookup(self.grouping.values(first))
            if self.way == KNOWN and self.batches > 1 and NEW_SHARE * new > count:
                self.way = GROUPED
        else:
            data = self.text.data(count)
            starts = self.text.offsets[first].tolist()
            ends = self.text.offsets[first + 1].tolist()
            texts = [data[a:b].decode("utf-8") for a, b in zip(starts, ends)]
        numpy.take(objects(texts), codes, out=out)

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


def can_group():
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


def grown(array, capacity, count):
    """A bigger copy of `array`, holding its first `count` values."""
    bigger = numpy.empty(capacity, array.dtype)
    bigger[:count] = array[:count]
    return bigger


def objects(values):
    array = numpy.empty(len(values), object)
    array[:] = values
    return array
