"""The Windows build of the publishers' tool, zelto-release.exe, under Wine:
the check on the saved release answers must report exactly what the Linux
build reports, a local package is compared with a local digest list (Wine
has no curl.exe to download the published one), and a release packed in
folders named in Vietnamese reads back on Linux and passes the check."""

import hashlib
import json
import shutil
import unittest
import zipfile

from wine_support import (BUILD_DIR, LAUNCHER, STAND_IN, WineTestCase, keep_wine_running, run_wine_bounded,
                          wine_env, windows_path, windows_path_of)

from release_tool_cases import CASES, FIXTURES  # noqa: E402 (found through wine_support's path)
from e2e_support import record_json  # noqa: E402

TOOL = BUILD_DIR / "tools" / "release" / "zelto-release.exe"


class WineReleaseToolTest(WineTestCase):
    @classmethod
    def setUpClass(cls):
        if not TOOL.exists():
            raise unittest.SkipTest(f"{TOOL} is not built")
        super().setUpClass()

    def setUp(self):
        super().setUp()
        # One Wine server for the test's many short runs, instead of one
        # started and ended per run; the test's clean-up ends it. Its
        # services are started here, away from the runs' output pipes: a
        # service holding a run's pipe open would make that run's output
        # end only when the server ends.
        keep_wine_running()

    def run_tool(self, *args):
        return run_wine_bounded(["wine", str(TOOL), *map(str, args)], wine_env(), cwd=self.box.root)

    def test_each_saved_release_is_reported_as_on_linux(self):
        for name, args, code, expected in CASES:
            with self.subTest(release=name, args=args):
                run = self.run_tool("check", windows_path(FIXTURES / name), "--json", *args)
                self.assertEqual(run.returncode, code, run.stdout.decode() + run.stderr.decode())
                report = json.loads(run.stdout)
                for key, value in expected.items():
                    self.assertEqual(report[key], value, key)

    def test_a_local_package_is_compared_with_a_local_digest_list(self):
        package = self.box.root / "zelto-windows-x64.zip"
        package.write_bytes(b"PK not really an archive")
        digest = hashlib.sha256(package.read_bytes()).hexdigest()
        cases = [("listed", f"{digest.upper()}  zelto-windows-x64.zip\r\n", 0),
                 ("not_listed", f"{'0' * 64}  zelto-windows-x64.zip\r\n", 1)]
        for outcome, sums, code in cases:
            with self.subTest(outcome):
                sums_file = self.box.root / "SHA256SUMS.txt"
                sums_file.write_text(sums)
                run = self.run_tool("check", windows_path(FIXTURES / "published-v0.2.4.json"),
                                    "--json", "--package", windows_path(package),
                                    "--digest-list", windows_path(sums_file))
                self.assertEqual(run.returncode, code, run.stderr)
                report = json.loads(run.stdout)
                self.assertEqual(report["local_package"]["sha256"], digest)
                self.assertEqual(report["local_package"]["digest_list"], outcome)

    def test_a_release_packed_under_a_vietnamese_path_reads_back_and_installs(self):
        # Letters outside every ANSI code page Windows offers, and blanks: the
        # archive must be written and read through the wide file names.
        source = self.box.root / "Bản dựng mới"
        source.mkdir()
        files = {"Zelto.exe": STAND_IN, "zelto-cli.exe": LAUNCHER, "zelto-launcher.exe": LAUNCHER}
        for name, binary in files.items():
            shutil.copyfile(binary, source / name)
        dist = self.box.root / "Phát hành" / "bản v0.2.4"

        run = self.run_tool("pack", "--version", "v0.2.4", "--out", windows_path_of(dist),
                            *(windows_path_of(source / name) for name in files))
        self.assertEqual(run.returncode, 0, run.stdout.decode() + run.stderr.decode())
        self.assertIn("wrote " + windows_path_of(dist / "zelto-windows-x64.zip"),
                      run.stdout.decode())
        self.assertEqual(sorted(p.name for p in dist.iterdir()),
                         ["SHA256SUMS.txt", "zelto-windows-x64.zip"])

        # Read back on this side with an unrelated reader: names, contents, CRCs.
        package = dist / "zelto-windows-x64.zip"
        with zipfile.ZipFile(package) as archive:
            self.assertIsNone(archive.testzip())
            self.assertEqual(archive.namelist(), ["zelto-0.2.4/zelto.exe",
                                                  "zelto-0.2.4/zelto-cli.exe",
                                                  "zelto-0.2.4/zelto-launcher.exe"])
            for name, binary in zip(archive.namelist(), files.values()):
                self.assertEqual(archive.read(name), binary.read_bytes(), name)
        digest = hashlib.sha256(package.read_bytes()).hexdigest()
        self.assertEqual((dist / "SHA256SUMS.txt").read_bytes(),
                         f"{digest}  zelto-windows-x64.zip\n".encode())

        check = self.run_tool("check", windows_path(FIXTURES / "published-v0.2.4.json"), "--json",
                              "--package", windows_path_of(package),
                              "--digest-list", windows_path_of(dist / "SHA256SUMS.txt"))
        self.assertEqual(check.returncode, 0, check.stdout.decode() + check.stderr.decode())
        report = json.loads(check.stdout)
        self.assertEqual(report["local_package"]["sha256"], digest)
        self.assertEqual(report["local_package"]["digest_list"], "listed")

    def test_the_record_of_a_saved_answer_is_written_as_on_linux_and_checks_as_the_answer(self):
        answer = FIXTURES / "published-v0.2.4.json"
        dist = self.box.root / "Phát hành" / "bản ghi"
        run = self.run_tool("record", windows_path(answer), "--out", windows_path_of(dist))
        self.assertEqual(run.returncode, 0, run.stdout.decode() + run.stderr.decode())
        record = dist / "zelto-release.json"
        # Byte for byte the Linux tool's form: line feeds, UTF-8, the answer's key order.
        expected = json.dumps(record_json(json.loads(answer.read_text(encoding="utf-8"))),
                              indent=2, ensure_ascii=False) + "\n"
        self.assertEqual(record.read_bytes(), expected.encode())

        reports = [json.loads(self.run_tool("check", path, "--json").stdout)
                   for path in (windows_path(answer), windows_path_of(record))]
        for report in reports:
            report.pop("source")
        self.assertEqual(reports[0], reports[1])

        refused = self.run_tool("record", windows_path(FIXTURES / "not-newer.json"), "--out",
                                windows_path_of(self.box.root / "none"))
        self.assertEqual(refused.returncode, 1)
        self.assertIn(b"problem: ", refused.stdout)
        self.assertFalse((self.box.root / "none").exists())

    def test_pack_refuses_a_release_without_zelto_exe_and_writes_nothing(self):
        folder = self.box.root / "Bản dựng"
        folder.mkdir()
        shutil.copyfile(LAUNCHER, folder / "zelto-cli.exe")
        run = self.run_tool("pack", "--version", "0.2.4", "--out", windows_path_of(folder / "dist"),
                            windows_path_of(folder / "zelto-cli.exe"))
        self.assertEqual(run.returncode, 1)
        self.assertIn(b"zelto.exe is missing", run.stderr)
        self.assertFalse((folder / "dist").exists())


if __name__ == "__main__":
    unittest.main()
