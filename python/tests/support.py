"""What the tests share: the source tree's examples, the built q9dos
program beside the library that Q9DOS_LIBRARY names, and scratch copies."""
import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
CUSTOMERS = ROOT / "examples" / "customers.dat"
CUSTOMERS_LAYOUT = ROOT / "examples" / "customers.layout"
CUSTOMER_COUNT = 2500
RECORD_SIZE = 150


def program():
    """The q9dos program built beside the library."""
    library = os.environ.get("Q9DOS_LIBRARY")
    if not library:
        raise unittest.SkipTest("Q9DOS_LIBRARY is not set: no built q9dos to compare with")
    return str(Path(library).parent / "q9dos")


def export_csv(path=CUSTOMERS, layout=CUSTOMERS_LAYOUT):
    """`q9dos export --format csv` of the file, as text."""
    done = subprocess.run([program(), "export", str(path), "-l", str(layout),
                           "--format", "csv"], capture_output=True, text=True, check=True)
    return done.stdout


class ScratchCase(unittest.TestCase):
    """A test with a folder of its own, removed afterwards."""

    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="q9dos-py-"))
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def copy_of_customers(self):
        target = self.folder / "customers.dat"
        shutil.copyfile(CUSTOMERS, target)
        return target
