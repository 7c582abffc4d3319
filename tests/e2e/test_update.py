"""The update run end to end, without the window: the real worker, real curl
against the local HTTPS release service, and the certutil, powershell and
taskkill stand-ins beside the program that runs it.

The driver program (zelto-update-driver) starts the worker on a release read
from a file and prints each event as one JSON line. It is copied into the
sandbox under the launcher's name, so the launcher-replacement step replaces
the driver's own file, exactly as it replaces the running launcher. The
driver and the running program run as an ordinary user (e2e_support).
"""

import json
import os
import random
import shutil
import stat
import subprocess
import sys
import time
import unittest
from pathlib import Path

from e2e_support import (BUILD_DIR, ReleaseServer, Sandbox, ServerTestCase, make_zip, release_json,
                         sha256_hex)

DRIVER = BUILD_DIR / "zelto-update-driver"

NEW_PROGRAM = b"#!/bin/sh\necho 0.2.4\n"
NEW_COMPANION = b"#!/bin/sh\necho zelto-cli 0.2.4\n"
NEW_LAUNCHER = b"#!/bin/sh\necho new launcher\n"
OLD_COMPANION = b"old companion"

# Runs until it is ended; its command line names it zelto.exe as the real
# program's image name would.
RUNNING_PROGRAM = "#!{python}\nimport time\ntime.sleep(600)\n"

NO_PACKAGE = "Không tìm thấy gói cài đặt phù hợp với hệ điều hành này."
DOWNLOAD_FAILED = "Tải xuống thất bại: "
MISMATCH = "Tệp tải về bị lỗi hoặc không khớp mã kiểm tra toàn vẹn."
NOT_VERIFIED = "Không xác minh được tính toàn vẹn của gói cài đặt."
NO_PROGRAM = "Gói cập nhật không chứa tệp chương trình Zelto hợp lệ."
# curl's own words for a redirect that --proto-redir forbids.
REDIRECT_REFUSED = (DOWNLOAD_FAILED
                    + 'curl: (1) Protocol "http" not supported or disabled in libcurl')


FULL_PACKAGE = make_zip({
    "zelto-0.2.4/README.txt": b"read me",
    "zelto-0.2.4/zelto-launcher.exe": NEW_LAUNCHER,
    "zelto-0.2.4/bin/zelto-cli.exe": NEW_COMPANION,
    "zelto-0.2.4/bin/zelto.exe": NEW_PROGRAM,
})


def snapshot(*folders):
    """Every file under the folders with its bytes and mode, for before/after comparison."""
    files = {}
    for folder in folders:
        if not folder.exists():
            continue
        for path in sorted(folder.rglob("*")):
            if path.is_file():
                files[str(path)] = (path.read_bytes(), stat.S_IMODE(path.stat().st_mode))
            else:
                files[str(path)] = "folder"
    return files


