"""The publishers' tool, zelto-release, as publishers run it: real files,
real processes, and for the end-to-end case the local HTTPS release service
and the real Linux launcher installing what the tool packed, through its
window."""

import json
import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

import test_window
from e2e_support import (BUILD_DIR, RECORD_NAME, Sandbox, ServerTestCase, release_json,
                         sha256_hex)
from release_tool_cases import CASES, FIXTURES

TOOL = BUILD_DIR / "tools" / "release" / "zelto-release"


def run_tool(*args, env=None, cwd=None):
    return subprocess.run([str(TOOL), *map(str, args)], capture_output=True, timeout=120,
                          stdin=subprocess.DEVNULL, env=env, cwd=cwd)


class ToolTestCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not TOOL.exists():
            raise unittest.SkipTest(f"{TOOL} is not built")
        super().setUpClass()

    def scratch(self):
        folder = Path(tempfile.mkdtemp(prefix="zelto release tool "))
        self.addCleanup(shutil.rmtree, folder, True)
        return folder


class CheckOnSavedReleases(ToolTestCase):
    def test_each_saved_release_is_reported_as_the_launcher_would_treat_it(self):
        for name, args, code, expected in CASES:
            with self.subTest(release=name, args=args):
                run = run_tool("check", FIXTURES / name, "--json", *args)
                self.assertEqual(run.returncode, code, run.stdout.decode() + run.stderr.decode())
                report = json.loads(run.stdout)
                self.assertEqual(report["exit_code"], code)
                for key, value in expected.items():
                    self.assertEqual(report[key], value, key)

                text = run_tool("check", FIXTURES / name, *args)
                self.assertEqual(text.returncode, code)
                self.assertIn(f"(exit code {code})\n", text.stdout.decode())

    def test_the_text_report_shows_notes_and_date_as_the_window_does(self):
        run = run_tool("check", FIXTURES / "published-v0.2.4.json")
        text = run.stdout.decode()
        self.assertIn("date: 28/11/2026\n", text)
        self.assertIn("notes:\n  • What's new\n  • Faster start on large projects\n", text)
        self.assertIn("update button: Update  v0.2.4\n", text)

    def test_a_file_that_cannot_be_read_or_a_wrong_command_line_gives_2(self):
        missing = run_tool("check", self.scratch() / "missing.json", "--json")
        self.assertEqual(missing.returncode, 2)
        report = json.loads(missing.stdout)
        self.assertEqual(report["verdict"], "unreadable")
        self.assertTrue(report["error"].startswith("cannot read the file: "), report["error"])

        for args in (["check"], ["check", "a.json", "--installed"], ["publish"], []):
            with self.subTest(args=args):
                run = run_tool(*args)
                self.assertEqual(run.returncode, 2)
                self.assertIn(b"usage:", run.stderr)


def without_source(report):
    return {key: value for key, value in report.items() if key != "source"}


