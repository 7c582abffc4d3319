"""Whole updates by the real Windows launcher under Wine, started from its
window with a click or from the keyboard, as a user starts them: the release query and both
downloads over HTTPS through a real curl.exe, the digest through the certutil
stand-in, unpacking through the powershell stand-in, and Wine's own taskkill.
Installed files are compared byte for byte, and the failure a download ends
with is read back from the window's pixels.
"""

import unittest

from wine_support import LAUNCHER, Profile, config_bytes, windows_path_of
from wine_window_session import (DIGEST_LIST_NAME, FILES_URL, NEW_COMPANION, OLD_COMPANION,
                                 PACKAGE_NAME, WineWindowSession, changed_paths, new_launcher,
                                 new_program, old_program)
from e2e_support import ReleaseServer, make_zip, sha256_hex  # noqa: E402 (found through wine_support)
from error_text import wait_for_error_text  # noqa: E402
from x_display import ONLY_BUTTON, UPDATE_BUTTON, wait_until  # noqa: E402

# curl's own words, as the window shows them behind the launcher's.
DOWNLOAD_FAILED = "Tải xuống thất bại: "
NOT_FOUND = "curl: (22) The requested URL returned error: 404"
# What curl with Schannel says when the connection is closed half-way
# without ending TLS (Linux's curl, with OpenSSL, says 18 instead).
CUT_TRANSFER = "curl: (56) Failure when receiving data from the peer"
REDIRECT_REFUSED = 'curl: (1) Protocol "http" not supported or disabled in libcurl'
STALLED = "curl: (28) Operation too slow. Less than 1 bytes/sec transferred the last 60 seconds"

LATEST_URL = "https://api.github.com/repos/pellam27/Zelto-Releases/releases/latest"

# A user profile named like this is ordinary for the launcher's users: a
# blank, an apostrophe and Vietnamese letters in TEMP and the install folder.
VIETNAMESE_PROFILE = "Nguyễn Văn Ánh's"


def full_package(mode=0o755):
    """Program and companion two folders deep, the launcher one deep; a mode
    without write permission marks every file read-only."""
    return make_zip({
        "zelto-0.2.4/README.txt": b"read me",
        "zelto-0.2.4/zelto-launcher.exe": new_launcher(),
        "zelto-0.2.4/bin/zelto-cli.exe": NEW_COMPANION,
        "zelto-0.2.4/bin/zelto.exe": new_program(),
    }, mode=mode)


def read_only(path):
    """Wine keeps the read-only attribute as a file without write permission."""
    return not path.stat().st_mode & 0o222


def backup_file():
    return Profile.folders()[0] / "Zelto" / "backup" / "zelto.prev.exe"


