import decimal
import unittest

import q9dos

from support import (CUSTOMER_COUNT, CUSTOMERS, CUSTOMERS_LAYOUT, RECORD_SIZE,
                     ScratchCase)

FIRST = {"ID": 100001, "NAME.FIRST": "Ines", "NAME.LAST": "Dubois",
         "ADDRESS.ZIP": "13985", "PHONE": "+30 97546577", "SINCE": 79054,
         "BALANCE": decimal.Decimal("5245.62"), "CREDIT_LIMIT": decimal.Decimal(5000),
         "ORDERS": 262, "MONTHLY[1]": 28, "STATUS": 0, "BRANCH": decimal.Decimal(75410)}


class ReadTest(unittest.TestCase):
    def setUp(self):
        self.file = q9dos.open(CUSTOMERS, CUSTOMERS_LAYOUT)
        self.addCleanup(self.file.close)

    def test_records_are_dicts_of_typed_values(self):
        first = next(iter(self.file))
        self.assertEqual({name: first[name] for name in FIRST}, FIRST)
        self.assertIsInstance(first["BALANCE"], decimal.Decimal)
        self.assertAlmostEqual(first["DISCOUNT"], 0.1, places=6)
        self.assertNotIn("KEY", first)  # an overlay of ID

    def test_forward_and_backward_walks_see_the_same_records(self):
        forward = [record["ID"] for record in self.file]
        self.assertEqual(len(forward), CUSTOMER_COUNT)
        self.assertEqual([record["ID"] for record in reversed(self.file)], forward[::-1])
        self.assertEqual(len(self.file), CUSTOMER_COUNT)
        self.assertEqual(self.file.size, CUSTOMER_COUNT * RECORD_SIZE)

    def test_records_at_positions(self):
        cases = [(1, 100001), (RECORD_SIZE + 1, 100002),
                 ((CUSTOMER_COUNT - 1) * RECORD_SIZE + 1, 100000 + CUSTOMER_COUNT)]
        for position, id_ in cases:
            with self.subTest(position=position):
                self.assertEqual(self.file.get(position)["ID"], id_)
                self.assertEqual(self.file.position, position)
        self.assertIsNone(self.file.get(CUSTOMER_COUNT * RECORD_SIZE + 1))

    def test_the_walk_goes_on_from_a_get(self):
        self.file.get(RECORD_SIZE + 1)
        self.assertEqual(self.file.next()["ID"], 100003)
        self.assertEqual(self.file.previous()["ID"], 100002)
        self.file.rewind()
        self.assertEqual(self.file.next()["ID"], 100001)
        self.file.seek_end()
        self.assertEqual(self.file.previous()["ID"], 100000 + CUSTOMER_COUNT)
        self.assertIsNone(self.file.next())

    def test_chosen_columns_include_an_overlay(self):
        with q9dos.open(CUSTOMERS, CUSTOMERS_LAYOUT, columns=["ID", "KEY"]) as file:
            self.assertEqual(file.get(1), {"ID": 100001,
                                           "KEY": (100001).to_bytes(4, "little")})

    def test_items_give_positions(self):
        positions = [position for position, _ in self.file.items()]
        self.assertEqual(positions[:3], [1, 151, 301])


