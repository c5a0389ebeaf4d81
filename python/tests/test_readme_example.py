import re
import subprocess
import sys
import unittest

from support import ROOT

EXAMPLE = ROOT / "examples" / "python_example.py"


class ReadmeExampleTest(unittest.TestCase):
    def test_the_readme_shows_the_example_file(self):
        readme = (ROOT / "README.md").read_text(encoding="utf-8")
        blocks = re.findall(r"```python\n(.*?)```", readme, re.S)
        self.assertIn(EXAMPLE.read_text(encoding="utf-8"), blocks)

    def test_the_example_runs_from_the_source_tree(self):
        done = subprocess.run([sys.executable, str(EXAMPLE)], cwd=ROOT,
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = done.stdout.splitlines()
        self.assertIn("Ann", lines)
        self.assertTrue(any(line.startswith("2500 customers,") for line in lines),
                        done.stdout)


if __name__ == "__main__":
    unittest.main()
