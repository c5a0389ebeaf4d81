import decimal
import os
import subprocess
import sys
import unittest

import q9dos

from support import CUSTOMERS, CUSTOMERS_LAYOUT, RECORD_SIZE, ROOT, ScratchCase, program


class OpenErrorTest(ScratchCase):
    def test_a_missing_file_is_error_2_with_its_name(self):
        missing = self.folder / "missing.dat"
        with self.assertRaises(q9dos.Error) as caught:
            q9dos.open(missing, CUSTOMERS_LAYOUT)
        error = caught.exception
        self.assertEqual(error.number, 2)
        self.assertIsInstance(error, OSError)
        self.assertIn("missing.dat", str(error))
        self.assertIn("error 2", str(error))
        self.assertFalse(missing.exists())

    def test_create_makes_a_missing_file(self):
        path = self.folder / "new.dat"
        with q9dos.open(path, CUSTOMERS_LAYOUT, mode="exclusive", create=True) as file:
            self.assertEqual(file.append({"ID": 7}), 1)
        self.assertEqual(path.stat().st_size, RECORD_SIZE)

    def test_an_unknown_mode_is_refused(self):
        with self.assertRaises(q9dos.Error) as caught:
            q9dos.open(CUSTOMERS, CUSTOMERS_LAYOUT, mode="rw")
        self.assertEqual(caught.exception.number, 87)
        self.assertIn("'rw'", str(caught.exception))

    def test_a_library_that_is_not_there_is_named(self):
        done = subprocess.run(
            [sys.executable, "-c", "import q9dos; q9dos.version()"],
            env=dict(os.environ, Q9DOS_LIBRARY="/no/such/libq9dos.so",
                     PYTHONPATH=str(ROOT / "python")),
            capture_output=True, text=True)
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("/no/such/libq9dos.so", done.stderr)
        self.assertIn("Q9DOS_LIBRARY", done.stderr)


