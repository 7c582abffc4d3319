"""A launcher built with a publisher key (zelto-launcher-signed-test, which
trusts the test-only key of tests/keys) in its real window: a release signed
with minisign installs; every other release is refused with the window left
open and the installation unchanged to the byte.
"""

import shutil
import time
import unittest

import test_window
from e2e_support import BUILD_DIR, make_zip
from signing_support import (LIST_NAME, PACKAGE_NAME, SIGNATURE_NAME, digest_list_for,
                             offer_signed, refused_signatures, sign)
from x_display import UPDATE_BUTTON, ask_window_to_close, capture_window, wait_until

SIGNED_LAUNCHER = BUILD_DIR / "zelto-launcher-signed-test"


@unittest.skipUnless(SIGNED_LAUNCHER.exists(), "zelto-launcher-signed-test is built with the tests")
class SignedWindowTest(test_window.WindowTest):
    def setUp(self):
        super().setUp()
        shutil.copy2(SIGNED_LAUNCHER, self.box.launcher)

    def files_asked(self):
        return [path.removeprefix("/files/") for path, _ in self.server.requests
                if path.startswith("/files/")]

    def test_a_release_signed_for_its_tag_installs(self):
        self.install_old_program()
        new_program = self.new_program()
        package = make_zip({"zelto-0.2.4/bin/zelto.exe": new_program})
        offer_signed(self.server, package, sign(digest_list_for(package), "tag:v0.2.4 zelto"))
        self.start_launcher()
        window = self.wait_for_window("Zelto Update")

        self.click(window, UPDATE_BUTTON)
        self.wait_for_exit()

        self.assertEqual(self.box.program.read_bytes(), new_program)
        self.assertEqual(self.box.config_file.read_bytes(), test_window.config_bytes("0.2.4"))
        # The list and its signature are checked before the package is fetched.
        self.assertEqual(self.files_asked(), [LIST_NAME, SIGNATURE_NAME, PACKAGE_NAME])

    def test_every_other_release_is_refused_with_the_window_left_open(self):
        self.install_old_program()
        package = make_zip({"zelto-0.2.4/bin/zelto.exe": self.new_program()})
        for case, signature in refused_signatures(digest_list_for(package)).items():
            with self.subTest(case):
                self.server.requests.clear()
                offer_signed(self.server, package, signature)
                self.start_launcher()
                window = self.wait_for_window("Zelto Update")
                before = self.installed()
                # The window as it looks with the pointer resting on the button.
                self.xdotool("mousemove", "--window", window, *map(round, UPDATE_BUTTON))
                time.sleep(1)
                hovered = capture_window(self.display.name, window).rgb

                self.click(window, UPDATE_BUTTON)
                if signature is None:
                    # Refused before any download: the window shows the error.
                    changed = lambda: capture_window(self.display.name, window).rgb != hovered
                    self.assertTrue(wait_until(changed, 30))
                    time.sleep(1)
                    self.assertTrue(changed())
                    self.assertEqual(self.files_asked(), [])
                else:
                    asked = lambda: SIGNATURE_NAME in self.files_asked()
                    self.assertTrue(wait_until(asked, 60), self.server.requests)
                self.assertFalse(wait_until(lambda: self.launcher.poll() is not None, 5),
                                 self.launcher_output())
                self.assertEqual(self.installed(), before)
                self.assertNotIn(PACKAGE_NAME, self.files_asked())

                ask_window_to_close(self.display.name, window)
                self.wait_for_exit(timeout=30)
                self.assertEqual(self.installed(), before)
                self.assertEqual(self.box.starts(), [])


def load_tests(loader, standard_tests, pattern):
    """Only this file's cases: the unsigned ones run in test_window."""
    names = [n for n in loader.getTestCaseNames(SignedWindowTest) if n in vars(SignedWindowTest)]
    return unittest.TestSuite(SignedWindowTest(name) for name in names)


if __name__ == "__main__":
    unittest.main()