class RecordOfSavedAnswers(ToolTestCase):
    def answer_with_its_record(self):
        """The saved v0.2.4 answer as the service gives it once the record is
        uploaded: the record is one of its assets."""
        answer = json.loads((FIXTURES / "published-v0.2.4.json").read_text())
        answer["assets"].insert(1, {"name": RECORD_NAME, "size": 1812, "label": None,
                                    "browser_download_url": answer["assets"][0][
                                        "browser_download_url"].replace("zelto-linux-x64.tar.gz",
                                                                        RECORD_NAME)})
        path = self.scratch() / "answer.json"
        path.write_text(json.dumps(answer, ensure_ascii=False), encoding="utf-8")
        return path, answer

    def test_the_record_keeps_what_the_launcher_reads_and_check_reads_it_as_the_answer(self):
        answer_file, answer = self.answer_with_its_record()
        out = self.scratch() / "dist"
        run = run_tool("record", answer_file, "--out", out)
        self.assertEqual(run.returncode, 0, run.stdout.decode() + run.stderr.decode())
        self.assertEqual(sorted(p.name for p in out.iterdir()), [RECORD_NAME])
        record_file = out / RECORD_NAME
        self.assertIn(f"wrote {record_file} (4 assets)\n", run.stdout.decode())
        record = json.loads(record_file.read_text(encoding="utf-8"))
        self.assertEqual(list(record), ["tag_name", "body", "published_at", "assets"])
        for key in ("tag_name", "body", "published_at"):
            self.assertEqual(record[key], answer[key], key)
        self.assertEqual(record["assets"], [
            {"name": a["name"], "size": a["size"], "browser_download_url": a["browser_download_url"]}
            for a in answer["assets"] if a["name"] != RECORD_NAME])

        # check tells the same of the record as of the answer, installed versions aside.
        for args in ([], ["--installed", "0.2.4"]):
            with self.subTest(args=args):
                of_answer = run_tool("check", answer_file, "--json", *args)
                of_record = run_tool("check", record_file, "--json", *args)
                self.assertEqual(of_record.returncode, of_answer.returncode)
                self.assertEqual(without_source(json.loads(of_record.stdout)),
                                 without_source(json.loads(of_answer.stdout)))

    def test_a_release_the_launcher_would_not_install_gets_no_record(self):
        for name, code in (("not-newer.json", 1), ("no-digest-list.json", 1), ("http-only.json", 1),
                           ("body-null.json", 2)):
            with self.subTest(name):
                out = self.scratch() / "dist"
                run = run_tool("record", FIXTURES / name, "--out", out)
                self.assertEqual(run.returncode, code, run.stdout.decode())
                self.assertFalse(out.exists())
                self.assertIn(b"nothing written", run.stderr)
                check = run_tool("check", FIXTURES / name)
                problems = [line for line in check.stdout.decode().splitlines()
                            if line.startswith("problem: ")]
                self.assertEqual([line for line in run.stdout.decode().splitlines()
                                  if line.startswith("problem: ")], problems)
                self.assertEqual(bool(problems), code == 1)

        # As check does, record takes the installed version to compare with.
        out = self.scratch() / "dist"
        self.assertEqual(run_tool("record", FIXTURES / "not-newer.json", "--installed", "0.2.2",
                                  "--out", out).returncode, 0)
        self.assertTrue((out / RECORD_NAME).exists())


class RecordAgreesWithTheLauncher(ToolTestCase, ServerTestCase):
    """The launcher, refused by the API, takes the tool's record as it would
    have taken the answer: newer, so the window (exit code 1 without a display,
    once the failed window has started the installed program)."""

    def test_the_launcher_offers_the_release_from_the_tools_record(self):
        out = self.scratch()
        self.assertEqual(run_tool("record", FIXTURES / "published-v0.2.4.json", "--out",
                                  out).returncode, 0)
        self.server.refuse_latest()
        self.server.set_record((out / RECORD_NAME).read_bytes())
        cases = {"0.2.3": (1, ["started"]), "0.2.4": (0, ["started"])}
        for installed, (code, starts) in cases.items():
            with self.subTest(installed=installed):
                box = Sandbox(self.server)
                self.addCleanup(box.cleanup)
                box.install_program(installed)
                run = box.run_launcher()
                self.assertEqual(run.returncode, code, run.stderr)
                self.assertEqual(len(box.starts()), len(starts))
        self.assertEqual(self.server.record_requests(), 2)


class PackRefusals(ToolTestCase):
    def test_a_package_the_launcher_could_not_install_is_refused_and_nothing_written(self):
        folder = self.scratch()
        for name in ("zelto-cli.exe", "zelto.exe", "zelto_cli.exe"):
            (folder / name).write_bytes(b"MZ " + name.encode())
        cases = [
            ("zelto.exe missing", [folder / "zelto-cli.exe"], "zelto.exe is missing"),
            ("a name the launcher does not look for", [folder / "zelto.exe", folder / "zelto_cli.exe"],
             "zelto_cli.exe"),
        ]
        for why, files, message in cases:
            with self.subTest(why):
                out = folder / "dist"
                run = run_tool("pack", "--version", "0.2.4", "--out", out, *files)
                self.assertEqual(run.returncode, 1, why)
                self.assertIn(message, run.stderr.decode())
                self.assertFalse(out.exists())