class WriteErrorTest(ScratchCase):
    """Every refused write leaves the file's bytes as they were."""

    def setUp(self):
        super().setUp()
        self.path = self.copy_of_customers()
        self.before = self.path.read_bytes()

    def assert_file_unchanged(self, why):
        self.assertEqual(self.path.read_bytes(), self.before, why)

    def test_values_a_column_cannot_hold(self):
        cases = [
            ({"STATUS": 300}, "a byte above 255"),
            ({"ID": -1}, "a negative ulong"),
            ({"ORDERS": 70000}, "a ushort above 65535"),
            ({"BALANCE": decimal.Decimal("1234567890.00")}, "ten digits before the point of (11,2)"),
            ({"BALANCE": decimal.Decimal("1.234")}, "three places in a column of two"),
            ({"CREDIT_LIMIT": "lots"}, "text that is no number"),
            ({"ORDERS": [1]}, "a list"),
            ({"NAME.FIRST": 12}, "a number for text"),
            ({"KEY": b"ab"}, "two bytes for four"),
            ({"ORDERS": 1, "STATUS": 256}, "a good value before a bad one"),
            ({"NO_SUCH_COLUMN": 1}, "a column the layout does not have"),
        ]
        with q9dos.open(self.path, CUSTOMERS_LAYOUT, mode="shared") as file:
            for values, why in cases:
                with self.subTest(why):
                    with self.assertRaises(q9dos.Error) as caught:
                        file.put(RECORD_SIZE + 1, values)
                    self.assertNotEqual(caught.exception.number, 0)
                    self.assertIn(f"error {caught.exception.number}", str(caught.exception))
                    with self.assertRaises(q9dos.Error):
                        file.append(values)
                    self.assertEqual(len(file), len(self.before) // RECORD_SIZE)
            self.assertEqual(file.get(RECORD_SIZE + 1)["ORDERS"], 187)
        self.assert_file_unchanged("after refused values")

    def test_number_13_for_a_value_out_of_range(self):
        with q9dos.open(self.path, CUSTOMERS_LAYOUT, mode="shared") as file:
            with self.assertRaises(q9dos.Error) as caught:
                file.put(1, {"STATUS": 300})
        self.assertEqual(caught.exception.number, 13)
        self.assert_file_unchanged("a byte above 255")

    def test_positions_where_no_record_starts(self):
        cases = [
            (len(self.before) + 1, "just past the end"),
            (RECORD_SIZE + 2, "inside the second record"),
            (0, "before the first byte"),
            (-RECORD_SIZE + 1, "a negative position"),
            (2**32 + 1, "beyond the driver's 32-bit positions"),
            (2**64 + RECORD_SIZE + 1, "2**64 past the second record"),
            (2**70, "beyond any 64-bit number"),
        ]
        with q9dos.open(self.path, CUSTOMERS_LAYOUT, mode="shared") as file:
            for position, why in cases:
                with self.subTest(why):
                    with self.assertRaises(q9dos.Error) as caught:
                        file.put(position, {"STATUS": 1})
                    self.assertEqual(caught.exception.number, 87)
                    self.assertIn(str(position), str(caught.exception))
                    if not 1 <= position < 2**32:
                        with self.assertRaises(q9dos.Error) as caught:
                            file.get(position)
                        self.assertEqual(caught.exception.number, 87)
            with self.assertRaises(TypeError):
                file.put(1.0, {"STATUS": 1})
        self.assert_file_unchanged("puts where no record starts")

    def test_writes_meeting_another_programs_lock_fail_as_busy(self):
        holder = subprocess.Popen([program(), "run", "--file", str(self.path), "-l",
                                   str(CUSTOMERS_LAYOUT)], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True)
        try:
            holder.stdin.write("open 0x42\nlock\n")
            holder.stdin.flush()
            self.assertIn("OP_OPEN -> ok", holder.stdout.readline())
            self.assertIn("OP_LOCK -> ok", holder.stdout.readline())
            with q9dos.open(self.path, CUSTOMERS_LAYOUT, mode="shared",
                            lock_wait=0) as file:
                writes = [("put", lambda: file.put(1, {"STATUS": 1})),
                          ("update", lambda: file.update(1, lambda r: {"STATUS": 1})),
                          ("append", lambda: file.append({"ID": 1}))]
                for name, write in writes:
                    with self.subTest(name), self.assertRaises(q9dos.Error) as caught:
                        write()
                    self.assertEqual(caught.exception.number, 32)
                    self.assertIn("busy", str(caught.exception))
        finally:
            holder.communicate("unlock\nclose\n")
        self.assertEqual(holder.returncode, 0)
        self.assert_file_unchanged("writes while another program held the lock")

    def test_writes_to_a_file_opened_read_only(self):
        with q9dos.open(self.path, CUSTOMERS_LAYOUT) as file:
            for write in (lambda: file.put(1, {"STATUS": 1}),
                          lambda: file.append({"ID": 1})):
                with self.assertRaises(q9dos.Error) as caught:
                    write()
                self.assertNotEqual(caught.exception.number, 0)
        self.assert_file_unchanged("writes in mode 0x40")

    def test_a_closed_file_refuses_every_use(self):
        file = q9dos.open(self.path, CUSTOMERS_LAYOUT, mode="shared")
        file.close()
        file.close()
        uses = [("get", lambda: file.get(1)), ("put", lambda: file.put(1, {"STATUS": 1})),
                ("append", lambda: file.append({})), ("iterate", lambda: list(file)),
                ("len", lambda: len(file)), ("next", file.next),
                ("to_numpy", file.to_numpy)]
        for name, use in uses:
            with self.subTest(name), self.assertRaises(q9dos.Error) as caught:
                use()
            self.assertEqual(caught.exception.number, 91)
            self.assertIn("closed", str(caught.exception))
        self.assert_file_unchanged("a closed file")


if __name__ == "__main__":
    unittest.main()
