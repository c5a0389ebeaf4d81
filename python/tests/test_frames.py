import csv
import decimal
import io
import unittest
from unittest import mock

import numpy

import q9dos

from support import CUSTOMER_COUNT, CUSTOMERS, CUSTOMERS_LAYOUT, ScratchCase, export_csv


class DataFrameTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.rows = list(csv.DictReader(io.StringIO(export_csv())))
        cls.frame = q9dos.read_dataframe(CUSTOMERS, CUSTOMERS_LAYOUT)

    def test_rows_and_balance_sum_equal_the_export(self):
        self.assertEqual(len(self.frame), len(self.rows))
        self.assertEqual(len(self.frame), CUSTOMER_COUNT)
        exact = sum(decimal.Decimal(row["BALANCE"]) for row in self.rows)
        self.assertAlmostEqual(self.frame["BALANCE"].sum(), float(exact), delta=1e-6)
        exact_frame = q9dos.read_dataframe(CUSTOMERS, CUSTOMERS_LAYOUT,
                                           columns=["BALANCE"], decimals="exact")
        self.assertEqual(sum(exact_frame["BALANCE"]), exact)

    def test_every_value_equals_the_export(self):
        self.assertEqual(list(self.frame.columns), list(self.rows[0].keys()))
        kinds = {c.name: c for c in q9dos.Layout.load(CUSTOMERS_LAYOUT).columns}
        for name in self.frame.columns:
            exported = [row[name] for row in self.rows]
            column = kinds[name]
            with self.subTest(name):
                if column.kind == q9dos.Kind.TEXT:
                    self.assertEqual(list(self.frame[name]), exported)
                elif column.kind == q9dos.Kind.REAL:
                    numpy.testing.assert_allclose(self.frame[name],
                                                  [float(v) for v in exported], rtol=1e-6)
                else:  # an integer, or a decimal: the nearest float64 to its text
                    self.assertEqual(list(self.frame[name]),
                                     [float(v) if "." in v else int(v) for v in exported])

    def test_column_types(self):
        arrays = q9dos.read_numpy(CUSTOMERS, CUSTOMERS_LAYOUT,
                                  columns=["ID", "BALANCE", "CREDIT_LIMIT", "DISCOUNT",
                                           "NAME.LAST", "KEY"])
        self.assertEqual({name: array.dtype.kind for name, array in arrays.items()},
                         {"ID": "i", "BALANCE": "f", "CREDIT_LIMIT": "i", "DISCOUNT": "f",
                          "NAME.LAST": "O", "KEY": "O"})
        self.assertEqual(arrays["NAME.LAST"][0], "Dubois")
        self.assertEqual(arrays["KEY"][0], (100001).to_bytes(4, "little"))


