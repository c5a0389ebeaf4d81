"""Records of DOS files from Python, through the q9dos C library.

    import q9dos
    with q9dos.open("customers.dat", "customers.layout") as customers:
        for customer in customers:
            print(customer["ID"], customer["BALANCE"])
    frame = q9dos.read_dataframe("customers.dat", "customers.layout")

Failures raise q9dos.Error, whose `number` is the host error number.
"""
from ._library import load_library
from .errors import Error
from .file import MODES, File, open
from .batch import BadValuesWarning
from .frame_writes import update_dataframe, write_dataframe
from .layout import Column, Kind, Layout

__all__ = ["BadValuesWarning", "Column", "Error", "File", "Kind", "Layout", "MODES",
           "load_library", "update_dataframe", "write_dataframe",
           "open", "read_dataframe", "read_numpy", "version"]


def version():
    """The C library's version, "1.0.0"."""
    return load_library().q9dos_version().decode("ascii")


def read_numpy(path, layout, columns=None, decimals="float", batch=65536,
               mode="read-only", options=None, bad_values="error", positions=False,
               progress=None, encoding=None):
    """The records of the DOS file `path` as a dict of column name to NumPy
    array: int64 for integers (and decimals without places), float64 for
    reals, object arrays of str for text and of bytes for raw columns.
    Decimals with places are float64 with `decimals="float"` (the default)
    and exact decimal.Decimal objects with `decimals="exact"`.

    `layout` is a Layout or the path of a layout file; `columns` a list of
    names (default: every column that is not an overlay); `batch` the
    records decoded per call of the C library; `mode`, `options` and
    `encoding` (the code page of the text fields) as for q9dos.open
    ("/FILEBUFFERS=128" reads through a 64 KiB window).

    A value that cannot be decoded (a decimal with a bad digit) fails the
    read with q9dos.Error 13 naming its record and field; with
    `bad_values="null"` it is NaN (None among Decimal objects), the result's
    `bad_values` counts such values and a BadValuesWarning says how many.

    With `positions=True` a first column "position" holds each record's
    1-based byte position, by which update_dataframe writes a frame back.
    `progress`, a callable, gets (records read, records counted at the
    start) after each batch, for a progress bar (tqdm's update, say).
    """
    with open(path, layout, mode=mode, options=options, columns=columns,
              encoding=encoding) as file:
        return file.to_numpy(decimals=decimals, batch=batch, bad_values=bad_values,
                             positions=positions, progress=progress)


def read_dataframe(path, layout, columns=None, decimals="float", batch=65536,
                   mode="read-only", options=None, bad_values="error", positions=False,
                   progress=None, encoding=None):
    """The records of the DOS file `path` as a pandas DataFrame with one
    column per layout column, named as q9dos export names them; the
    arguments are those of read_numpy (attrs["bad_values"] counts the
    values read as NaN or None)."""
    from .batch import frame
    return frame(read_numpy(path, layout, columns, decimals, batch, mode, options,
                            bad_values, positions, progress, encoding))
