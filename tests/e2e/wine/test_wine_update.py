"""Whole updates by the real Windows launcher under Wine, started from its
window with a click, as a user starts them: the release query and both
downloads through the curl stand-in, the digest through the certutil
stand-in, unpacking through the powershell stand-in, and Wine's own taskkill.
Installed files are compared byte for byte.
"""

import unittest

from wine_support import Profile, config_bytes, windows_path
from wine_window_session import (FILES_URL, NEW_COMPANION, PACKAGE_NAME, WineWindowSession, changed_paths,
                                 new_launcher, new_program, old_program)
from e2e_support import make_zip, sha256_hex  # noqa: E402 (found through wine_support)
from x_display import ONLY_BUTTON, UPDATE_BUTTON, wait_until  # noqa: E402

LATEST_URL = "https://api.github.com/repos/pellam27/Zelto-Releases/releases/latest"

# A user profile named like this is ordinary for the launcher's users.
VIETNAMESE_NAME = "Nguyễn Văn Ánh's"


def backup_file():
    return Profile.folders()[0] / "Zelto" / "backup" / "zelto.prev.exe"


class WineUpdateTest(WineWindowSession):
    def assert_updated(self, box, program):
        self.assertEqual(box.program.read_bytes(), program)
        self.assertEqual(Profile.config_file().read_bytes(), config_bytes("0.2.4"))
        # The new program was started in its own folder once the launcher had ended.
        self.assertTrue(self.wait_for_starts(box, 1), box.starts())
        self.assertEqual(box.starts(), [windows_path(box.app_dir)])

    def wait_for_starts(self, box, count):
        return wait_until(lambda: len(box.starts()) >= count, 30)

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

    # -- failures ------------------------------------------------------------

    def test_a_missing_package_fails_and_changes_nothing(self):
        box = self.sandbox()
        box.install_old_program()
        self.offer(make_zip({"zelto.exe": new_program()}), package_status=404)
        window = self.open_window(box, "Zelto Update")
        before = box.installed()

        self.click_update(window, UPDATE_BUTTON)
        self.assert_failed_and_unchanged(box, window, before, FILES_URL + PACKAGE_NAME)
        self.assertEqual(self.asked(), [LATEST_URL, FILES_URL + PACKAGE_NAME])


if __name__ == "__main__":
    unittest.main()
