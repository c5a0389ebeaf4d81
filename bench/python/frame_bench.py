#!/usr/bin/python3
"""A pandas DataFrame of a DOS file through the q9dos package, against
pandas.read_csv of the same records exported by `q9dos export --format csv`.

    PYTHONPATH=python bench/python/frame_bench.py [--records N] [--bin DIR] [--distinct]

The data file is examples/customers.dat repeated to N records (default
1,000,000) of 150 bytes, each with its own ID, made in a folder of its own
under Q9_BENCH_DIR (default $TMPDIR, else /tmp) and removed afterwards.
Each figure is the best of --runs runs (default 3) in CPU time (user and
system) and wall time; the frames are checked to hold the same values.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import numpy
import pandas

ROOT = Path(__file__).resolve().parents[2]
LAYOUT = ROOT / "examples" / "customers.layout"
TARGET = 0.35  # the package's time as a fraction of read_csv's, at most


def arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--records", type=int, default=1_000_000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--distinct", action="store_true",
                        help="give every record a last name and a street of its own")
    parser.add_argument("--bin", type=Path, default=ROOT / "build" / "release" / "bin",
                        help="the build's bin folder: libq9dos.so and q9dos")
    return parser.parse_args()


def make_data(path, records, distinct=False):
    """customers.dat repeated to `records` records, IDs 100001 upward; with
    `distinct`, NAME.LAST and ADDRESS.STREET differ in every record."""
    one = numpy.frombuffer((ROOT / "examples" / "customers.dat").read_bytes(), numpy.uint8)
    rows = one.reshape(-1, 150)
    data = numpy.tile(rows, (-(-records // len(rows)), 1))[:records].copy()
    ids = numpy.arange(100001, 100001 + records, dtype="<u4")
    data[:, 0:4] = ids.view(numpy.uint8).reshape(-1, 4)
    if distinct:
        last = b"".join(b"N%09d      " % n for n in range(records))
        street = b"".join(b"%-24s" % (b"%d Long Road" % (7 * n + 1)) for n in range(records))
        data[:, 16:32] = numpy.frombuffer(last, numpy.uint8).reshape(-1, 16)
        data[:, 32:56] = numpy.frombuffer(street, numpy.uint8).reshape(-1, 24)
    path.write_bytes(data.tobytes())


def best(runs, work):
    """(result, CPU, system and wall seconds) of the run of `runs` that took
    the least CPU time."""
    figures = []
    for _ in range(runs):
        started, started_wall = os.times(), time.perf_counter()
        result = work()
        ended, wall = os.times(), time.perf_counter() - started_wall
        system = ended.system - started.system
        figures.append((ended.user - started.user + system, system, wall))
        del result
    return (work(), *min(figures))


def check_equal(ours, theirs, text_columns):
    """Raises unless both frames hold the same columns and values."""
    if list(ours.columns) != list(theirs.columns) or len(ours) != len(theirs):
        raise SystemExit("the frames differ in their columns or rows")
    for name in ours.columns:
        a, b = ours[name].to_numpy(), theirs[name].to_numpy()
        if name in text_columns or a.dtype.kind == "i":
            same = numpy.array_equal(a, b)
        else:  # reals and decimals: read_csv's parser may miss the last bit
            same = numpy.allclose(a, b, rtol=1e-7, atol=0)
        if not same:
            raise SystemExit(f"column {name} differs between the frames")


def main():
    options = arguments()
    os.environ.setdefault("Q9DOS_LIBRARY", str(options.bin / "libq9dos.so"))
    sys.path.insert(0, str(ROOT / "python"))
    import q9dos

    base = os.environ.get("Q9_BENCH_DIR") or tempfile.gettempdir()
    folder = Path(tempfile.mkdtemp(prefix="q9dos-frame-bench-", dir=base))
    try:
        data, text = folder / "customers.dat", folder / "customers.csv"
        make_data(data, options.records, options.distinct)
        subprocess.run([str(options.bin / "q9dos"), "export", str(data), "-l", str(LAYOUT),
                        "--format", "csv", "-o", str(text)], check=True)
        layout = q9dos.Layout.load(LAYOUT)
        text_columns = {c.name for c in layout.data_columns() if c.kind == q9dos.Kind.TEXT}
        variants = [
            ("q9dos.read_dataframe, mode 0x40", {}),
            ("q9dos.read_dataframe, mode 0x20 /FILEBUFFERS=128",
             {"mode": 0x20, "options": "/FILEBUFFERS=128"}),
        ]
        theirs, *figures = best(options.runs, lambda: pandas.read_csv(
            text, dtype={name: str for name in text_columns}, keep_default_na=False))
        rows = [("pandas.read_csv", *figures)]
        for name, settings in variants:
            ours, *figures = best(options.runs, lambda: q9dos.read_dataframe(
                data, layout, **settings))
            check_equal(ours, theirs, text_columns)
            rows.append((name, *figures))
        csv_cpu = rows[0][1]
        print(f"{options.records:,} records of 150 bytes, {len(theirs.columns)} columns; "
              f"CSV {text.stat().st_size / 1e6:.1f} MB; best of {options.runs}; "
              f"load average {os.getloadavg()[0]:.1f}")
        print("| reader | CPU s | of it system s | wall s | x read_csv (CPU) |")
        print("|---|---|---|---|---|")
        for name, cpu, system, wall in rows:
            print(f"| {name} | {cpu:.2f} | {system:.2f} | {wall:.2f} | {cpu / csv_cpu:.2f} |")
        fastest = min(cpu for _, cpu, _, _ in rows[1:])
        print(f"target: at most {TARGET}x read_csv's CPU time: "
              f"{'met' if fastest <= TARGET * csv_cpu else 'MISSED'} "
              f"({fastest / csv_cpu:.2f}x)")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
