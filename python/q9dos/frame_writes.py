"""DataFrames back into DOS files: changed rows into their records, new rows
appended, all or nothing (File.write_records)."""
from .batch import POSITION
from .errors import INVALID_PARAMETER, failure
from .file import _is_missing, open


def write_dataframe(path, layout, frame, create=False, mode="shared", driver=None,
                    options=None):
    """Appends a record for every row of `frame`, whose columns are named as
    the layout's (a column "position" is left out); a column the frame lacks
    is blank or zero. All rows or none reach the file. Returns the position
    of the first record appended (0 for an empty frame)."""
    with open(path, layout, mode=mode, create=create, driver=driver,
              options=options) as file:
        names = _value_columns(file, frame)
        return file.write_records((0, row) for row in _rows(frame, names))


def update_dataframe(path, layout, frame, key=POSITION, append=True, mode="shared",
                     driver=None, options=None):
    """Writes a changed `frame` back: each row into the record that its
    `key` names, either the "position" column that read_dataframe(...,
    positions=True) gives or a column of the layout whose value is in one
    record only. Only the frame's columns change, and only where they
    differ; a missing value (None, NaN) leaves its field as it is. A row
    without a position, or whose key is in no record, is appended, or with
    append=False refused, naming it. All rows or none reach the file.
    Returns the position of the first record appended (0 when none)."""
    with open(path, layout, mode=mode, driver=driver, options=options) as file:
        names = _value_columns(file, frame)
        if key not in frame.columns:
            raise failure(INVALID_PARAMETER, f"the frame has no column {key!r} to find the "
                                             f"records by")
        if key == POSITION:
            targets = [0 if _is_missing(p) else int(p) for p in frame[POSITION].tolist()]
        else:
            targets = _positions_by_key(file, key, frame[key].tolist())
        if not append and 0 in targets:
            row = frame.index[targets.index(0)]
            raise failure(INVALID_PARAMETER, f"{file.path}: row {row!r} of the frame has no "
                                             f"record to go into (append=True adds it)")
        return file.write_records(zip(targets, _rows(frame, names)))


def _value_columns(file, frame):
    """The frame's columns to write: those of the layout; any other but the
    position is refused, naming them."""
    known = {column.name for column in file.layout.columns}
    unknown = [name for name in frame.columns if name != POSITION and name not in known]
    if unknown:
        raise failure(INVALID_PARAMETER, f"{file.path}: the layout has no column "
                                         f"{', '.join(map(str, unknown))}")
    return [name for name in frame.columns if name != POSITION]


def _rows(frame, names):
    for values in frame[names].itertuples(index=False, name=None):
        yield dict(zip(names, values))


def _positions_by_key(file, key, wanted):
    """The position of the record holding each of `wanted` in column `key`;
    0 where no record does. A key held by two records is refused."""
    arrays = file.to_numpy(columns=[key], decimals="exact", positions=True)
    where = {}
    for value, position in zip(arrays[key].tolist(), arrays[POSITION].tolist()):
        if value in where:
            raise failure(INVALID_PARAMETER, f"{file.path}: {key} {value!r} is in the "
                                             f"records at {where[value]} and {position}")
        where[value] = position
    return [where.get(value, 0) for value in wanted]
