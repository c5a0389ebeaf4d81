#!/usr/bin/env python3
"""An ODBC data source of the SQLite ODBC driver that loads dosfile
(LoadExt=) reads and updates a DOS file: unixODBC's isql, then pyodbc.

    odbc_dsn_test.py DOSFILE_MODULE SOURCE_DIR

The driver entry and the DSN live in a temporary folder (ODBCSYSINI,
ODBCINI), so nothing is written to /etc or $HOME. The DSN's database is a
temporary SQLite file: isql creates the dosfile table in it, and pyodbc
finds it there. A second DSN's database lies in a folder of its own: the
table that isql makes there over the same file works in that session,
and comes back from the stored schema refused, reading and writing, until
the environment variable Q9_SQL_FOLDERS or dos_allow_folder() allows the
file's folder. The test checks the DOS file's bytes afterwards: the two
updated fields changed, and nothing else. Exits 77 (skipped) when isql,
the SQLite ODBC driver or pyodbc is not installed."""
import glob
import os
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77
RECORD = 150       # examples/customers.layout
STATUS_AT = 143    # byte
ORDERS_AT = 113    # ushort, little-endian


def skip(why):
    print(f"skipped: {why}")
    sys.exit(SKIPPED)


def expect(what, wanted, got):
    if wanted != got:
        sys.exit(f"FAILED: {what}: wanted {wanted!r}, got {got!r}")


def run_isql(dsn, statements, env=None):
    """isql in batch mode; -v prints the driver's error messages."""
    return subprocess.run(["isql", "-b", "-v", "-d|", dsn],
                          input="\n".join(statements) + "\n",
                          capture_output=True, text=True, timeout=60, env=env)


def check_stored_table_is_refused(work, data, layout):
    """A database in its own folder, with a table over a file outside it."""
    elsewhere = os.path.join(work, "elsewhere")
    os.mkdir(elsewhere)
    made = run_isql("elsewhere", [
        f"CREATE VIRTUAL TABLE s USING dosfile('{data}', '{layout}')",
        "SELECT count(*) FROM s",
    ])
    expect("isql's count in the session that made the table (stderr: " + made.stderr + ")",
           (0, ["2500"]), (made.returncode, made.stdout.split()))
    for statement in ("SELECT count(*) FROM s", "INSERT INTO s(ID) VALUES (7)"):
        refused = run_isql("elsewhere", [statement])
        said = refused.stdout + refused.stderr
        expect(f"{statement} on the stored table is refused (isql said: {said})",
               (True, True, True),
               ("comes from the database's stored schema" in said,
                f"({os.path.realpath(data)}) lies outside" in said,
                "Q9_SQL_FOLDERS" in said))
    allowed = run_isql("elsewhere", ["SELECT count(*) FROM s"],
                       env=dict(os.environ, Q9_SQL_FOLDERS=work))
    expect("isql's count with the folder in Q9_SQL_FOLDERS (stderr: " + allowed.stderr + ")",
           (0, ["2500"]), (allowed.returncode, allowed.stdout.split()))
    allowed = run_isql("elsewhere", [f"SELECT dos_allow_folder('{work}')",
                                     "SELECT count(*) FROM s"])
    expect("isql's count after dos_allow_folder() (stderr: " + allowed.stderr + ")",
           (0, [os.path.realpath(work), "2500"]),
           (allowed.returncode, allowed.stdout.split()))


def sqlite_odbc_driver():
    for pattern in ("/usr/lib/*/odbc/libsqlite3odbc.so", "/usr/lib/odbc/libsqlite3odbc.so"):
        found = glob.glob(pattern)
        if found:
            return found[0]
    return None


def main():
    module, source = os.path.abspath(sys.argv[1]), sys.argv[2]
    driver = sqlite_odbc_driver()
    if shutil.which("isql") is None:
        skip("unixODBC's isql is not installed (scripts/setup native installs unixodbc)")
    if driver is None:
        skip("the SQLite ODBC driver is not installed (libsqliteodbc)")
    try:
        import pyodbc
    except ImportError:
        skip("pyodbc is not installed (python3-pyodbc)")

    work = tempfile.mkdtemp(prefix="q9odbc-")
    try:
        data = os.path.join(work, "customers.dat")
        layout = os.path.join(work, "customers.layout")
        shutil.copy(os.path.join(source, "examples", "customers.dat"), data)
        shutil.copy(os.path.join(source, "examples", "customers.layout"), layout)
        with open(data, "rb") as f:
            before = f.read()
        with open(os.path.join(work, "odbcinst.ini"), "w") as f:
            f.write(f"[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver={driver}\n")
        with open(os.path.join(work, "odbc.ini"), "w") as f:
            f.write(f"[dosfiles]\nDriver=SQLite3\nDatabase={work}/catalog.db\n"
                    f"LoadExt={module}\n"
                    f"[elsewhere]\nDriver=SQLite3\nDatabase={work}/elsewhere/catalog.db\n"
                    f"LoadExt={module}\n")
        os.environ["ODBCSYSINI"] = work
        os.environ["ODBCINI"] = os.path.join(work, "odbc.ini")

        statements = "\n".join([
            f"CREATE VIRTUAL TABLE c USING dosfile('{data}', '{layout}')",
            "SELECT count(*) FROM c",
            "SELECT rowid, ID, NAME_LAST, STATUS FROM c WHERE rowid = 151",
            "UPDATE c SET STATUS = 2 WHERE rowid = 151",
        ]) + "\n"
        isql = subprocess.run(["isql", "-b", "-d|", "dosfiles"], input=statements,
                              capture_output=True, text=True, timeout=60)
        expect("isql's exit status (stderr: " + isql.stderr + ")", 0, isql.returncode)
        expect("isql's rows", ["2500", "151|100002|Andersen|0"],
               isql.stdout.split())

        connection = pyodbc.connect("DSN=dosfiles")
        cursor = connection.cursor()
        expect("pyodbc count and status", (2500, 2),
               tuple(cursor.execute("SELECT count(*), max(STATUS * (rowid = 151)) "
                                    "FROM c").fetchone()))
        cursor.execute("UPDATE c SET ORDERS = 777 WHERE rowid = ?", 301)
        connection.commit()
        expect("pyodbc reads its update", 777,
               cursor.execute("SELECT ORDERS FROM c WHERE rowid = 301").fetchone()[0])
        connection.close()

        check_stored_table_is_refused(work, data, layout)

        wanted = bytearray(before)
        wanted[RECORD + STATUS_AT] = 2
        wanted[2 * RECORD + ORDERS_AT:2 * RECORD + ORDERS_AT + 2] = (777).to_bytes(2, "little")
        with open(data, "rb") as f:
            after = f.read()
        changed = [i for i in range(max(len(after), len(wanted)))
                   if i >= len(after) or i >= len(wanted) or after[i] != wanted[i]]
        expect("bytes that differ from the two updates", [], changed[:10])
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("odbc: isql and pyodbc read and updated the DOS file through the DSN; "
          "a stored table outside its database's folder was refused until allowed")


if __name__ == "__main__":
    main()