class WineUpdateTest(WineWindowSession):
    def update_from_window(self, box, title="Zelto Update", button=UPDATE_BUTTON):
        window = self.open_window(box, title)
        self.click_update(window, button)
        self.wait_for_exit()

    def assert_new_program_started(self, box):
        """Started once, in its own folder, after the launcher recorded the version."""
        self.assertEqual(Profile.config_file().read_bytes(), config_bytes("0.2.4"))
        self.assertTrue(wait_until(lambda: box.starts(), 30), box.output())
        self.assertEqual(box.starts(), [windows_path_of(box.app_dir)])

    def assert_fully_updated(self, box):
        self.assertEqual(box.program.read_bytes(), new_program())
        self.assertEqual(box.companion.read_bytes(), NEW_COMPANION)
        self.assertEqual(box.launcher.read_bytes(), new_launcher())
        self.assertEqual(box.leftover.read_bytes(), LAUNCHER.read_bytes())
        self.assertEqual(backup_file().read_bytes(), old_program())
        self.assert_new_program_started(box)

    def assert_failed_and_unchanged(self, box, window, before, last_request):
        """The run has failed after `last_request`: the window stays open and
        nothing installed has changed, then or after the window is closed."""
        self.assertTrue(wait_until(lambda: last_request in self.asked(), 120), self.asked())
        self.assertTrue(self.still_open_after(5), box.output())
        self.assertEqual(changed_paths(before, box.installed()), [])
        self.close_window(window)
        self.wait_for_exit()
        self.assertEqual(changed_paths(before, box.installed()), [])
        self.assertEqual(box.starts(), [])

    # -- from the keyboard alone ----------------------------------------------

    def test_tab_and_space_start_the_update(self):
        box = self.sandbox()
        box.install_old_program()
        self.offer(full_package())
        window = self.open_window(box, "Zelto Update")

        self.press_keys(window, "Tab", "space")
        self.wait_for_exit()

        self.assert_fully_updated(box)

    def test_escape_keeps_the_window_and_tab_twice_and_enter_start_the_program(self):
        box = self.sandbox()
        box.install_old_program()
        self.offer(full_package())
        window = self.open_window(box, "Zelto Update")
        before = box.installed()

        self.press_keys(window, "Escape")
        self.assertTrue(self.still_open_after(2), box.output())
        self.press_keys(window, "Tab", "Tab", "Return")
        self.wait_for_exit()

        self.assertTrue(wait_until(lambda: box.starts(), 30), box.output())
        self.assertEqual(box.starts(), [windows_path_of(box.app_dir)])
        # Only the program's record of its start is new.
        self.assertEqual(changed_paths(before, box.installed()), [str(box.starts_log())])
        self.assertEqual(self.asked(), [LATEST_URL])

    # -- installations ---------------------------------------------------------

    def test_a_full_update_replaces_everything_and_the_old_launcher_goes_at_the_next_start(self):
        box = self.sandbox()
        box.install_old_program()
        self.offer(full_package())

        self.update_from_window(box)

        self.assert_fully_updated(box)
        self.assertEqual(self.asked(), [LATEST_URL, FILES_URL + PACKAGE_NAME,
                                        FILES_URL + DIGEST_LIST_NAME])

        # The next start: nothing newer, so the new program starts at once.
        (box.app_dir / "version-answer.txt").write_text("0.2.4")
        run = self.run_launcher(box)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertFalse(box.leftover.exists())
        self.assertEqual(box.launcher.read_bytes(), new_launcher())
        self.assertTrue(wait_until(lambda: len(box.starts()) == 2, 30), box.starts())

    def test_blank_apostrophe_and_vietnamese_letters_in_temp_and_the_install_folder(self):
        box = self.sandbox(app_name=f"{VIETNAMESE_PROFILE}/Zelto",
                           temp_name=f"{VIETNAMESE_PROFILE}/AppData/Local/Temp")
        box.install_old_program()
        self.offer(full_package())

        self.update_from_window(box)

        self.assert_fully_updated(box)
        # The package went through the stage folder in that TEMP.
        self.assertEqual((box.stage_dir / PACKAGE_NAME).read_bytes(), full_package())
        self.assertEqual((box.stage_dir / "extracted" / "zelto-0.2.4" / "bin" / "zelto.exe")
                         .read_bytes(), new_program())

    def test_brackets_in_temp_and_the_install_folder(self):
        # PowerShell reads -DestinationPath as a wildcard pattern, where
        # "[IT]" would stand for one letter; the launcher escapes the brackets
        # (and the powershell stand-in fails on unescaped ones), while the
        # package's -LiteralPath in the same TEMP goes unescaped.
        box = self.sandbox(app_name="Lan [IT]/Zelto", temp_name="Lan [IT]/AppData/Local/Temp")
        box.install_old_program()
        self.offer(full_package())

        self.update_from_window(box)

        self.assert_fully_updated(box)
        self.assertEqual((box.stage_dir / "extracted" / "zelto-0.2.4" / "bin" / "zelto.exe")
                         .read_bytes(), new_program())

    def test_a_running_program_is_stopped_and_replaced(self):
        box = self.sandbox()
        box.install_old_program()
        running = self.start_program(box)
        self.offer(full_package())

        self.update_from_window(box)

        self.assertIsNotNone(running.poll(), "the running program was not stopped")
        self.assert_fully_updated(box)

    def test_a_first_installation_puts_the_program_beside_the_launcher(self):
        box = self.sandbox()
        self.offer(make_zip({"Zelto/zelto.exe": new_program()}))

        self.update_from_window(box, title="Cài đặt Zelto", button=ONLY_BUTTON)

        self.assertEqual(box.program.read_bytes(), new_program())
        self.assertFalse(backup_file().exists())
        self.assertFalse(box.leftover.exists())
        self.assertEqual(box.launcher.read_bytes(), LAUNCHER.read_bytes())
        self.assert_new_program_started(box)

    def test_an_exe_package_is_installed_as_the_program(self):
        box = self.sandbox()
        box.install_old_program()
        self.offer(new_program(), package_name="zelto-0.2.4-x64.exe")

        self.update_from_window(box)

        self.assertEqual(box.program.read_bytes(), new_program())
        self.assertEqual(backup_file().read_bytes(), old_program())
        # An .exe package brings no companion and no launcher.
        self.assertEqual(box.companion.read_bytes(), OLD_COMPANION)
        self.assertEqual(box.launcher.read_bytes(), LAUNCHER.read_bytes())
        self.assertFalse(box.leftover.exists())
        self.assert_new_program_started(box)

    # -- read-only files, as an ordinary user meets them --------------------------

    def test_a_package_that_unpacks_read_only_is_installed_read_only(self):
        box = self.sandbox()
        box.install_old_program()
        self.offer(full_package(mode=0o555))

        self.update_from_window(box)

        self.assert_fully_updated(box)
        for path in (box.program, box.companion, box.launcher):
            self.assertTrue(read_only(path), path)

    def test_a_read_only_installed_program_is_replaced(self):
        box = self.sandbox()
        box.install_old_program()
        for path in (box.program, box.companion):
            path.chmod(0o555)
        self.offer(full_package())

        self.update_from_window(box)

        self.assert_fully_updated(box)
        self.assertFalse(read_only(box.program))

    def test_an_install_folder_the_user_cannot_write_to_fails_and_changes_nothing(self):
        box = self.sandbox()
        box.install_old_program()
        box.app_dir.chmod(0o555)
        self.addCleanup(box.app_dir.chmod, 0o755)
        self.offer(full_package())
        window = self.open_window(box, "Zelto Update")
        before = box.installed()

        self.click_update(window, UPDATE_BUTTON)
        self.assert_failed_and_unchanged(box, window, before, FILES_URL + DIGEST_LIST_NAME)

    # -- failures --------------------------------------------------------------

    def test_a_package_that_cannot_be_verified_fails_and_changes_nothing(self):
        cases = {
            "digest mismatch": (dict(digest=sha256_hex(b"another package")),
                                FILES_URL + DIGEST_LIST_NAME),
            "no digest list": (dict(digest_list=False), FILES_URL + PACKAGE_NAME),
        }
        for name, (offer, last_request) in cases.items():
            with self.subTest(name):
                self.service.requests.clear()
                box = self.sandbox()
                box.install_old_program()
                self.offer(full_package(), **offer)
                window = self.open_window(box, "Zelto Update")
                before = box.installed()

                self.click_update(window, UPDATE_BUTTON)
                self.assert_failed_and_unchanged(box, window, before, last_request)
                # The package did arrive, and went no further than the stage folder.
                self.assertEqual((box.stage_dir / PACKAGE_NAME).read_bytes(), full_package())
                self.assertFalse((box.stage_dir / "extracted").exists())

    def test_a_failed_download_shows_curls_message_and_changes_nothing(self):
        """A missing package, a connection cut half-way by a server that cannot
        continue a file (so the download from zero is cut too), a redirect to
        plain HTTP and a server that stops sending before the first byte
        (nothing to continue from). The stall ends by
        curl's stall limit (under 1 byte a second for 60 seconds, counted
        once the last bytes leave curl's five-second speed window), measured
        at the server from the last byte sent to the connection's close."""
        package = full_package()
        half = len(package) // 2
        # The plain-HTTP copy is exactly what was asked for, so only the
        # refusal to leave https keeps it from being installed.
        plain = ReleaseServer(tls=False)
        self.addCleanup(plain.close)
        plain.add_file(PACKAGE_NAME, package)
        cases = [
            ("missing", dict(status=404), NOT_FOUND),
            ("cut", dict(cut_after=half, ranges=False), CUT_TRANSFER),
            ("redirected to http",
             dict(package_url=self.service.add_redirect("moved", plain.plain_url(PACKAGE_NAME))),
             REDIRECT_REFUSED),
            ("stalled", dict(stall_after=0), STALLED),
        ]
        for name, serving, curl_message in cases:
            with self.subTest(name):
                self.check_failed_download(name, package, serving, curl_message, plain, half)

    def check_failed_download(self, name, package, serving, curl_message, plain, half):
        """One case. Its launcher is ended even when the case fails, so the
        next case's window is the only one with its title."""
        self.service.requests.clear()
        self.service.timeline.clear()
        box = self.sandbox()
        box.install_old_program()
        self.offer(package, **serving)
        expected = self.drawn_error_text(DOWNLOAD_FAILED + curl_message)
        window = self.open_window(box, "Zelto Update")
        launcher = self.launcher
        try:
            before = box.installed()
            self.click_update(window, UPDATE_BUTTON)
            # Away from the button, whose tooltip would cover the message.
            self.xdotool("mousemove", "--window", window, 5, 5)
            wait_for_error_text(self, self.display.name, window, expected, 150,
                                lambda shot: self.keep_shot(name, shot))
            self.assertIsNone(launcher.poll(), box.output())
            self.assertEqual(changed_paths(before, box.installed()), [])
            if name == "missing":  # curl --fail writes nothing for an error status
                self.assertFalse((box.stage_dir / PACKAGE_NAME).exists())
            self.assertEqual(self.asked()[0], LATEST_URL)
            self.assertNotIn(FILES_URL + DIGEST_LIST_NAME, self.asked())
            # Only the cut is tried again: continued, then once from zero.
            expected = {"cut": [None, f"bytes={half}-", None], "redirected to http": []}
            self.assertEqual(self.service.ranges_asked("/files/" + PACKAGE_NAME),
                             expected.get(name, [None]))
            if name == "stalled":
                held = self.service.stall_seconds("/files/" + PACKAGE_NAME)
                # The server marks the stall once its last bytes are written, which on a
                # busy machine can come a moment after the client has them.
                self.assertTrue(held is not None and 59 <= held < 75, held)
            self.assertEqual(plain.requests, [])
            self.close_window(window)
            self.wait_for_exit()
            self.assertEqual(changed_paths(before, box.installed()), [])
            self.assertEqual(box.starts(), [])
        finally:
            if launcher.poll() is None:
                launcher.kill()
                launcher.wait(timeout=60)


if __name__ == "__main__":
    unittest.main()
