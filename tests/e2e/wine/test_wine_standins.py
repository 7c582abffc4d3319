"""The Windows stand-ins of certutil and powershell, run under Wine on their
own, so that a broken stand-in shows up here and not as a puzzling failure of
an update test.

Each is started directly (not through the launcher) with the command lines the
launcher sends, and with command lines it must refuse.
"""

import hashlib
import io
import shutil
import stat
import sys
import tempfile
import unittest
import zipfile
from pathlib import Path

from wine_support import (BUILD_DIR, HAVE_WINE, keep_wine_running, prepare_prefix, run_wine_bounded,
                          stop_wine, wine_env)

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from e2e_support import make_zip  # noqa: E402

STANDINS = BUILD_DIR / "standins"

# Folder names as users' profiles have them; the apostrophe and U+2019 must be
# doubled inside PowerShell's single-quoted literals.
AWKWARD_NAME = "Nguyễn Văn Ánh O'Neil Lê\u2019s"


def run_standin(tool, *args):
    return run_wine_bounded(["wine", str(STANDINS / f"{tool}.exe"), *args],
                            wine_env(LC_ALL="C.UTF-8"))


def win(path):
    """The Windows form of a Unix path under Wine's Z: drive."""
    return "Z:" + str(path).replace("/", "\\")


def ps_literal(text):
    """A PowerShell single-quoted literal, the way the launcher writes one."""
    quotes = "'\u2018\u2019\u201a\u201b"
    return "'" + "".join(c + c if c in quotes else c for c in text) + "'"


def ps_wildcard_escape(text):
    return "".join("`" + c if c in "[]*?`" else c for c in text)


def unpack_script(archive, destination, escape=True):
    pattern = ps_wildcard_escape(win(destination)) if escape else win(destination)
    return (f"Expand-Archive -LiteralPath {ps_literal(win(archive))}"
            f" -DestinationPath {ps_literal(pattern)} -Force")


