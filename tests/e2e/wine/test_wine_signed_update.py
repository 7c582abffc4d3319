"""Signed releases under Wine: the Windows launcher built with the test-only
key (zelto-launcher-signed-test.exe, never shipped) installs a release whose
digest list minisign signed for its tag, and refuses every other one from its
window, which stays open, with the installation unchanged to the byte: a bad
signature before the package is downloaded, a list that gives the package's
digest only for another name after it.
"""

import shutil
import time
import unittest

from wine_support import BUILD_DIR, Profile, config_bytes
from wine_window_session import FILES_URL, WineWindowSession, changed_paths, new_program
from e2e_support import make_zip, sha256_hex  # noqa: E402 (found through wine_window_session)
from signing_support import (LIST_NAME, PACKAGE_NAME, SIGNATURE_NAME,  # noqa: E402
                             digest_list_for, offer_signed, refused_signatures, sign)
from error_text import wait_for_error_text  # noqa: E402
from x_display import UPDATE_BUTTON, capture_window, wait_until  # noqa: E402

MISMATCH = "Tệp tải về bị lỗi hoặc không khớp mã kiểm tra toàn vẹn."

SIGNED_LAUNCHER = BUILD_DIR / "zelto-launcher-signed-test.exe"


def package():
    return make_zip({"zelto-0.2.4/bin/zelto.exe": new_program()})


@unittest.skipUnless(SIGNED_LAUNCHER.exists(), "zelto-launcher-signed-test.exe is built with the tests")
class WineSignedUpdateTest(WineWindowSession):
    def signed_sandbox(self):
        box = self.sandbox()
        shutil.copy2(SIGNED_LAUNCHER, box.launcher)
        box.install_old_program()
        return box

    def test_a_release_signed_for_its_tag_installs(self):
        box = self.signed_sandbox()
        offer_signed(self.service, package(), sign(digest_list_for(package()), "tag:v0.2.4"))
        window = self.open_window(box, "Zelto Update")

        self.click_update(window, UPDATE_BUTTON)
        self.wait_for_exit()

        self.assertEqual(box.program.read_bytes(), new_program())
        self.assertEqual(Profile.config_file().read_bytes(), config_bytes("0.2.4"))
        self.assertEqual([url for url in self.asked() if url.startswith(FILES_URL)],
                         [FILES_URL + name for name in (LIST_NAME, SIGNATURE_NAME, PACKAGE_NAME)])

    def test_every_other_release_is_refused_with_the_window_left_open(self):
        for case, signature in refused_signatures(digest_list_for(package())).items():
            with self.subTest(case):
                self.service.requests.clear()
                box = self.signed_sandbox()
                offer_signed(self.service, package(), signature)
                window = self.open_window(box, "Zelto Update")
                before = box.installed()

                if signature is None:
                    # Refused before any download: only the window changes.
                    self.xdotool("mousemove", "--window", window, *map(round, UPDATE_BUTTON))
                    time.sleep(1)
                    hovered = capture_window(self.display.name, window).rgb
                    changed = lambda: capture_window(self.display.name, window).rgb != hovered
                    self.click(window, UPDATE_BUTTON, until=changed)
                    time.sleep(2)
                    self.assertTrue(changed())
                    self.assertFalse([url for url in self.asked() if url.startswith(FILES_URL)])
                else:
                    self.click_update(window, UPDATE_BUTTON)
                    self.assertTrue(wait_until(lambda: FILES_URL + SIGNATURE_NAME in self.asked(),
                                               120), self.asked())
                self.assert_refused_and_unchanged(box, window, before)
                # Refused before the package was downloaded.
                self.assertNotIn(FILES_URL + PACKAGE_NAME, self.asked())
                self.assertFalse((box.stage_dir / PACKAGE_NAME).exists())

    def test_a_signed_list_naming_the_packages_digest_only_for_another_file_is_refused(self):
        # Another file the list vouches for, uploaded under the package's name.
        listed = (f"{sha256_hex(b'the Windows build')}  {PACKAGE_NAME}\n"
                  f"{sha256_hex(package())}  zelto-linux-x64.zip\n").encode()
        box = self.signed_sandbox()
        offer_signed(self.service, package(), sign(listed, "tag:v0.2.4"), listed=listed)
        expected = self.drawn_error_text(MISMATCH)
        window = self.open_window(box, "Zelto Update")
        before = box.installed()

        self.click_update(window, UPDATE_BUTTON)
        # Away from the button, whose tooltip would cover the message.
        self.xdotool("mousemove", "--window", window, 5, 5)
        wait_for_error_text(self, self.display.name, window, expected, 150,
                            lambda shot: self.keep_shot("signed list names another file", shot))
        self.assert_refused_and_unchanged(box, window, before)
        self.assertEqual((box.stage_dir / PACKAGE_NAME).read_bytes(), package())

    def assert_refused_and_unchanged(self, box, window, before):
        self.assertTrue(self.still_open_after(5), box.output())
        self.assertEqual(changed_paths(before, box.installed()), [])
        self.assertFalse((box.stage_dir / "extracted").exists())
        self.close_window(window)
        self.wait_for_exit()
        self.assertEqual(changed_paths(before, box.installed()), [])
        self.assertEqual(box.starts(), [])


if __name__ == "__main__":
    unittest.main()
