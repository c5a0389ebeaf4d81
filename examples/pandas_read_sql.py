# A DOS file as a pandas DataFrame, through the dosfile SQLite module:
#   python3 pandas_read_sql.py PATH/TO/dosfile customers.dat customers.layout
import sqlite3
import sys

import pandas

module, data, layout = sys.argv[1:4]
con = sqlite3.connect(":memory:")
con.enable_load_extension(True)
con.load_extension(module)  # dosfile.so (Linux) or dosfile.dll (Windows)
con.enable_load_extension(False)
con.execute(f"CREATE VIRTUAL TABLE customers USING dosfile('{data}', '{layout}')")
frame = pandas.read_sql(
    "SELECT rowid AS position, ID, NAME_LAST, SINCE, BALANCE FROM customers",
    con, index_col="position")
print(frame.head(3))
print(f"{len(frame)} rows, BALANCE sum {frame['BALANCE'].sum():.2f}")
