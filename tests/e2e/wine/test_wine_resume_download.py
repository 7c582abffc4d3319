"""A package download that breaks goes on from where it stopped, in the real
Windows launcher under Wine with the real curl.exe (Schannel): within one
click, across two clicks (the partial file and its record stay in the stage
folder), and once from zero on a server that cannot continue. Each run is
started from the window; that a run has failed is read from the window's
red error text.
"""

import random
import unittest

from wine_support import BUILD_DIR  # noqa: F401 (sets up the import path)
from wine_window_session import (DIGEST_LIST_NAME, FILES_URL, PACKAGE_NAME, WineWindowSession,
                                 new_program)
from e2e_support import make_zip, release_json, sha256_hex  # noqa: E402
from error_text import error_text  # noqa: E402
from x_display import UPDATE_BUTTON, capture_window, wait_until  # noqa: E402

PATH = "/files/" + PACKAGE_NAME
RECORD = "partial-download.txt"


def package(seed=1, size=400_000):
    return make_zip({"zelto-0.2.4/bin/zelto.exe": new_program(),
                     "zelto-0.2.4/data.bin": random.Random(seed).randbytes(size)})


class WineResumedDownloadTest(WineWindowSession):
    def shows_an_error(self, window):
        return error_text(capture_window(self.display.name, window)) is not None

    def wait_for_failure(self, window):
        # Away from the button, whose tooltip would cover the message.
        self.xdotool("mousemove", "--window", window, 5, 5)
        self.assertTrue(wait_until(lambda: self.shows_an_error(window), 120, step=0.5),
                        self.box.output())
        self.assertIsNone(self.launcher.poll(), self.box.output())

    def click_again(self, window, path=PATH):
        """Clicks the update button of a failed run until `path` is asked for anew."""
        before = len(self.service.ranges_asked(path))
        self.click(window, UPDATE_BUTTON,
                   until=lambda: len(self.service.ranges_asked(path)) > before)

    def assert_installed(self, box, data):
        self.assertEqual(box.program.read_bytes(), new_program())
        self.assertEqual((box.stage_dir / PACKAGE_NAME).read_bytes(), data)
        self.assertFalse((box.stage_dir / RECORD).exists())

    def fail_half_way(self, data, **faults):
        """A first click whose download breaks half-way and cannot go on; the
        window stays open on the failure, with the partial file and its
        record in the stage folder."""
        box = self.sandbox()
        box.install_old_program()
        half = len(data) // 2
        self.offer(data, cut_after=half, faulty=1, **faults)
        window = self.open_window(box, "Zelto Update")
        self.click_update(window, UPDATE_BUTTON)
        self.wait_for_failure(window)
        self.assertEqual((box.stage_dir / PACKAGE_NAME).read_bytes(), data[:half])
        self.assertTrue((box.stage_dir / RECORD).is_file())
        self.service.listen_again()
        self.service.requests.clear()
        self.service.sent.clear()
        return box, window

    def test_a_cut_at_40_percent_completes_in_one_click(self):
        box = self.sandbox()
        box.install_old_program()
        data = package()
        cut = len(data) * 4 // 10
        self.offer(data, cut_after=cut, faulty=1)
        window = self.open_window(box, "Zelto Update")
        self.click_update(window, UPDATE_BUTTON)
        self.wait_for_exit()

        self.assert_installed(box, data)
        self.assertEqual(self.service.ranges_asked(PATH), [None, f"bytes={cut}-"])
        self.assertLessEqual(self.service.sent[PATH], 1.1 * len(data))

    def test_a_second_click_after_the_service_was_out_of_reach_asks_for_the_rest(self):
        data = package()
        half = len(data) // 2
        box, window = self.fail_half_way(data, then_unreachable=True)

        self.click_again(window)
        self.wait_for_exit()
        self.assert_installed(box, data)
        self.assertEqual(self.service.ranges_asked(PATH), [f"bytes={half}-"])
        self.assertEqual(self.service.sent[PATH], len(data) - half)

    def test_a_server_without_ranges_gets_one_download_from_zero(self):
        box = self.sandbox()
        box.install_old_program()
        data = package()
        cut = len(data) * 4 // 10
        self.offer(data, cut_after=cut, faulty=1, ranges=False)
        window = self.open_window(box, "Zelto Update")
        self.click_update(window, UPDATE_BUTTON)
        self.wait_for_exit()

        self.assert_installed(box, data)
        self.assertEqual(self.service.ranges_asked(PATH), [None, f"bytes={cut}-", None])

    def test_a_changed_asset_starts_from_zero(self):
        # The next start offers the same name with a new size, or at a new
        # address: a new window, as the release is read at start.
        changes = {
            "new size": (package(seed=2, size=300_000), PACKAGE_NAME),
            "new address": (package(), "moved/" + PACKAGE_NAME),
        }
        for what, (data, served_as) in changes.items():
            with self.subTest(what):
                self.setUp()
                box, window = self.fail_half_way(package(), then_status=503)
                self.close_window(window)
                self.wait_for_exit()

                url = self.service.add_file(served_as, data)
                sums = f"{sha256_hex(data)}  {PACKAGE_NAME}\n".encode()
                self.service.set_latest(release_json("v0.2.4", assets=[
                    (PACKAGE_NAME, len(data), url),
                    (DIGEST_LIST_NAME, len(sums), self.service.add_file(DIGEST_LIST_NAME, sums)),
                ]))
                window = self.open_window(box, "Zelto Update")
                self.click(window, UPDATE_BUTTON,
                           until=lambda: self.service.ranges_asked("/files/" + served_as))
                self.wait_for_exit()
                self.assert_installed(box, data)
                self.assertEqual(self.service.ranges_asked("/files/" + served_as), [None])
                self.assertEqual(self.service.sent["/files/" + served_as], len(data))

    def test_a_partial_file_changed_on_disk_fails_the_check_and_is_deleted(self):
        data = package()
        box, window = self.fail_half_way(data, then_status=503)
        partial = box.stage_dir / PACKAGE_NAME
        changed = bytearray(partial.read_bytes())
        changed[len(changed) // 3] ^= 0x01
        partial.write_bytes(bytes(changed))
        before = box.installed()

        self.click_again(window)
        self.assertTrue(wait_until(lambda: not partial.exists(), 120), self.box.output())
        self.wait_for_failure(window)
        self.assertEqual(self.service.ranges_asked(PATH), [f"bytes={len(data) // 2}-"])
        self.assertIn(FILES_URL + DIGEST_LIST_NAME, self.asked())
        self.assertEqual(box.installed(), before)


if __name__ == "__main__":
    unittest.main()
