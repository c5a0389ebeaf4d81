"""q9dos.Error: a failure with the host error number and its sentence."""
from ._library import library

# Meanings of the host error numbers that this package reports itself; the
# C library's sentences carry their own.
FILE_NOT_OPEN = 91
INVALID_DATA = 13
INVALID_PARAMETER = 87
BUSY = 32
_MEANINGS = {
    FILE_NOT_OPEN: "file not open",
    INVALID_DATA: "invalid data",
    INVALID_PARAMETER: "invalid parameter",
    BUSY: "sharing violation or lock held by another process",
}

# Results of the C library that are no errors: a walk's end, and a
# q9dos_put_if that found the record changed.
END = -1
CHANGED = -2


class Error(OSError):
    """A failed operation: `number` is the host error number (2 file not
    found, 5 access denied, 13 invalid data, 32 the file is in use, 87
    invalid parameter, ...) and str(error) the sentence saying what was
    being done, ending with the number and its meaning."""

    def __init__(self, number, message):
        super().__init__(message)
        self.number = number
        self.message = message

    def __str__(self):
        return self.message

    def __reduce__(self):
        return type(self), (self.number, self.message)


def failure(number, what):
    """An Error of this package's own: `what` failed with `number`."""
    return Error(number, f"{what}: error {number} ({_MEANINGS[number]})")


def last_error(number=None):
    """The Error of the C library's last failure on this thread."""
    lib = library()
    message = lib.q9dos_last_error().decode("utf-8", "replace")
    if number is None:
        number = lib.q9dos_last_error_number()
    return Error(number, message or f"error {number}")


def check(result):
    """Raises the library's last failure unless `result` is 0 (or the end
    of a walk, which is returned)."""
    if result != 0 and result != END:
        raise last_error(result)
    return result
