"""Every field type through every surface: the bytes of random records are
made here, by a writer that knows the formats but none of the project's
code, and read back through q9dos export, SQL, the C library's fields and
Python's DataFrames, each compared with a decoder written apart from the
code it checks."""
import csv
import decimal
import io
import random
import struct
import subprocess
import unittest

import numpy

import q9dos

from support import ScratchCase, program

RECORDS = 120
# (name, layout type, size in bytes, kind): kind says how it is made and read.
FIELDS = [("B", "byte", 1, "uint"), ("S", "short", 2, "int"), ("US", "ushort", 2, "uint"),
          ("L", "long", 4, "int"), ("UL", "ulong", 4, "uint"), ("F4", "real4", 4, "real"),
          ("F8", "real8", 8, "real"), ("T", "string(12)", 12, "string"),
          ("Z", "zstring(9)", 9, "zstring")]
for digits in range(1, 32):
    places = (0, min(2, digits), digits // 2)[digits % 3]
    FIELDS.append((f"P{digits}", f"packed-decimal({digits},{places})", digits // 2 + 1,
                   ("packed", digits, places)))
for digits in (1, 7, 15, 18, 19, 25, 31):
    places = min(3, digits - 1)
    FIELDS.append((f"U{digits}", f"unpacked-decimal({digits},{places})", digits,
                   ("unpacked", digits, places)))


def layout_text():
    return "record R\n" + "".join(f"{name} {kind}\n" for name, kind, _, _ in FIELDS)


def make_value(kind, size, pick):
    """(bytes, the value as this test's own decoder reads it)."""
    if kind in ("int", "uint"):
        bits = 8 * size
        low, high = (-(1 << (bits - 1)), (1 << (bits - 1)) - 1) if kind == "int" \
            else (0, (1 << bits) - 1)
        value = pick.choice((low, high, 0, pick.randint(low, high)))
        return value.to_bytes(size, "little", signed=kind == "int"), value
    if kind == "real":
        value = pick.choice((0.1, -2.5e20, 1.0, pick.uniform(-1e6, 1e6)))
        if size == 4:
            single = numpy.float32(value)
            return struct.pack("<f", single), float(repr(single))
        return struct.pack("<d", value), value
    if kind in ("string", "zstring"):
        length = pick.randint(0, size - (kind == "zstring"))
        text = "".join(pick.choice("ABCxyz 0123-.,") for _ in range(length)).strip()
        filler = b" " if kind == "string" else b"\0"
        return text.encode("ascii").ljust(size, filler), text
    form, digits, places = kind
    number = pick.choice((0, 10 ** digits - 1, pick.randrange(10 ** digits)))
    negative = number != 0 and pick.random() < 0.5
    # From text: arithmetic would round to the context's 28 digits.
    value = decimal.Decimal(f"{'-' if negative else ''}{number}E-{places}")
    text = str(number).zfill(digits)
    if form == "unpacked":
        return text.encode("ascii"), decimal.Decimal(f"{number}E-{places}")
    nibbles = text.rjust(2 * size - 1, "0") + ("D" if negative else pick.choice("CF"))
    return bytes.fromhex(nibbles), value


def as_text(kind, value):
    """The value as the CSV and SQL digits show it."""
    if isinstance(kind, tuple):
        sign, digits, exponent = value.as_tuple()
        text = "".join(map(str, digits)).rjust(kind[2] + 1, "0")
        if kind[2]:
            text = text[:-kind[2]] + "." + text[-kind[2]:]
        return ("-" if sign else "") + text
    return str(value)


class SurfacesTest(ScratchCase):
    def setUp(self):
        super().setUp()
        pick = random.Random(20261213)
        (self.folder / "all.layout").write_text(layout_text())
        self.layout = q9dos.Layout.load(self.folder / "all.layout")
        self.path = self.folder / "all.dat"
        self.rows, data = [], bytearray()
        for _ in range(RECORDS):
            row = {}
            for name, _, size, kind in FIELDS:
                raw, value = make_value(kind, size, pick)
                data += raw
                row[name] = value
            self.rows.append(row)
        self.path.write_bytes(bytes(data))

    def run_q9dos(self, *args):
        done = subprocess.run([program(), *args], capture_output=True, text=True,
                              cwd=self.folder)
        self.assertEqual(done.returncode, 0, done.stderr)
        return list(csv.DictReader(io.StringIO(done.stdout)))

    def expect(self, name, kind, got, want, exact=True):
        if kind == "real" or not exact:
            self.assertEqual(float(got), float(want), name)
        else:
            self.assertEqual(got, want, name)

    def test_export_csv(self):
        rows = self.run_q9dos("export", "all.dat", "-l", "all.layout", "--format", "csv")
        for row, want in zip(rows, self.rows):
            for name, _, _, kind in FIELDS:
                self.expect(name, kind, row[name], as_text(kind, want[name]))

    def test_sql(self):
        wide = [name for name, _, _, kind in FIELDS if isinstance(kind, tuple) and
                (kind[1] > 18 or (kind[2] > 0 and kind[1] > 15))]
        digits = ", ".join(f"{name}_DIGITS" for name in wide)
        rows = self.run_q9dos("sql", "-t", "t=all.dat:all.layout", "-f", "csv",
                              f"SELECT *, {digits} FROM t")
        for row, want in zip(rows, self.rows):
            for name, _, _, kind in FIELDS:
                if name in wide:
                    self.assertEqual(row[f"{name}_DIGITS"], as_text(kind, want[name]), name)
                elif isinstance(kind, tuple) and kind[2] == 0:
                    self.assertEqual(int(row[name]), want[name], name)
                else:
                    self.expect(name, kind, row[name], as_text(kind, want[name]),
                                exact=not isinstance(kind, tuple))

    def test_c_fields(self):
        with q9dos.open(self.path, self.layout) as file:
            for record, want in zip(file, self.rows):
                for name, _, _, kind in FIELDS:
                    self.assertEqual(record[name], want[name], name)

    def test_dataframes(self):
        exact = q9dos.read_dataframe(self.path, self.layout, decimals="exact")
        floats = q9dos.read_dataframe(self.path, self.layout)
        for name, _, _, kind in FIELDS:
            wanted = [row[name] for row in self.rows]
            with self.subTest(name):
                self.assertEqual(list(exact[name]), wanted)
                self.assertEqual(list(floats[name]),
                                 [float(v) if isinstance(kind, tuple) and
                                  (kind[2] or kind[1] > 18) or kind == "real"
                                  else v for v in wanted])

    def test_a_damaged_value_is_refused_alike_and_read_as_null_alike(self):
        data = bytearray(self.path.read_bytes())
        size = self.layout.record_size
        column = self.layout.column("P9")
        data[size + column.offset] = 0xAB  # record 2's P9: a digit nibble of 10
        self.path.write_bytes(bytes(data))
        named = (f"the record at {size + 1}: field P9 (PACKED DECIMAL(9,0)): its bytes "
                 f"are no value of its type")
        surfaces = {
            "export": [program(), "export", "all.dat", "-l", "all.layout"],
            "sql": [program(), "sql", "-t", "t=all.dat:all.layout", "SELECT sum(P9) FROM t"],
        }
        for surface, command in surfaces.items():
            done = subprocess.run(command, capture_output=True, text=True, cwd=self.folder)
            with self.subTest(surface):
                self.assertNotEqual(done.returncode, 0)
                self.assertIn(named, done.stderr)
        for read in (lambda: q9dos.read_numpy(self.path, self.layout, columns=["P9"]),
                     lambda: q9dos.open(self.path, self.layout).get(size + 1)):
            with self.assertRaises(q9dos.Error) as caught:
                read()
            self.assertEqual(caught.exception.number, 13)
        with self.assertRaises(q9dos.Error) as caught:
            q9dos.read_numpy(self.path, self.layout, columns=["P9"])
        self.assertIn(named, str(caught.exception))

        export = subprocess.run(surfaces["export"] + ["--bad-values", "null"],
                                capture_output=True, text=True, cwd=self.folder)
        self.assertIn("1 value that could not be decoded", export.stderr)
        self.assertEqual(list(csv.DictReader(io.StringIO(export.stdout)))[1]["P9"], "")
        sql = subprocess.run([program(), "sql", "--bad-values", "null", "-t",
                              "t=all.dat:all.layout", "-f", "csv",
                              "SELECT count(P9), dos_bad_values() FROM t"],
                             capture_output=True, text=True, cwd=self.folder)
        self.assertIn(f"{RECORDS - 1},1", sql.stdout)
        with self.assertWarns(q9dos.BadValuesWarning):
            frame = q9dos.read_dataframe(self.path, self.layout, columns=["P9"],
                                         bad_values="null")
        self.assertEqual((frame.attrs["bad_values"], int(frame["P9"].isna().sum())), (1, 1))


if __name__ == "__main__":
    unittest.main()
