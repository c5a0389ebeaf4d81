"""Reads a customer file into a pandas DataFrame through the installed q9dos
module and prints the number of records and the exact sum of BALANCE.

    python3 balance.py FILE LAYOUT
"""
import sys

import q9dos


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: balance.py FILE LAYOUT")
    frame = q9dos.read_dataframe(sys.argv[1], sys.argv[2],
                                 columns=["ID", "BALANCE"], decimals="exact")
    print(f"module {q9dos.__file__}")
    print(f"records {len(frame)} BALANCE {sum(frame['BALANCE'])}")


if __name__ == "__main__":
    main()
