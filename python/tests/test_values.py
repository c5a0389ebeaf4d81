"""Values as exact in Python as in the file: decimals of every width, 4-byte
reals as they show, and NumPy numbers written back."""
import decimal
import random
import unittest

import numpy

import q9dos

from support import ScratchCase

LAYOUT = ("record R\n"
          "M packed-decimal(18,2)\n"
          "W packed-decimal(31,2)\n"
          "P packed-decimal(19)\n"
          "F real4\n")


def wide_value(digits, places, pick):
    """A decimal of `digits` digits, `places` of them after the point."""
    text = str(pick.randrange(10 ** (digits - 1), 10 ** digits))
    return decimal.Decimal(text).scaleb(-places) * pick.choice((1, -1))


class DecimalWidthTest(ScratchCase):
    def setUp(self):
        super().setUp()
        pick = random.Random(31)
        self.layout = q9dos.Layout.parse(LAYOUT)
        self.path = self.folder / "wide.dat"
        self.rows = [{"M": wide_value(pick.choice((16, 17, 18)), 2, pick),
                      "W": wide_value(pick.choice((19, 25, 31)), 2, pick),
                      "P": wide_value(19, 0, pick) if pick.random() < 0.3
                      else decimal.Decimal(pick.randrange(-10 ** 18, 10 ** 18)),
                      "F": 0.1}
                     for _ in range(400)]
        with q9dos.open(self.path, self.layout, mode="shared", create=True) as file:
            for row in self.rows:
                file.append(row)

    def test_floats_are_the_doubles_nearest_the_decimals(self):
        frame = q9dos.read_dataframe(self.path, self.layout)
        for name in ("M", "W", "P"):
            with self.subTest(name):
                self.assertEqual(list(frame[name]), [float(row[name]) for row in self.rows])
        self.assertEqual(list(frame["F"]), [0.1] * len(self.rows))

    def test_exact_decimals_of_every_width(self):
        frame = q9dos.read_dataframe(self.path, self.layout, decimals="exact")
        for name in ("M", "W", "P"):
            with self.subTest(name):
                self.assertEqual(list(frame[name]), [row[name] for row in self.rows])
        with q9dos.open(self.path, self.layout) as file:
            self.assertEqual(file.get(1)["F"], 0.1)

    def test_numpy_numbers_are_written_and_bad_numbers_refused(self):
        with q9dos.open(self.path, self.layout, mode="shared") as file:
            file.put(1, {"P": numpy.int64(-5), "M": numpy.int32(7), "F": numpy.float32(2.5)})
            self.assertEqual([file.get(1)[name] for name in ("P", "M", "F")],
                             [-5, decimal.Decimal("7.00"), 2.5])
            file.put(numpy.int64(41), {"P": 8})
            self.assertEqual(file.get(41)["P"], 8)
            with self.assertRaises(q9dos.Error) as caught:
                file.put(1, {"W": decimal.Decimal("1E+10000000")})
            self.assertEqual(caught.exception.number, 13)


if __name__ == "__main__":
    unittest.main()