class UpdateRunCase(ServerTestCase):
    """The driver in a sandbox, and what its runs are checked with."""

    @classmethod
    def setUpClass(cls):
        if not DRIVER.exists():
            raise unittest.SkipTest(f"{DRIVER} is not built")
        super().setUpClass()

    def setUp(self):
        super().setUp()
        self.sandbox = Sandbox(self.server)
        self.addCleanup(self.sandbox.cleanup)
        # The driver runs in the launcher's place.
        shutil.copy2(DRIVER, self.sandbox.launcher)
        self.driver_bytes = self.sandbox.launcher.read_bytes()
        self.old_launcher = self.sandbox.app_dir / "zelto-launcher.old.exe"
        self.backup = self.sandbox.appdata / "Zelto" / "backup" / "zelto.prev.exe"
        self.companion = self.sandbox.app_dir / "zelto-cli.exe"
        self.tmpdir = self.sandbox.tmpdir

    # -- helpers -----------------------------------------------------------

    def serve(self, name, data, status=200, cut_after=None, size=None, **faults):
        url = self.server.add_file(name, data, status=status, cut_after=cut_after, **faults)
        return (name, len(data) if size is None else size, url)

    def digest_list(self, *entries, status=200):
        text = "".join(f"{digest}  {name}\n" for digest, name in entries)
        return self.serve("sha256sums.txt", text.encode(), status=status)

    def install_old_program(self):
        """An installed program that is running, as it would be during an update."""
        program = self.sandbox.program
        # Earlier files go first: they may be read-only.
        program.unlink(missing_ok=True)
        self.companion.unlink(missing_ok=True)
        program.write_text(RUNNING_PROGRAM.format(python=sys.executable))
        program.chmod(0o755)
        self.old_program_bytes = program.read_bytes()
        self.companion.write_bytes(OLD_COMPANION)
        running = subprocess.Popen(self.sandbox.command(program), stdin=subprocess.DEVNULL,
                                   env=self.sandbox.env())
        self.addCleanup(lambda: (running.kill(), running.wait(timeout=60)))
        return running

    def run_update(self, tag, assets, program=None, extra=(), keep_download_progress=False, **env):
        """The run's events. The download's own progress reports (as many as
        its pace allows) are checked here and left out, unless kept."""
        release = self.sandbox.root / "release.json"
        release.write_text(json.dumps(release_json(tag, assets)))
        program = program or self.sandbox.program
        result = subprocess.run(
            self.sandbox.command(self.sandbox.launcher, release, program, *extra),
            env=self.sandbox.env(**env), capture_output=True, timeout=120,
            stdin=subprocess.DEVNULL, cwd=self.sandbox.root)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        events = [json.loads(line) for line in result.stdout.decode().splitlines()]
        during = self.download_progress(events)
        return events if keep_download_progress else [e for e in events if e not in during]

    def download_progress(self, events):
        """The reports between the download's start (0.25) and the next step:
        the start's message each time, values rising strictly within (0.25, 0.57]."""
        if not events or events[0].get("fraction") != 0.25:
            return []
        during = []
        for event in events[1:]:
            if event["event"] != "progress" or event["message"] != events[0]["message"]:
                break
            during.append(event)
        fractions = [0.25] + [e["fraction"] for e in during]
        self.assertEqual(fractions, sorted(set(fractions)), "never back, never the same")
        self.assertTrue(all(f <= 0.57 + 1e-6 for f in fractions), fractions)
        return during

    def assert_progress(self, events, count):
        expected = [
            ("Đang tải bản cập nhật", 0.25),
            ("Đang kiểm tra tính toàn vẹn gói cài đặt...", 0.58),
            ("Đang giải nén và cài đặt Zelto...", 0.82),
        ][:count]
        self.assertEqual([e["event"] for e in events[:count]], ["progress"] * count, events)
        for event, (start, fraction) in zip(events, expected):
            self.assertTrue(event["message"].startswith(start), event)
            self.assertAlmostEqual(event["fraction"], fraction, places=6)

    def assert_failed(self, events, progress_count, message):
        """`progress_count` progress events, then one failure; a `message` ending in ": " is a prefix."""
        self.assertEqual(len(events), progress_count + 1, events)
        self.assert_progress(events, progress_count)
        self.assertEqual(events[-1]["event"], "failed")
        if message.endswith(": "):
            self.assertTrue(events[-1]["message"].startswith(message), events[-1])
        else:
            self.assertEqual(events[-1]["message"], message)

    def installed(self):
        return snapshot(self.sandbox.app_dir, self.sandbox.appdata)