class CheckAgainstThePublishedDigestList(ToolTestCase, ServerTestCase):
    """--package downloads the digest list the way the launcher does."""

    def setUp(self):
        super().setUp()
        self.box = Sandbox(self.server)
        self.addCleanup(self.box.cleanup)

    def check_package(self, package, sums, sums_status=200):
        sums_url = self.server.add_file("SHA256SUMS.txt", sums, status=sums_status)
        zip_url = self.server.add_file("zelto-windows-x64.zip", package)
        release = self.box.root / "release.json"
        release.write_text(json.dumps(release_json("v0.2.4", [
            ("zelto-windows-x64.zip", len(package), zip_url), ("SHA256SUMS.txt", len(sums), sums_url)])))
        local = self.box.root / "local.zip"
        local.write_bytes(package)
        run = run_tool("check", release, "--json", "--package", local, env=self.box.env())
        return run.returncode, json.loads(run.stdout)

    def test_the_digest_list_decides_whether_the_package_would_install(self):
        package = b"PK package bytes"
        digest = sha256_hex(package)
        cases = [
            ("listed, in upper case", f"{digest.upper()}  zelto-windows-x64.zip\n".encode(), 200,
             0, "listed"),
            ("only another file's digest", f"{sha256_hex(b'x')}  other.zip\n".encode(), 200, 1,
             "not_listed"),
            ("the list cannot be downloaded", b"Not Found", 404, 1, "not_compared"),
        ]
        for why, sums, status, code, outcome in cases:
            with self.subTest(why):
                returncode, report = self.check_package(package, sums, status)
                self.assertEqual(returncode, code, report)
                self.assertEqual(report["local_package"]["sha256"], digest)
                self.assertEqual(report["local_package"]["digest_list"], outcome)
        self.assertIn(("/files/SHA256SUMS.txt"), [path for path, _ in self.server.requests])
        agents = {h.get("User-Agent") for path, h in self.server.requests}
        self.assertEqual(agents, {"Zelto-Launcher"})


class PackedReleaseInstalls(test_window.WindowTest):
    """Packs a release, checks it as published, and lets the launcher install it."""

    def test_a_packed_release_passes_the_check_and_the_launcher_installs_it(self):
        if not TOOL.exists():
            self.skipTest(f"{TOOL} is not built")
        old_program = self.install_old_program()
        build = self.box.root / "build output"
        build.mkdir()
        new_program = self.new_program()
        (build / "Zelto.exe").write_bytes(new_program)
        (build / "zelto-cli.exe").write_bytes(test_window.NEW_COMPANION)
        dist = self.box.root / "dist"

        packed = run_tool("pack", "--version", "v0.2.4", "--out", dist, build / "Zelto.exe",
                          build / "zelto-cli.exe", env={**os.environ, "SOURCE_DATE_EPOCH": "1795851000"})
        self.assertEqual(packed.returncode, 0, packed.stderr.decode())
        package = (dist / "zelto-windows-x64.zip").read_bytes()
        sums = (dist / "SHA256SUMS.txt").read_bytes()
        self.assertEqual(sums, f"{sha256_hex(package)}  zelto-windows-x64.zip\n".encode())
        self.assertEqual(sorted(p.name for p in dist.iterdir()),
                         ["SHA256SUMS.txt", "zelto-windows-x64.zip"])

        package_url = self.server.add_file("zelto-windows-x64.zip", package)
        sums_url = self.server.add_file("SHA256SUMS.txt", sums)
        release = release_json("v0.2.4", body="- Packed by zelto-release", assets=[
            ("zelto-windows-x64.zip", len(package), package_url),
            ("SHA256SUMS.txt", len(sums), sums_url)])
        self.server.set_latest(release)
        saved = self.box.root / "release.json"
        saved.write_text(json.dumps(release))

        check = run_tool("check", saved, "--json", "--package", dist / "zelto-windows-x64.zip",
                         env=self.box.env())
        report = json.loads(check.stdout)
        self.assertEqual(check.returncode, 0, report)
        self.assertEqual(report["local_package"]["digest_list"], "listed")
        self.assertEqual(report["notes"], ["• Packed by zelto-release"])

        self.start_launcher()
        window = self.wait_for_window("Zelto Update")
        self.click(window, test_window.UPDATE_BUTTON)
        self.wait_for_exit()

        self.assertEqual(self.box.program.read_bytes(), new_program)
        self.assertTrue(os.access(self.box.program, os.X_OK))
        self.assertEqual(self.companion.read_bytes(), test_window.NEW_COMPANION)
        self.assertEqual(self.backup.read_bytes(), old_program)
        self.assertEqual(self.box.config_file.read_bytes(), test_window.config_bytes("0.2.4"))
        self.assertEqual(self.box.starts(), [str(self.box.app_dir)])


def load_tests(loader, tests, pattern):
    """Only this module's own tests: the window helpers' class brings its own cases along."""
    suite = unittest.TestSuite()
    for case in (CheckOnSavedReleases, RecordOfSavedAnswers, RecordAgreesWithTheLauncher,
                 PackRefusals, CheckAgainstThePublishedDigestList):
        suite.addTests(loader.loadTestsFromTestCase(case))
    suite.addTest(PackedReleaseInstalls(
        "test_a_packed_release_passes_the_check_and_the_launcher_installs_it"))
    return suite


if __name__ == "__main__":
    unittest.main()
