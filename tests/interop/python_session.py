"""The dosfile extension in Python's sqlite3 module, on a copy of
examples/customers.dat in the current folder:
    python3 python_session.py BIN_DIR
Every step asserts its result; the file is checked after the writes that
must not reach it."""
import sqlite3
import sys

bin_dir = sys.argv[1]
db = sqlite3.connect(":memory:", isolation_level=None)
db.enable_load_extension(True)
db.load_extension(bin_dir + "/dosfile")
db.execute("CREATE VIRTUAL TABLE c USING dosfile('customers.dat', 'customers.layout')")


def rows(sql, *args):
    return db.execute(sql, args).fetchall()


def file_bytes():
    with open("customers.dat", "rb") as f:
        return f.read()


assert rows("SELECT count(*), dos_sum(BALANCE) FROM c") == [(2500, 30464890.7)]
assert rows("SELECT ID, NAME_FIRST, ADDRESS_CITY FROM c WHERE rowid = ?", 301) == \
    [(100003, "Olga", "Porto")]
assert rows("SELECT ADDRESS_COUNTRY, count(*) FROM c WHERE BALANCE > CREDIT_LIMIT "
            "GROUP BY 1 ORDER BY 1 LIMIT 2") == [("AT", 79), ("DK", 84)]
assert [r[0] for r in rows("SELECT rowid FROM c ORDER BY rowid DESC LIMIT 2")] == \
    [374851, 374701]

cursor = db.execute("INSERT INTO c(ID, NAME_FIRST, BALANCE) VALUES (?, ?, ?)",
                    (200001, "Py", "10.05"))
assert cursor.lastrowid == 375001, cursor.lastrowid
db.execute("UPDATE c SET BALANCE = BALANCE * 2, STATUS = 1 WHERE rowid = ?", (375001,))
assert rows("SELECT ID, NAME_FIRST, BALANCE, STATUS FROM c WHERE rowid = 375001") == \
    [(200001, "Py", 20.1, 1)]

before = file_bytes()
for sql, message in [
        ("DELETE FROM c WHERE ID = 200001", "DELETE is refused"),
        ("UPDATE c SET ADDRESS_ZIP = '1234567890' WHERE ID = 200001",
         'column ADDRESS_ZIP (ZSTRING(8)): "1234567890" is longer than 7')]:
    try:
        db.execute(sql)
        raise AssertionError(sql + " succeeded")
    except sqlite3.DatabaseError as e:
        assert message in str(e), str(e)
    assert file_bytes() == before, sql

db.execute("BEGIN")
db.execute("INSERT INTO c(ID) VALUES (1)")
db.execute("UPDATE c SET STATUS = 2 WHERE rowid = 1")
assert rows("SELECT count(*) FROM c") == [(2502,)]
db.execute("ROLLBACK")
assert file_bytes() == before
assert rows("SELECT count(*) FROM c") == [(2501,)]
print("python session: ok")
