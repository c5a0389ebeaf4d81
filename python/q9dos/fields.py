"""One column's value in a record buffer, as a Python value and back.

INTEGER columns are int, REAL float, DECIMAL decimal.Decimal (exactly), TEXT
str and BYTES bytes. A str is taken by any column as q9dos export writes
the value.
"""
import ctypes
import decimal
import numbers

from ._library import library
from .errors import INVALID_DATA, check, failure
from .layout import Kind

_TEXT_CAPACITY = 256
_DIGITS_CAPACITY = 48
_MOST_DIGITS = 31


def read_value(layout, record, column):
    lib = library()
    handle = layout._handle
    if column.kind == Kind.INTEGER:
        value = ctypes.c_int64()
        check(lib.q9dos_get_int64(handle, record, column.index, ctypes.byref(value)))
        return value.value
    if column.kind == Kind.REAL:
        value = ctypes.c_double()
        check(lib.q9dos_get_double(handle, record, column.index, ctypes.byref(value)))
        return value.value
    if column.kind == Kind.DECIMAL:
        digits = ctypes.create_string_buffer(_DIGITS_CAPACITY)
        scale = ctypes.c_int32()
        check(lib.q9dos_get_decimal(handle, record, column.index, digits,
                                    _DIGITS_CAPACITY, ctypes.byref(scale)))
        return decimal.Decimal(f"{digits.value.decode('ascii')}E-{scale.value}")
    if column.kind == Kind.BYTES:
        data = ctypes.create_string_buffer(column.size)
        length = ctypes.c_size_t()
        check(lib.q9dos_get_bytes(handle, record, column.index, data, column.size,
                                  ctypes.byref(length)))
        return data.raw[:length.value]
    return _read_text(lib, handle, record, column)


def _read_text(lib, handle, record, column):
    capacity = max(_TEXT_CAPACITY, 4 * column.size + 8)
    text = ctypes.create_string_buffer(capacity)
    length = ctypes.c_size_t()
    check(lib.q9dos_get_text(handle, record, column.index, text, capacity,
                             ctypes.byref(length)))
    return text.raw[:length.value].decode("utf-8")


def write_value(layout, record, column, value):
    """Sets the column in `record`; a value the column cannot hold raises
    q9dos.Error and leaves the record as it was."""
    lib = library()
    handle = layout._handle
    if isinstance(value, str):
        check(lib.q9dos_set_text(handle, record, column.index, value.encode("utf-8")))
    elif column.kind == Kind.BYTES and isinstance(value, (bytes, bytearray, memoryview)):
        _write_bytes(record, column, bytes(value))
    elif column.kind in (Kind.TEXT, Kind.BYTES) or isinstance(value, bool) or \
            not isinstance(value, numbers.Number):
        wanted = {Kind.TEXT: "a str", Kind.BYTES: "bytes"}.get(column.kind,
                                                               "a number or a str")
        raise failure(INVALID_DATA, f"field {column.name} ({column.type}): {value!r} "
                                    f"is not {wanted}")
    elif column.kind == Kind.DECIMAL and isinstance(value, numbers.Integral):
        # int() first: Decimal takes no NumPy integer.
        _write_decimal(lib, handle, record, column, decimal.Decimal(int(value)))
    elif column.kind == Kind.DECIMAL and isinstance(value, decimal.Decimal):
        _write_decimal(lib, handle, record, column, value)
    elif column.kind == Kind.INTEGER and _is_whole(value):
        check(lib.q9dos_set_int64(handle, record, column.index, _int64(column, value)))
    else:
        check(lib.q9dos_set_double(handle, record, column.index, float(value)))


def _is_whole(value):
    if isinstance(value, numbers.Integral):
        return True
    return isinstance(value, decimal.Decimal) and value.is_finite() and \
        value == value.to_integral_value()


def _int64(column, value):
    if not -2**63 <= value < 2**63:
        raise failure(INVALID_DATA, f"field {column.name} ({column.type}): {value} "
                                    f"is outside any 64-bit integer")
    return int(value)


def _write_decimal(lib, handle, record, column, value):
    if not value.is_finite():
        raise failure(INVALID_DATA, f"field {column.name} ({column.type}): {value} "
                                    f"is not a number")
    # More whole digits than any decimal field holds: refused before the
    # digits are written out, which for 1E+10000000 would take long.
    if value and value.adjusted() >= _MOST_DIGITS:
        raise failure(INVALID_DATA, f"field {column.name} ({column.type}): {value} "
                                    f"has more digits than the field holds")
    sign, digits, exponent = value.as_tuple()
    digits = list(digits)
    if exponent > 0:
        digits += [0] * exponent
        exponent = 0
    # 1.50 is 1.5: zeros past the column's places are no reason to refuse.
    while -exponent > column.places and digits and digits[-1] == 0:
        digits.pop()
        exponent += 1
    if not digits:
        digits, exponent = [0], max(exponent, -column.places)
    text = ("-" if sign else "") + "".join(map(str, digits))
    check(lib.q9dos_set_decimal(handle, record, column.index, text.encode("ascii"),
                                -exponent))


def _write_bytes(record, column, data):
    if len(data) != column.size:
        raise failure(INVALID_DATA, f"field {column.name} ({column.type}): "
                                    f"{len(data)} bytes given for {column.size}")
    ctypes.memmove(ctypes.addressof(record.contents) + column.offset, data, len(data))
