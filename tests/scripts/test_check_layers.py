"""scripts/check_layers.py on small made-up src/ trees."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECKER = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check_layers.py"
FOLDERS = ["common", "platform", "startup", "release", "shell", "update", "ui", "main"]


def run_checker(files):
    """Runs the checker on a tree of every layer folder plus `files`
    (path below src/ -> list of headers it includes)."""
    with tempfile.TemporaryDirectory() as root:
        src = pathlib.Path(root) / "src"
        for folder in FOLDERS:
            (src / folder).mkdir(parents=True)
        for path, includes in files.items():
            text = "".join(f'#include "{header}"\n' for header in includes)
            (src / path).parent.mkdir(parents=True, exist_ok=True)
            (src / path).write_text("#pragma once\n" + text, encoding="utf-8")
        done = subprocess.run([sys.executable, str(CHECKER), str(src)], capture_output=True,
                              text=True, timeout=60)
        return done.returncode, done.stdout


class CheckLayers(unittest.TestCase):
    def test_each_tree_passes_or_fails_for_its_reason(self):
        cases = [
            ("modules one way", {
                "ui/a.hpp": ["ui/b.hpp", "common/c.hpp"], "ui/a.cpp": ["ui/a.hpp"],
                "ui/b.hpp": [], "ui/b.cpp": ["ui/b.hpp"], "common/c.hpp": [],
            }, 0, []),
            ("header and source of two modules include each other", {
                "ui/a.hpp": ["ui/b.hpp"], "ui/b.hpp": [], "ui/b.cpp": ["ui/b.hpp", "ui/a.hpp"],
            }, 1, ["modules depend on each other in a cycle: ui/a, ui/b",
                   "ui/b.cpp includes ui/a.hpp"]),
            ("three modules around, in a nested folder", {
                "update/fetch/a.hpp": ["update/fetch/b.hpp"],
                "update/fetch/b.hpp": [], "update/fetch/b.cpp": ["update/fetch/c.hpp"],
                "update/fetch/c.hpp": ["update/fetch/a.hpp"],
            }, 1, ["update/fetch/a, update/fetch/b, update/fetch/c"]),
            ("a lower folder includes a higher one", {
                "common/a.hpp": ["ui/b.hpp"], "ui/b.hpp": [],
            }, 1, ["src/common includes the higher or sibling folder src/ui"]),
        ]
        for name, files, code, messages in cases:
            with self.subTest(name):
                returncode, out = run_checker(files)
                self.assertEqual(returncode, code, out)
                for message in messages:
                    self.assertIn(message, out)
                if code == 0:
                    self.assertNotIn("cycle", out)


if __name__ == "__main__":
    unittest.main()
