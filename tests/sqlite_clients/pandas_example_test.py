#!/usr/bin/env python3
"""The README's pandas example is examples/pandas_read_sql.py, word for
word, and it reads examples/customers.dat whole: its DataFrame has every
record, and the sum of BALANCE is the exact sum of the file's decimals.

    pandas_example_test.py DOSFILE_MODULE SOURCE_DIR

Exits 77 (skipped) when pandas is not installed."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
from decimal import Decimal

SKIPPED = 77
EXAMPLE = "examples/pandas_read_sql.py"
RECORD = 150                 # examples/customers.layout
BALANCE = slice(102, 108)    # packed-decimal(11,2): 11 digits and a sign nibble


def fail(message):
    sys.exit(f"FAILED: {message}")


def readme_example(source):
    """The code block of the README between the example's markers."""
    with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
        text = f.read()
    block = re.search(r"<!-- begin " + re.escape(EXAMPLE) + r" -->\n```python\n(.*?)```\n"
                      r"<!-- end " + re.escape(EXAMPLE) + r" -->", text, re.S)
    if block is None:
        fail(f"README.md has no python block between the markers of {EXAMPLE}")
    return block.group(1)


def balance_cents(record):
    digits = record[BALANCE].hex()
    cents = int(digits[:-1])
    return -cents if digits[-1] in "bd" else cents


def main():
    module, source = os.path.abspath(sys.argv[1]), sys.argv[2]
    with open(os.path.join(source, EXAMPLE), encoding="utf-8") as f:
        example = f.read()
    if readme_example(source) != example:
        fail(f"the README's pandas example differs from {EXAMPLE}")
    try:
        import pandas  # noqa: F401
    except ImportError:
        print("skipped: pandas is not installed (python3-pandas)")
        sys.exit(SKIPPED)

    work = tempfile.mkdtemp(prefix="q9pandas-")
    try:
        for name in ("customers.dat", "customers.layout"):
            shutil.copy(os.path.join(source, "examples", name), work)
        run = subprocess.run([sys.executable, os.path.join(source, EXAMPLE), module,
                              "customers.dat", "customers.layout"],
                             cwd=work, capture_output=True, text=True, timeout=120)
        if run.returncode != 0:
            fail(f"the example failed: {run.stderr}")
        with open(os.path.join(work, "customers.dat"), "rb") as f:
            data = f.read()
    finally:
        shutil.rmtree(work, ignore_errors=True)

    records = [data[i:i + RECORD] for i in range(0, len(data), RECORD)]
    cents = sum(balance_cents(r) for r in records)
    wanted = f"{len(records)} rows, BALANCE sum {Decimal(cents).scaleb(-2)}"
    last = run.stdout.strip().splitlines()[-1]
    if last != wanted:
        fail(f"the example printed {last!r}, the file holds {wanted!r}")
    print(f"pandas: {wanted}")


if __name__ == "__main__":
    main()