class UpdateRun(UpdateRunCase):
    # -- successful runs ----------------------------------------------------

    def check_full_update(self, **env):
        self.server.requests.clear()
        running = self.install_old_program()
        events = self.run_update("v0.2.4", [
            self.serve("zelto-setup.exe", b"not chosen"),
            self.serve("Zelto-Windows-x64.zip", FULL_PACKAGE, size=12_582_912),
            self.digest_list((sha256_hex(b"other"), "zelto-setup.exe"),
                             (sha256_hex(FULL_PACKAGE).upper(), "Zelto-Windows-x64.zip")),
        ], **env)

        self.assertEqual(len(events), 4, events)
        self.assert_progress(events, 3)
        self.assertEqual(events[0]["message"], "Đang tải bản cập nhật v0.2.4 (12.0 MB)...")
        self.assertEqual(events[3], {"event": "finished", "program_path": str(self.sandbox.program),
                                     "version": "0.2.4"})

        self.assertEqual(running.wait(timeout=30), -9, "the running program was ended")
        self.assertEqual(self.sandbox.program.read_bytes(), NEW_PROGRAM)
        self.assertEqual(self.companion.read_bytes(), NEW_COMPANION)
        self.assertEqual(self.backup.read_bytes(), self.old_program_bytes)
        # The running launcher is replaced by one rename: no old copy is left.
        self.assertEqual(self.sandbox.launcher.read_bytes(), NEW_LAUNCHER)
        self.assertFalse(self.old_launcher.exists())
        for path in (self.sandbox.program, self.companion, self.sandbox.launcher):
            self.assertTrue(os.access(path, os.X_OK), path)
        # No temporary copies are left beside the replaced files.
        self.assertEqual(sorted(p.name for p in self.sandbox.app_dir.iterdir()),
                         ["certutil", "powershell", "taskkill", "zelto-cli.exe", "zelto-launcher",
                          "zelto.exe"])

        stage = Path(env.get("TMPDIR", self.tmpdir)) / "zelto_update_stage"
        self.assertEqual((stage / "Zelto-Windows-x64.zip").read_bytes(), FULL_PACKAGE)
        self.assertTrue((stage / "sha256sums.txt").is_file())
        self.assertEqual((stage / "extracted" / "zelto-0.2.4" / "bin" / "zelto.exe").read_bytes(),
                         NEW_PROGRAM)

        downloads = [(path, headers) for path, headers in self.server.requests]
        self.assertEqual([path for path, _ in downloads],
                         ["/files/Zelto-Windows-x64.zip", "/files/sha256sums.txt"])
        for _, headers in downloads:
            self.assertEqual(headers.get("User-Agent"), "Zelto-Launcher")

    def test_full_update_from_a_zip_replaces_program_companion_and_launcher(self):
        self.check_full_update()

    def test_a_temporary_folder_with_quotes_and_blanks_in_its_path(self):
        tmpdir = self.sandbox.root / "O'Brien’s temp"
        tmpdir.mkdir()
        self.check_full_update(TMPDIR=tmpdir)

    def test_a_temporary_folder_with_wildcard_characters_in_its_path(self):
        # PowerShell reads the unpack folder as a wildcard pattern; the launcher
        # escapes it, and the stand-in fails on any unescaped wildcard.
        tmpdir = self.sandbox.root / "Lan [IT] `x` temp"
        tmpdir.mkdir()
        self.check_full_update(TMPDIR=tmpdir)

    def test_the_previous_stage_folder_is_emptied_first(self):
        stale = self.tmpdir / "zelto_update_stage" / "extracted" / "old" / "zelto.exe"
        stale.parent.mkdir(parents=True)
        stale.write_bytes(b"stale program from an earlier run")
        self.check_full_update()
        self.assertFalse(stale.exists())

    def test_first_installation_creates_the_install_folder(self):
        program = self.sandbox.localappdata / "Zelto" / "app" / "zelto.exe"
        package = make_zip({"zelto.exe": NEW_PROGRAM})
        events = self.run_update("V1.0", [
            self.serve("zelto-win64.zip", package, size=262_144),
            self.digest_list((sha256_hex(package), "zelto-win64.zip")),
        ], program=program)
        self.assertEqual(events[0]["message"], "Đang tải bản cập nhật V1.0 (0.2 MB)...")
        self.assertEqual(events[-1], {"event": "finished", "program_path": str(program),
                                      "version": "1.0"})
        self.assertEqual(program.read_bytes(), NEW_PROGRAM)
        self.assertFalse(self.backup.exists())
        # A package without companion or launcher leaves both alone.
        self.assertFalse((program.parent / "zelto-cli.exe").exists())
        self.assertEqual(self.sandbox.launcher.read_bytes(), self.driver_bytes)
        self.assertFalse(self.old_launcher.exists())

    def test_temporary_copies_left_by_a_killed_run_are_deleted_at_the_next_update(self):
        # A run killed in the middle of a copy leaves its temporary file beside
        # the file it was replacing: in the install folder and in the
        # launcher's folder. The next update deletes those, and only those.
        program = self.sandbox.localappdata / "Zelto" / "app" / "zelto.exe"
        program.parent.mkdir(parents=True)
        leftovers = [program.parent / ".zelto.exe.Ab12Cd.zelto-tmp",
                     program.parent / ".zelto-cli.exe.4711.3.zelto-tmp",
                     self.sandbox.app_dir / ".zelto-launcher.x9Y8z7.zelto-tmp"]
        others = [program.parent / "notes.zelto-tmp", program.parent / ".zelto.exe.Ab12Cd",
                  self.sandbox.app_dir / "user.tmp"]
        for path in leftovers + others:
            path.write_bytes(b"half a copy")
        package = make_zip({"zelto.exe": NEW_PROGRAM})
        events = self.run_update("v0.2.4", [
            self.serve("zelto-win64.zip", package),
            self.digest_list((sha256_hex(package), "zelto-win64.zip")),
        ], program=program)
        self.assertEqual(events[-1]["event"], "finished", events)
        for path in leftovers:
            self.assertFalse(path.exists(), path)
        for path in others:
            self.assertEqual(path.read_bytes(), b"half a copy", path)

    def test_a_program_file_package_is_installed_as_zelto_exe(self):
        self.install_old_program()
        events = self.run_update("v0.2.4", [
            self.serve("zelto-linux.tar.gz", b"not for this system"),
            self.serve("zelto-cli.exe", NEW_PROGRAM),
            self.digest_list((sha256_hex(NEW_PROGRAM), "zelto-cli.exe")),
        ])
        self.assertEqual(events[-1]["event"], "finished", events)
        self.assertEqual(self.sandbox.program.read_bytes(), NEW_PROGRAM)
        self.assertEqual(self.backup.read_bytes(), self.old_program_bytes)
        self.assertEqual(self.companion.read_bytes(), OLD_COMPANION)
        self.assertEqual(self.sandbox.launcher.read_bytes(), self.driver_bytes)

    def test_a_program_file_package_on_a_full_temporary_disk_fails_and_changes_nothing(self):
        # The download fits in the temporary folder, its copy into the stage's
        # "extracted" folder does not: the cut-short copy must never be taken
        # for the program.
        if os.geteuid() != 0:
            self.skipTest("mounting a small file system as the temporary folder needs root")
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=4m,mode=1777", "tmpfs",
                        str(self.tmpdir)], check=True, timeout=30)
        self.addCleanup(subprocess.run, ["umount", "-l", str(self.tmpdir)], timeout=30)
        self.install_old_program()
        (self.companion).write_bytes(OLD_COMPANION)
        program = NEW_PROGRAM + random.Random(31).randbytes(3 * 1024 * 1024)
        events = self.run_update("v0.2.4", [
            self.serve("zelto-cli.exe", program),
            self.digest_list((sha256_hex(program), "zelto-cli.exe")),
        ])
        self.assertEqual(events[-1]["event"], "failed", events)
        self.assertTrue(events[-1]["message"].startswith("Giải nén thất bại: "), events[-1])
        self.assertIn("(os error 28)", events[-1]["message"])
        self.assertEqual(self.sandbox.program.read_bytes(), self.old_program_bytes)
        self.assertEqual(self.companion.read_bytes(), OLD_COMPANION)
        self.assertFalse(self.backup.exists())
        self.assertFalse((self.tmpdir / "zelto_update_stage" / "extracted" / "zelto.exe").exists())

    def test_a_launcher_that_cannot_be_copied_fails_the_update_and_changes_nothing(self):
        # The unpacked tree gets a launcher entry that cannot be read (a link
        # to nowhere), so its copy fails: the update fails before the program
        # is stopped, with the set whole and old.
        powershell = self.sandbox.app_dir / "powershell"
        powershell.rename(self.sandbox.app_dir / "powershell.real")
        powershell.write_text(
            '#!/bin/sh\n"$(dirname "$0")/powershell.real" "$@" || exit $?\n'
            'ln -s "$TMPDIR/nowhere" "$TMPDIR/zelto_update_stage/extracted/zelto-launcher.exe"\n')
        powershell.chmod(0o755)
        running = self.install_old_program()
        before = self.installed()
        package = make_zip({"zelto.exe": NEW_PROGRAM, "zelto-cli.exe": NEW_COMPANION})
        events = self.run_update("v0.2.4", [
            self.serve("zelto-windows.zip", package),
            self.digest_list((sha256_hex(package), "zelto-windows.zip")),
        ])
        self.assert_failed(events, 3, "Không thể ghi đè phiên bản mới: ")
        self.assertIn("(os error 2)", events[-1]["message"])
        self.assertEqual(self.installed(), before)
        self.assertIsNone(running.poll(), "the running program was not ended")

    # -- read-only files and folders ---------------------------------------

    def offer_zip(self, files, mode=0o755):
        package = make_zip(files, mode=mode)
        return [self.serve("Zelto-Windows-x64.zip", package),
                self.digest_list((sha256_hex(package), "Zelto-Windows-x64.zip"))]

    def test_read_only_files_are_replaced_and_keep_the_package_mode(self):
        # A package whose files unpack read-only, over a read-only program, the
        # same again (the installed program and its backup are read-only now).
        for old_mode in (0o755, 0o555):
            with self.subTest(installed_mode=oct(old_mode)):
                self.install_old_program()
                self.sandbox.program.chmod(old_mode)
                events = self.run_update("v0.2.4", self.offer_zip({
                    "zelto.exe": NEW_PROGRAM, "zelto-cli.exe": NEW_COMPANION,
                    "zelto-launcher.exe": NEW_LAUNCHER}, mode=0o555))
                self.assertEqual(events[-1]["event"], "finished", events)
                for path, data in ((self.sandbox.program, NEW_PROGRAM),
                                   (self.companion, NEW_COMPANION),
                                   (self.sandbox.launcher, NEW_LAUNCHER)):
                    self.assertEqual(path.read_bytes(), data, path)
                    self.assertEqual(stat.S_IMODE(path.stat().st_mode), 0o555, path)
                self.assertEqual(self.backup.read_bytes(), self.old_program_bytes)
                self.assertEqual(stat.S_IMODE(self.backup.stat().st_mode), old_mode)
                shutil.copy2(DRIVER, self.sandbox.launcher)

    def test_an_install_folder_the_user_cannot_write_to_changes_nothing(self):
        running = self.install_old_program()
        self.sandbox.app_dir.chmod(0o555)
        self.addCleanup(self.sandbox.app_dir.chmod, 0o755)
        before = self.installed()
        events = self.run_update("v0.2.4", self.offer_zip({
            "zelto.exe": NEW_PROGRAM, "zelto-cli.exe": NEW_COMPANION,
            "zelto-launcher.exe": NEW_LAUNCHER}))
        self.assert_failed(events, 3, "Không thể ghi đè phiên bản mới: ")
        self.assertIn("(os error 13)", events[-1]["message"])
        self.assertEqual(self.installed(), before)
        self.assertIsNone(running.poll(), "the running program was not ended")

    def test_an_install_folder_the_user_can_write_to_but_not_read_installs(self):
        # The folder cannot be opened for its flush after each rename; the
        # renames are done all the same, and the update with them.
        running = self.install_old_program()
        self.sandbox.app_dir.chmod(0o333)
        self.addCleanup(self.sandbox.app_dir.chmod, 0o755)
        events = self.run_update("v0.2.4", self.offer_zip({
            "zelto.exe": NEW_PROGRAM, "zelto-cli.exe": NEW_COMPANION,
            "zelto-launcher.exe": NEW_LAUNCHER}))
        self.sandbox.app_dir.chmod(0o755)
        self.assertEqual(events[-1]["event"], "finished", events)
        self.assertEqual(running.wait(timeout=30), -9, "the running program was ended")
        for path, data in ((self.sandbox.program, NEW_PROGRAM), (self.companion, NEW_COMPANION),
                           (self.sandbox.launcher, NEW_LAUNCHER)):
            self.assertEqual(path.read_bytes(), data, path)

    # -- failures: nothing installed may change -----------------------------

    def check_failure(self, assets, progress_count, message, **kwargs):
        running = self.install_old_program()
        before = self.installed()
        events = self.run_update("v0.2.4", assets, **kwargs)
        self.assert_failed(events, progress_count, message)
        self.assertEqual(self.installed(), before)
        self.assertIsNone(running.poll(), "the running program was not ended")
        return events

    def test_no_package_for_windows(self):
        self.check_failure([
            self.serve("zelto-linux-x64.tar.gz", b"x"),
            self.serve("zelto-macos.zip", b"x"),
        ], 0, NO_PACKAGE)
        self.assertFalse((self.tmpdir / "zelto_update_stage").exists())
        self.assertEqual(self.server.requests, [])

    def test_a_package_without_the_program(self):
        package = make_zip({"zelto-0.2.4/zelto-cli.exe": NEW_COMPANION,
                          "zelto-0.2.4/zelto-launcher.exe": NEW_LAUNCHER})
        self.check_failure([
            self.serve("zelto-windows.zip", package),
            self.digest_list((sha256_hex(package), "zelto-windows.zip")),
        ], 3, NO_PROGRAM)

    def test_an_unpacking_that_stops_half_way_installs_nothing(self):
        # Expand-Archive runs out of disk space in the middle of zelto.exe: the
        # truncated program it leaves behind must not be installed.
        events = self.check_failure([
            self.serve("zelto-windows.zip", FULL_PACKAGE),
            self.digest_list((sha256_hex(FULL_PACKAGE), "zelto-windows.zip")),
        ], 3, "Giải nén thất bại: Expand-Archive : Không đủ dung lượng \ufffd trên đĩa.",
            ZELTO_STANDIN_UNPACK_FAIL_AT="zelto.exe",
            ZELTO_STANDIN_UNPACK_ERROR="\n  Expand-Archive : Không đủ dung lượng \udcff trên đĩa.\r\n")
        self.assertEqual(len(events), 4)
        half_written = self.tmpdir / "zelto_update_stage" / "extracted" / "zelto-0.2.4" / "bin"
        self.assertEqual((half_written / "zelto.exe").read_bytes(),
                         NEW_PROGRAM[:len(NEW_PROGRAM) // 2])

    def test_a_digest_that_is_not_in_the_list(self):
        flipped = bytearray(FULL_PACKAGE)
        flipped[len(flipped) // 2] ^= 0x01
        self.check_failure([
            self.serve("zelto-windows.zip", bytes(flipped)),
            self.digest_list((sha256_hex(FULL_PACKAGE), "zelto-windows.zip")),
        ], 2, MISMATCH)

    def test_a_release_without_a_digest_list_is_not_installed(self):
        self.check_failure([self.serve("zelto-windows.zip", FULL_PACKAGE)], 2, NOT_VERIFIED)

    def test_http_errors_for_the_package(self):
        for status in (404, 500):
            with self.subTest(status=status):
                self.server.requests.clear()
                events = self.check_failure([
                    self.serve("zelto-windows.zip", b"<html>error page</html>", status=status),
                    self.digest_list((sha256_hex(FULL_PACKAGE), "zelto-windows.zip")),
                ], 1, DOWNLOAD_FAILED)
                self.assertIn(str(status), events[-1]["message"])
                # The error page is never stored as the package.
                self.assertFalse((self.tmpdir / "zelto_update_stage" / "zelto-windows.zip").exists())

    def test_http_errors_for_the_digest_list(self):
        for status in (404, 500):
            with self.subTest(status=status):
                self.check_failure([
                    self.serve("zelto-windows.zip", FULL_PACKAGE),
                    self.digest_list((sha256_hex(FULL_PACKAGE), "zelto-windows.zip"),
                                     status=status),
                ], 2, NOT_VERIFIED)

    def test_a_digest_list_that_is_not_utf8_text(self):
        list_url = self.server.add_file(
            "sha256sums.txt", b"\xff\xfe" + sha256_hex(FULL_PACKAGE).encode() + b"  z.zip\n")
        self.check_failure([
            self.serve("zelto-windows.zip", FULL_PACKAGE),
            ("sha256sums.txt", 100, list_url),
        ], 2, NOT_VERIFIED)

    def test_no_digest_from_certutil_means_no_installation(self):
        certutil = self.sandbox.app_dir / "certutil"
        real_certutil = certutil.read_text()
        cases = {
            "missing": None,
            "failing": "#!/bin/sh\necho 'CertUtil: -hashfile command FAILED' >&2\nexit 1\n",
            "pairs of digits": "#!/bin/sh\necho 'SHA256 hash of x:'\necho '{}'\nexit 0\n".format(
                " ".join(sha256_hex(FULL_PACKAGE)[i:i + 2] for i in range(0, 64, 2))),
        }
        for what, script in cases.items():
            with self.subTest(certutil=what):
                certutil.unlink(missing_ok=True)
                if script is not None:
                    certutil.write_text(script)
                    certutil.chmod(0o755)
                self.check_failure([
                    self.serve("zelto-windows.zip", FULL_PACKAGE),
                    self.digest_list((sha256_hex(FULL_PACKAGE), "zelto-windows.zip")),
                ], 2, NOT_VERIFIED)
        # The same release passes with the real digest.
        certutil.write_text(real_certutil)
        certutil.chmod(0o755)
        self.check_full_update()

    def test_curl_that_cannot_be_started(self):
        empty = self.sandbox.root / "no tools"
        empty.mkdir()
        events = self.check_failure([
            self.serve("zelto-windows.zip", FULL_PACKAGE),
            self.digest_list((sha256_hex(FULL_PACKAGE), "zelto-windows.zip")),
        ], 1, "Lỗi kết nối: ", PATH=empty)
        self.assertTrue(events[-1]["message"].endswith(" (os error 2)"), events[-1])

    def test_a_redirect_to_plain_http_is_refused_for_both_downloads(self):
        # The plain-HTTP copy is exactly what was asked for, so only the
        # refusal to leave https keeps it from being installed.
        plain = ReleaseServer(tls=False)
        self.addCleanup(plain.close)
        plain.add_file("zelto-windows.zip", FULL_PACKAGE)
        plain.add_file("sha256sums.txt", f"{sha256_hex(FULL_PACKAGE)}  zelto-windows.zip\n".encode())
        package_redirect = self.server.add_redirect("package-moved",
                                                    plain.plain_url("zelto-windows.zip"))
        list_redirect = self.server.add_redirect("list-moved", plain.plain_url("sha256sums.txt"))
        cases = {
            "package": ([("zelto-windows.zip", len(FULL_PACKAGE), package_redirect),
                         self.digest_list((sha256_hex(FULL_PACKAGE), "zelto-windows.zip"))],
                        1, REDIRECT_REFUSED),
            "digest list": ([self.serve("zelto-windows.zip", FULL_PACKAGE),
                             ("sha256sums.txt", 100, list_redirect)], 2, NOT_VERIFIED),
        }
        for name, (assets, progress_count, message) in cases.items():
            with self.subTest(name):
                self.check_failure(assets, progress_count, message)
                self.assertEqual(plain.requests, [])

    def test_a_connection_cut_every_time_by_a_server_without_ranges(self):
        # The cut is continued, the server answers with the whole file, which
        # is then downloaded from zero once, and cut again: that cut's message.
        events = self.check_failure([
            self.serve("zelto-windows.zip", FULL_PACKAGE, cut_after=len(FULL_PACKAGE) // 2,
                       ranges=False),
            self.digest_list((sha256_hex(FULL_PACKAGE), "zelto-windows.zip")),
        ], 1, DOWNLOAD_FAILED + "curl: (18) transfer closed with "
            f"{len(FULL_PACKAGE) - len(FULL_PACKAGE) // 2} bytes remaining to read")
        self.assertEqual(self.server.ranges_asked("/files/zelto-windows.zip"),
                         [None, f"bytes={len(FULL_PACKAGE) // 2}-", None])

    def test_a_slow_download_moves_the_bar_with_the_bytes_on_disk(self):
        # About 3 MB at 1 MB a second: three seconds of download.
        package = make_zip({"zelto-0.2.4/bin/zelto.exe": NEW_PROGRAM,
                            "zelto-0.2.4/data.bin": random.Random(7).randbytes(3_000_000)})
        url = self.server.add_file("zelto-windows.zip", package, rate=1_000_000)
        started = time.monotonic()
        events = self.run_update("v0.2.4", [
            ("zelto-windows.zip", len(package), url),
            self.digest_list((sha256_hex(package), "zelto-windows.zip")),
        ], keep_download_progress=True)
        seconds = time.monotonic() - started

        self.assertEqual(events[-1]["event"], "finished", events)
        progress = [e for e in events if e["event"] == "progress"]
        during = self.download_progress(events)
        self.assertGreaterEqual(len(during), 5, progress)
        self.assertLessEqual(len(during), 5 * seconds + 1, "at most five reports a second")
        self.assertGreater(during[-1]["fraction"], 0.5, "the bar came close to the next step")
        # The steps after the download follow as before: more than three
        # reports, three messages.
        self.assertEqual(len(progress), len(during) + 3, progress)
        self.assert_progress([progress[0]] + progress[len(during) + 1:], 3)
        self.assertEqual(len({e["message"] for e in progress}), 3)
        fractions = [e["fraction"] for e in progress]
        self.assertEqual(fractions, sorted(fractions))

    def test_a_package_of_unknown_size_keeps_the_bar_still(self):
        package = make_zip({"zelto-0.2.4/bin/zelto.exe": NEW_PROGRAM,
                            "zelto-0.2.4/data.bin": random.Random(8).randbytes(1_000_000)})
        url = self.server.add_file("zelto-windows.zip", package, rate=1_000_000)
        events = self.run_update("v0.2.4", [
            ("zelto-windows.zip", 0, url),
            self.digest_list((sha256_hex(package), "zelto-windows.zip")),
        ], keep_download_progress=True)
        self.assertEqual(len(events), 4, events)
        self.assert_progress(events, 3)
        self.assertEqual(events[0]["message"], "Đang tải bản cập nhật v0.2.4 (0.0 MB)...")

    def test_a_closing_window_stops_the_run_before_anything_is_touched(self):
        running = self.install_old_program()
        before = self.installed()
        events = self.run_update("v0.2.4", [
            self.serve("zelto-windows.zip", FULL_PACKAGE),
            self.digest_list((sha256_hex(FULL_PACKAGE), "zelto-windows.zip")),
        ], extra=["--closed-gate"])
        self.assertEqual(len(events), 2, events)
        self.assert_progress(events, 2)
        self.assertEqual(self.installed(), before)
        self.assertIsNone(running.poll())
        self.assertFalse((self.tmpdir / "zelto_update_stage" / "extracted").exists())


if __name__ == "__main__":
    unittest.main()