def stored_and_deflated_zip(files):
    """Each file stored or deflated by turns, so both ways are unpacked."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        for i, (name, data) in enumerate(files.items()):
            info = zipfile.ZipInfo(name, date_time=(2026, 11, 28, 7, 30, 0))
            info.compress_type = zipfile.ZIP_DEFLATED if i % 2 else zipfile.ZIP_STORED
            info.external_attr = (stat.S_IFREG | 0o755) << 16
            archive.writestr(info, data)
    return buffer.getvalue()


def files_under(folder):
    return {p.relative_to(folder).as_posix(): p.read_bytes()
            for p in sorted(folder.rglob("*")) if p.is_file()}


@unittest.skipUnless(HAVE_WINE, "Wine is needed for the tests of the Windows build")
class StandinTestCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        prepare_prefix()
        # One Wine server for the whole class: starting a fresh one for each
        # of the many short runs would cost seconds apiece.
        keep_wine_running()

    @classmethod
    def tearDownClass(cls):
        stop_wine()

    def setUp(self):
        self.root = Path(tempfile.mkdtemp(prefix="zelto standins "))
        self.addCleanup(shutil.rmtree, self.root, True)
        self.folder = self.root / AWKWARD_NAME
        self.folder.mkdir()

    def assert_refused(self, run):
        self.assertEqual(run.returncode, 2, run.stderr)
        self.assertTrue(run.stderr.strip())
        self.assertEqual(run.stdout, b"")


class CertutilStandinTest(StandinTestCase):
    def test_prints_the_sha256_in_the_three_line_form_of_windows_10(self):
        for size in (0, 3, 200_000):  # empty, small, and across read blocks
            with self.subTest(size=size):
                data = bytes(range(256)) * (size // 256) + b"abc"[: size % 256]
                path = self.folder / f"Zelto-Windows-x64 {size}.zip"
                path.write_bytes(data)
                run = run_standin("certutil", "-hashfile", win(path), "SHA256")
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(run.stdout.decode("utf-8"),
                                 f"SHA256 hash of {win(path)}:\r\n"
                                 f"{hashlib.sha256(data).hexdigest()}\r\n"
                                 "CertUtil: -hashfile command completed successfully.\r\n")

    def test_a_missing_file_fails_without_a_digest(self):
        run = run_standin("certutil", "-hashfile", win(self.folder / "missing.zip"), "SHA256")
        self.assertNotEqual(run.returncode, 0)
        self.assertIn(b"FAILED", run.stdout)
        self.assertEqual(len(run.stdout.splitlines()), 2)

    def test_refuses_any_other_command_line(self):
        path = self.folder / "p.zip"
        path.write_bytes(b"x")
        for args in ([], ["-hashfile", win(path)], ["-hashfile", win(path), "MD5"],
                     ["-HASHFILE", win(path), "SHA256"], ["-hashfile", win(path), "sha256"],
                     ["-hashfile", win(path), "SHA256", "extra"]):
            with self.subTest(args=args):
                self.assert_refused(run_standin("certutil", *args))


class PowershellStandinTest(StandinTestCase):
    FILES = {
        "v0.2.4/bin/zelto.exe": b"MZ new program" * 5000,
        "v0.2.4/zelto-cli.exe": b"MZ companion",
        "README.txt": b"",
        "Tài liệu/ghi chú.txt": "Ghi chú".encode(),
    }

    def unpack(self, archive, destination, escape=True):
        return run_standin("powershell", "-NoProfile", "-Command",
                           unpack_script(archive, destination, escape))

    def test_unpacks_stored_and_deflated_entries_into_an_awkward_folder(self):
        for label, package in (("deflated", make_zip(self.FILES)),
                               ("mixed", stored_and_deflated_zip(self.FILES))):
            with self.subTest(package=label):
                archive = self.folder / f"zelto-windows {label}.zip"
                archive.write_bytes(package)
                destination = self.folder / "zelto_update_stage" / f"extracted {label}"
                run = self.unpack(archive, destination)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(files_under(destination), self.FILES)

    def test_overwrites_files_already_there(self):
        archive = self.folder / "p.zip"
        archive.write_bytes(make_zip({"zelto.exe": b"new"}))
        destination = self.folder / "extracted"
        destination.mkdir()
        (destination / "zelto.exe").write_bytes(b"old and longer")
        run = self.unpack(archive, destination)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual((destination / "zelto.exe").read_bytes(), b"new")

    def test_destination_is_a_wildcard_pattern(self):
        archive = self.folder / "p.zip"
        archive.write_bytes(make_zip({"zelto.exe": b"new"}))
        # A bracketed profile name, unescaped, names no folder: nothing is unpacked.
        bracketed = self.root / "Lan [IT]" / "Temp" / "extracted"
        bracketed.mkdir(parents=True)
        run = self.unpack(archive, bracketed, escape=False)
        self.assertEqual(run.returncode, 1, run.stderr)
        self.assertIn(b"Expand-Archive : ", run.stderr)
        self.assertEqual(files_under(self.root / "Lan [IT]"), {})
        # Each wildcard character, unescaped, fails alike.
        for char in "[]*?":
            with self.subTest(char=char):
                script = unpack_script(archive, self.folder / "out", escape=False)
                script = script.replace("\\out'", f"\\o{char}ut'")
                run = run_standin("powershell", "-NoProfile", "-Command", script)
                self.assertEqual(run.returncode, 1, run.stderr)
        self.assertFalse((self.folder / "out").exists())
        # Escaped with backticks, the brackets and a backtick itself are literal.
        for name in ("Lan [IT]", "a`b [x]"):
            with self.subTest(name=name):
                destination = self.root / name / "Temp" / "extracted"
                run = self.unpack(archive, destination)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(files_under(destination), {"zelto.exe": b"new"})

    def test_refuses_an_entry_outside_the_destination(self):
        destination = self.folder / "stage" / "extracted"
        for name in ("../evil.exe", "bin/../../evil.exe", "C:evil.exe"):
            with self.subTest(name=name):
                archive = self.folder / "evil.zip"
                archive.write_bytes(make_zip({"zelto.exe": b"new", name: b"evil"}))
                run = self.unpack(archive, destination)
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertIn(b"outside the destination", run.stderr)
                self.assertEqual(list(self.folder.rglob("evil.exe")), [])
                self.assertFalse((destination / "zelto.exe").exists())

    def test_a_damaged_or_missing_archive_fails(self):
        good = make_zip({"zelto.exe": b"new program" * 100})
        damaged = bytearray(good)
        damaged[40] ^= 0xFF  # inside the deflated data
        cases = {"damaged.zip": bytes(damaged), "html.zip": b"<html>Not Found</html>"}
        for name, data in cases.items():
            with self.subTest(name=name):
                (self.folder / name).write_bytes(data)
                run = self.unpack(self.folder / name, self.folder / name.replace(".", "_"))
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertIn(b"Expand-Archive : ", run.stderr)
        run = self.unpack(self.folder / "missing.zip", self.folder / "x")
        self.assertEqual(run.returncode, 1, run.stderr)

    def test_refuses_any_other_command_line(self):
        archive, destination = self.folder / "p.zip", self.folder / "out"
        archive.write_bytes(make_zip({"zelto.exe": b"new"}))
        script = unpack_script(archive, destination)
        for args in (
            [],
            ["-NoProfile", "-Command"],
            ["-Command", script],
            ["-NoProfile", "-Command", script, "extra"],
            ["-noprofile", "-Command", script],
            ["-NoProfile", "-Command", script.replace(" -Force", "")],
            ["-NoProfile", "-Command", script + "; Remove-Item x"],
            ["-NoProfile", "-Command", script.replace("-LiteralPath", "-Path")],
            ["-NoProfile", "-Command", script.replace("' -Force", " -Force")],
            ["-NoProfile", "-Command", script.replace("'", '"')],
        ):
            with self.subTest(args=args):
                self.assert_refused(run_standin("powershell", *args))
        self.assertFalse(destination.exists())


if __name__ == "__main__":
    unittest.main()
