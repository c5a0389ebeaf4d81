"""Two processes writing one record at once: one puts STATUS over and over,
the other adds to ORDERS with update(); no change of either is lost."""
import subprocess
import sys
import unittest

import q9dos

from support import CUSTOMERS_LAYOUT, ScratchCase

INCREMENTS = 300
POSITION = 151  # the second customer, ORDERS 187

# Puts STATUS into the record until the file `stop` exists; prints "ready"
# before the first put and the number of puts at the end.
STATUS_WRITER = """
import os, sys, q9dos
path, layout, stop, position = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
puts = 0
with q9dos.open(path, layout, mode="shared") as file:
    print("ready", flush=True)
    while not os.path.exists(stop) and puts < 1000000:
        file.put(position, {"STATUS": puts % 4})
        puts += 1
print(puts)
"""


class ConcurrentWriteTest(ScratchCase):
    def test_puts_and_updates_of_other_columns_lose_nothing(self):
        path = self.copy_of_customers()
        stop = self.folder / "stop"
        writer = subprocess.Popen([sys.executable, "-c", STATUS_WRITER, str(path),
                                   str(CUSTOMERS_LAYOUT), str(stop), str(POSITION)],
                                  stdout=subprocess.PIPE, text=True)
        try:
            self.assertEqual(writer.stdout.readline().strip(), "ready")
            with q9dos.open(path, CUSTOMERS_LAYOUT, mode="shared") as file:
                for _ in range(INCREMENTS):
                    file.update(POSITION, lambda record: {"ORDERS": record["ORDERS"] + 1})
        finally:
            stop.touch()
            output, _ = writer.communicate()
        self.assertEqual(writer.returncode, 0)
        puts = int(output)
        self.assertGreater(puts, 0)
        with q9dos.open(path, CUSTOMERS_LAYOUT) as file:
            record = file.get(POSITION)
        self.assertEqual(record["ORDERS"], 187 + INCREMENTS)
        self.assertEqual(record["STATUS"], (puts - 1) % 4)


if __name__ == "__main__":
    unittest.main()