class WriteTest(ScratchCase):
    def setUp(self):
        super().setUp()
        self.path = self.copy_of_customers()

    def test_put_changes_only_the_columns_given(self):
        with q9dos.open(self.path, CUSTOMERS_LAYOUT, mode="shared") as file:
            before = file.get(151)
            file.put(151, {"NAME.FIRST": "Zoe", "BALANCE": decimal.Decimal("-12.50"),
                           "ORDERS": 7, "DISCOUNT": 0.25, "MONTHLY[12]": -3})
        with q9dos.open(self.path, CUSTOMERS_LAYOUT) as file:
            after = file.get(151)
        changed = {"NAME.FIRST": "Zoe", "BALANCE": decimal.Decimal("-12.5"), "ORDERS": 7, "DISCOUNT": 0.25,
                   "MONTHLY[12]": -3}
        self.assertEqual({name: after[name] for name in changed}, changed)
        self.assertEqual({k: v for k, v in after.items() if k not in changed},
                         {k: v for k, v in before.items() if k not in changed})

    def test_put_keeps_another_programs_change_of_other_columns(self):
        with q9dos.open(self.path, CUSTOMERS_LAYOUT, mode="shared") as mine, \
                q9dos.open(self.path, CUSTOMERS_LAYOUT, mode="shared") as theirs:
            self.assertEqual(mine.get(151)["ORDERS"], 187)
            theirs.put(151, {"ORDERS": 999})
            mine.put(151, {"STATUS": 2})
            self.assertEqual(theirs.get(151)["ORDERS"], 999)
            self.assertEqual(theirs.get(151)["STATUS"], 2)

    def test_update_computes_again_from_a_record_changed_meanwhile(self):
        with q9dos.open(self.path, CUSTOMERS_LAYOUT, mode="shared") as mine, \
                q9dos.open(self.path, CUSTOMERS_LAYOUT, mode="shared") as theirs:
            seen = []

            def add_one(record):
                seen.append((record["ORDERS"], record["STATUS"]))
                if len(seen) == 1:  # another program writes between read and write
                    theirs.put(151, {"ORDERS": 500, "STATUS": 3})
                return {"ORDERS": record["ORDERS"] + 1}

            written = mine.update(151, add_one)
            self.assertEqual(seen, [(187, 0), (500, 3)])
            self.assertEqual((written["ORDERS"], written["STATUS"]), (501, 3))
            self.assertEqual(mine.update(151, lambda record: None)["ORDERS"], 501)
        with q9dos.open(self.path, CUSTOMERS_LAYOUT) as file:
            self.assertEqual(file.get(151)["ORDERS"], 501)
            self.assertEqual(file.get(151)["NAME.FIRST"], "Ann")

    def test_raw_bytes_of_an_overlay_rewrite_the_field_below(self):
        with q9dos.open(self.path, CUSTOMERS_LAYOUT, mode="shared",
                        columns=["ID", "KEY", "NAME.FIRST"]) as file:
            file.put(151, {"KEY": (123456).to_bytes(4, "little")})
            self.assertEqual(file.get(151), {"ID": 123456, "KEY": (123456).to_bytes(4, "little"),
                                             "NAME.FIRST": "Ann"})

    def test_text_in_a_code_page(self):
        layout = q9dos.Layout.load(CUSTOMERS_LAYOUT, encoding="850")
        with q9dos.open(self.path, layout, mode="shared") as file:
            file.put(1, {"NAME.FIRST": "Zoë"})
        raw = self.path.read_bytes()
        self.assertEqual(raw[4:16], "Zoë".encode("cp850").ljust(12, b" "))
        with q9dos.open(self.path, layout) as file:
            self.assertEqual(file.get(1)["NAME.FIRST"], "Zoë")
        # The same code page named when opening by the layout file's path.
        with q9dos.open(self.path, CUSTOMERS_LAYOUT, mode="shared", encoding="cp850") as file:
            self.assertEqual(file.get(1)["NAME.FIRST"], "Zoë")
            file.put(1, {"NAME.LAST": "Zürich"})
        self.assertEqual(self.path.read_bytes()[16:32], "Zürich".encode("cp850").ljust(16, b" "))
        with q9dos.open(self.path, CUSTOMERS_LAYOUT) as file:
            self.assertTrue(file.get(1)["NAME.FIRST"].startswith("hex:"))
            with self.assertRaises(q9dos.Error) as caught:
                q9dos.open(self.path, layout, encoding="1252")
            self.assertIn("encoding", str(caught.exception))

    def test_append_returns_the_new_position_and_clears_what_is_left_out(self):
        with q9dos.open(self.path, CUSTOMERS_LAYOUT, mode="shared") as file:
            position = file.append({"ID": 999999, "NAME.LAST": "Appended",
                                    "BALANCE": "1234.5", "CREDIT_LIMIT": 100})
            self.assertEqual(position, CUSTOMER_COUNT * RECORD_SIZE + 1)
            self.assertEqual(len(file), CUSTOMER_COUNT + 1)
        with q9dos.open(self.path, CUSTOMERS_LAYOUT) as file:
            last = next(reversed(file))
        self.assertEqual((last["ID"], last["NAME.LAST"], last["NAME.FIRST"]),
                         (999999, "Appended", ""))
        self.assertEqual((last["BALANCE"], last["CREDIT_LIMIT"], last["ORDERS"]),
                         (decimal.Decimal("1234.50"), 100, 0))

    def test_writes_during_a_walk_do_not_move_it(self):
        with q9dos.open(self.path, CUSTOMERS_LAYOUT, mode="exclusive") as file:
            seen = 0
            for position, record in file.items():
                file.put(position, {"STATUS": 2})
                if seen == 0:
                    file.append({"ID": 1})
                    file.get(RECORD_SIZE * 100 + 1)
                seen += 1
            self.assertEqual(seen, CUSTOMER_COUNT + 1)
            self.assertEqual({record["STATUS"] for record in file}, {2})


if __name__ == "__main__":
    unittest.main()
