import unittest

import q9dos
from q9dos import Kind

from support import CUSTOMERS_LAYOUT, RECORD_SIZE


class CustomerLayoutTest(unittest.TestCase):
    def setUp(self):
        self.layout = q9dos.Layout.load(CUSTOMERS_LAYOUT)

    def test_columns_name_every_element_with_its_bytes_and_kind(self):
        self.assertEqual(self.layout.record_size, RECORD_SIZE)
        self.assertEqual(len(self.layout.columns), 28)  # 16 fields, MONTHLY x12
        by_name = {column.name: column for column in self.layout.columns}
        cases = [
            # name, sql_name, offset, size, kind, places, overlay
            ("ID", "ID", 0, 4, Kind.INTEGER, 0, False),
            ("NAME.FIRST", "NAME_FIRST", 4, 12, Kind.TEXT, 0, False),
            ("ADDRESS.ZIP", "ADDRESS_ZIP", 72, 8, Kind.TEXT, 0, False),
            ("BALANCE", "BALANCE", 102, 6, Kind.DECIMAL, 2, False),
            ("CREDIT_LIMIT", "CREDIT_LIMIT", 108, 5, Kind.DECIMAL, 0, False),
            ("DISCOUNT", "DISCOUNT", 115, 4, Kind.REAL, 0, False),
            ("MONTHLY[2]", "MONTHLY_2", 121, 2, Kind.INTEGER, 0, False),
            ("KEY", "KEY", 0, 4, Kind.BYTES, 0, True),
        ]
        for name, sql_name, offset, size, kind, places, overlay in cases:
            with self.subTest(name):
                column = by_name[name]
                self.assertEqual((column.sql_name, column.offset, column.size, column.kind,
                                  column.places, column.overlay),
                                 (sql_name, offset, size, kind, places, overlay))
        self.assertIn("DECIMAL", by_name["BALANCE"].type.upper())

    def test_a_column_is_found_by_either_name_in_any_case(self):
        for name in ("NAME.FIRST", "NAME_FIRST", "name.first"):
            self.assertEqual(self.layout.column(name).name, "NAME.FIRST")
        with self.assertRaises(q9dos.Error) as caught:
            self.layout.column("NO_SUCH_COLUMN")
        self.assertIn("NO_SUCH_COLUMN", str(caught.exception))

    def test_data_columns_leave_out_overlays(self):
        names = [column.name for column in self.layout.data_columns()]
        self.assertNotIn("KEY", names)
        self.assertEqual(len(names), 27)

    def test_encoding_is_kept_and_an_unknown_one_refused(self):
        self.layout.encoding = "850"
        self.assertEqual(self.layout.encoding, "850")
        with self.assertRaises(q9dos.Error) as caught:
            self.layout.encoding = "no-such-code-page"
        self.assertNotEqual(caught.exception.number, 0)
        self.assertEqual(self.layout.encoding, "850")


class ParsedLayoutTest(unittest.TestCase):
    def test_text_parses_as_a_file_does(self):
        layout = q9dos.Layout.parse("record R\nA ulong\nB string(6)\n")
        self.assertEqual(layout.record_size, 10)
        self.assertEqual([c.name for c in layout.columns], ["A", "B"])

    def test_damaged_layouts_are_refused_with_a_sentence(self):
        cases = [
            ("record R\nA ulong\nB strng(6)\n", "an unknown type"),
            ("record R\nA string(\n", "a size cut short"),
            ("record R\ngroup G\nA byte\n", "a group never ended"),
            ("record R\nA byte\nA byte\n", "a name declared twice"),
            ("record R\nA byte over Z\n", "an overlay of no field"),
        ]
        for text, why in cases:
            with self.subTest(why):
                with self.assertRaises(q9dos.Error) as caught:
                    q9dos.Layout.parse(text)
                self.assertEqual(caught.exception.number, 13)
                self.assertRegex(str(caught.exception), r"^layout:\d+: .*error 13")

    def test_a_missing_layout_file_is_error_2(self):
        with self.assertRaises(q9dos.Error) as caught:
            q9dos.Layout.load(CUSTOMERS_LAYOUT.with_name("missing.layout"))
        self.assertEqual(caught.exception.number, 2)
        self.assertIn("missing.layout", str(caught.exception))


if __name__ == "__main__":
    unittest.main()