class BatchTest(ScratchCase):
    def test_batches_of_any_size_give_the_same_columns(self):
        with q9dos.open(CUSTOMERS, CUSTOMERS_LAYOUT) as file:
            whole = file.to_numpy(decimals="exact")
            records = list(file)
            for batch in (1, 7, CUSTOMER_COUNT - 1, CUSTOMER_COUNT, CUSTOMER_COUNT + 1):
                with self.subTest(batch=batch):
                    arrays = file.to_numpy(decimals="exact", batch=batch)
                    for name, array in whole.items():
                        self.assertEqual(list(arrays[name]), list(array), name)
        self.assertEqual([r["BALANCE"] for r in records], list(whole["BALANCE"]))
        self.assertEqual([r["NAME.FIRST"] for r in records], list(whole["NAME.FIRST"]))

    def test_arrays_grow_past_the_records_counted_at_the_start(self):
        # As when another program appends while the batches are read.
        expected = q9dos.read_numpy(CUSTOMERS, CUSTOMERS_LAYOUT)
        with mock.patch.object(q9dos.File, "record_count", property(lambda file: 3)):
            grown = q9dos.read_numpy(CUSTOMERS, CUSTOMERS_LAYOUT)
        for name, array in expected.items():
            self.assertEqual(list(grown[name]), list(array), name)

    def test_text_values_that_share_a_grouping_key_are_kept_apart(self):
        expected = q9dos.read_numpy(CUSTOMERS, CUSTOMERS_LAYOUT, columns=["NAME.LAST"])
        # Without mixing, a key is the last 8 bytes of a name: "Dubois" and
        # "Garcia" (blanks there) share it.
        with mock.patch.object(q9dos.text_columns._Grouping, "MIX", numpy.uint64(0)):
            mixed_up = q9dos.read_numpy(CUSTOMERS, CUSTOMERS_LAYOUT, columns=["NAME.LAST"])
        self.assertEqual(list(mixed_up["NAME.LAST"]), list(expected["NAME.LAST"]))
        self.assertEqual(len(set(expected["NAME.LAST"])), 24)

    def test_text_values_that_differ_only_in_their_last_byte_stay_apart(self):
        # 12 and 24 bytes: keys are made of 8-byte lanes, the last one
        # ending at the value's end.
        values = {"NAME.FIRST": ["Annemarie-Lu", "Annemarie-Lo"],
                  "ADDRESS.STREET": ["1 Long Station Road West", "1 Long Station Road Wesd"]}
        path = self.copy_of_customers()
        with q9dos.open(path, CUSTOMERS_LAYOUT, mode="shared") as file:
            for i, position in enumerate((1, 151)):
                file.put(position, {name: both[i] for name, both in values.items()})
        arrays = q9dos.read_numpy(path, CUSTOMERS_LAYOUT, columns=list(values))
        for name, both in values.items():
            self.assertEqual(list(arrays[name][:2]), both, name)

    def test_each_way_of_reading_text_gives_the_values_record_by_record(self):
        # The share limits decide after each batch how a text column is read
        # next: 0 keeps every column looked up among the values met before;
        # a huge share moves it to grouping or cutting after the first batch.
        text = [c.name for c in q9dos.Layout.load(CUSTOMERS_LAYOUT).columns
                if c.kind == q9dos.Kind.TEXT]
        with q9dos.open(CUSTOMERS, CUSTOMERS_LAYOUT) as file:
            records = list(file)
        ways = {"known throughout": (0, 0, {"known"}),
                "grouped after the first batch": (0, 10**9, {"known", "grouped"}),
                "cut after the first batch": (10**9, 0, {"known", "cut"})}
        original_take = q9dos.text_columns.Strings.take
        for name, (distinct_share, new_share, expected_ways) in ways.items():
            seen = set()

            def take(reader, offset, count):
                seen.add(reader.way)
                return original_take(reader, offset, count)

            with self.subTest(name), \
                    mock.patch.multiple(q9dos.text_columns, DISTINCT_SHARE=distinct_share,
                                        NEW_SHARE=new_share), \
                    mock.patch.object(q9dos.text_columns.Strings, "take", take):
                arrays = q9dos.read_numpy(CUSTOMERS, CUSTOMERS_LAYOUT, columns=text, batch=400)
                self.assertEqual(seen, expected_ways)
                for column in text:
                    self.assertEqual(list(arrays[column]), [r[column] for r in records], column)

    def test_progress_follows_each_batch(self):
        seen = []
        q9dos.read_numpy(CUSTOMERS, CUSTOMERS_LAYOUT, columns=["ID"], batch=1000,
                         progress=lambda done, total: seen.append((done, total)))
        self.assertEqual(seen, [(1000, CUSTOMER_COUNT), (2000, CUSTOMER_COUNT),
                                (CUSTOMER_COUNT, CUSTOMER_COUNT)])

    def test_an_empty_file_gives_empty_columns(self):
        path = self.folder / "empty.dat"
        path.write_bytes(b"")
        frame = q9dos.read_dataframe(path, CUSTOMERS_LAYOUT, columns=["ID", "NAME.LAST"])
        self.assertEqual((len(frame), list(frame.columns)), (0, ["ID", "NAME.LAST"]))

    def test_text_in_a_code_page_arrives_as_str(self):
        path = self.copy_of_customers()
        layout = q9dos.Layout.load(CUSTOMERS_LAYOUT, encoding="850")
        with q9dos.open(path, layout, mode="shared") as file:
            file.put(151, {"NAME.FIRST": "Zoë", "NAME.LAST": "Øster"})
        frame = q9dos.read_dataframe(path, CUSTOMERS_LAYOUT, columns=["NAME.FIRST", "NAME.LAST"],
                                     encoding="850")
        self.assertEqual(list(frame.iloc[1]), ["Zoë", "Øster"])
        self.assertEqual(frame["NAME.FIRST"][0], "Ines")

    def test_a_bad_decimal_fails_the_read_naming_its_position(self):
        path = self.copy_of_customers()
        data = bytearray(path.read_bytes())
        data[150 + 102] = 0xAB  # record 2's BALANCE: a packed digit that is no digit
        path.write_bytes(bytes(data))
        with self.assertRaises(q9dos.Error) as caught:
            q9dos.read_numpy(path, CUSTOMERS_LAYOUT, columns=["BALANCE"])
        self.assertEqual(caught.exception.number, 13)
        self.assertIn("151", str(caught.exception))

    def test_a_bad_decimal_reads_as_nan_or_none_when_asked_and_is_counted(self):
        path = self.copy_of_customers()
        data = bytearray(path.read_bytes())
        data[150 + 102] = 0xAB  # record 2's BALANCE
        path.write_bytes(bytes(data))
        with self.assertWarns(q9dos.BadValuesWarning):
            frame = q9dos.read_dataframe(path, CUSTOMERS_LAYOUT, columns=["ID", "BALANCE"],
                                         bad_values="null")
        self.assertEqual(frame.attrs["bad_values"], 1)
        self.assertTrue(numpy.isnan(frame["BALANCE"][1]))
        self.assertEqual(int(frame["BALANCE"].isna().sum()), 1)
        with self.assertWarns(q9dos.BadValuesWarning):
            exact = q9dos.read_numpy(path, CUSTOMERS_LAYOUT, columns=["BALANCE"],
                                     decimals="exact", bad_values="null")
        self.assertIsNone(exact["BALANCE"][1])
        self.assertEqual(exact.bad_values, 1)

    def test_bad_arguments(self):
        for arguments in ({"decimals": "double"}, {"batch": 0}, {"bad_values": "skip"}):
            with self.subTest(**arguments), self.assertRaises(q9dos.Error) as caught:
                q9dos.read_numpy(CUSTOMERS, CUSTOMERS_LAYOUT, **arguments)
            self.assertEqual(caught.exception.number, 87)


if __name__ == "__main__":
    unittest.main()
