"""DataFrames back into files: by position or key, new rows appended, all
or nothing."""
import math
import unittest

import pandas

import q9dos

from support import CUSTOMER_COUNT, CUSTOMERS_LAYOUT, RECORD_SIZE, ScratchCase


class FrameWriteTest(ScratchCase):
    def setUp(self):
        super().setUp()
        self.path = self.copy_of_customers()
        self.before = self.path.read_bytes()

    def record(self, data, position):
        return data[position - 1:position - 1 + RECORD_SIZE]

    def test_changed_rows_go_back_by_position_and_new_rows_are_appended(self):
        frame = q9dos.read_dataframe(self.path, CUSTOMERS_LAYOUT,
                                     columns=["ID", "ORDERS", "BALANCE"], positions=True)
        changed = frame.iloc[[0, 7, 2499]].copy()
        changed["ORDERS"] += 1
        changed.loc[changed.index[1], "BALANCE"] = 12.5
        new = pandas.DataFrame({"position": [math.nan], "ID": [999999], "ORDERS": [3],
                                "BALANCE": [-0.25]})
        first = q9dos.update_dataframe(self.path, CUSTOMERS_LAYOUT,
                                       pandas.concat([changed, new]))
        self.assertEqual(first, CUSTOMER_COUNT * RECORD_SIZE + 1)
        after = q9dos.read_dataframe(self.path, CUSTOMERS_LAYOUT,
                                     columns=["ID", "ORDERS", "BALANCE"], positions=True)
        self.assertEqual(len(after), CUSTOMER_COUNT + 1)
        for index in (0, 7, 2499):
            self.assertEqual(after["ORDERS"][index], frame["ORDERS"][index] + 1)
        self.assertEqual(after["BALANCE"][7], 12.5)
        self.assertEqual(list(after.iloc[-1][["ID", "ORDERS", "BALANCE"]]),
                         [999999, 3, -0.25])
        # Every other record keeps its bytes.
        data = self.path.read_bytes()
        for position in (151, 301, 1 + 2498 * RECORD_SIZE):
            self.assertEqual(self.record(data, position), self.record(self.before, position))

    def test_rows_go_back_by_a_key_column(self):
        frame = pandas.DataFrame({"ID": [100001, 424242], "STATUS": [2, 1]})
        with self.assertRaises(q9dos.Error) as caught:
            q9dos.update_dataframe(self.path, CUSTOMERS_LAYOUT, frame, key="ID",
                                   append=False)
        self.assertEqual(caught.exception.number, 87)
        self.assertEqual(self.path.read_bytes(), self.before)
        q9dos.update_dataframe(self.path, CUSTOMERS_LAYOUT, frame, key="ID")
        with q9dos.open(self.path, CUSTOMERS_LAYOUT) as file:
            self.assertEqual(file.get(1)["STATUS"], 2)
            self.assertEqual(file.get(1 + CUSTOMER_COUNT * RECORD_SIZE)["ID"], 424242)

    def test_a_row_that_cannot_be_written_writes_none(self):
        frame = q9dos.read_dataframe(self.path, CUSTOMERS_LAYOUT, columns=["ORDERS"],
                                     positions=True).iloc[:3].copy()
        frame["ORDERS"] = [1, 2, 70000]  # beyond a ushort
        for writes in (lambda: q9dos.update_dataframe(self.path, CUSTOMERS_LAYOUT, frame),
                       lambda: q9dos.write_dataframe(self.path, CUSTOMERS_LAYOUT,
                                                     frame.drop(columns="position"))):
            with self.assertRaises(q9dos.Error):
                writes()
            self.assertEqual(self.path.read_bytes(), self.before)
        with self.assertRaises(q9dos.Error) as caught:
            q9dos.write_dataframe(self.path, CUSTOMERS_LAYOUT,
                                  pandas.DataFrame({"NOPE": [1]}))
        self.assertIn("NOPE", str(caught.exception))

    def test_a_frame_written_into_a_new_file_reads_back(self):
        frame = q9dos.read_dataframe(self.path, CUSTOMERS_LAYOUT,
                                     columns=["ID", "NAME.LAST", "BALANCE"])
        target = self.folder / "new.dat"
        self.assertEqual(q9dos.write_dataframe(target, CUSTOMERS_LAYOUT, frame, create=True),
                         1)
        back = q9dos.read_dataframe(target, CUSTOMERS_LAYOUT,
                                    columns=["ID", "NAME.LAST", "BALANCE"])
        pandas.testing.assert_frame_equal(back, frame)


if __name__ == "__main__":
    unittest.main()
