"""The release record under Wine: the real Windows launcher, refused by the
API, asks the web host once for the latest release's "zelto-release.json"
through the real curl.exe, and takes it as the API's answer. One local HTTPS
service plays the API host, github.com and the file host at one address.
"""

import json
import shutil
import unittest

from wine_support import BUILD_DIR, Profile, config_bytes, windows_path_of
from wine_window_session import (FILES_URL, WineWindowSession, changed_paths, new_program,
                                 old_program)
from e2e_support import (API_HOST, FILES_HOST, LATEST_PATH, RECORD_FILE_PATH,  # noqa: E402
                         RECORD_PATH, WEB_HOST, make_zip, record_json, release_json)
from signing_support import (BAD_SIGNATURE, PACKAGE_NAME, SIGNATURE_NAME,  # noqa: E402
                             digest_list_for, offer_signed, sign)
from error_text import wait_for_error_text  # noqa: E402
from x_display import UPDATE_BUTTON, wait_until  # noqa: E402

LATEST_URL = f"https://{API_HOST}{LATEST_PATH}"
RECORD_URL = f"https://{WEB_HOST}{RECORD_PATH}"
RECORD_FILE_URL = f"https://{FILES_HOST}{RECORD_FILE_PATH}"

SIGNED_LAUNCHER = BUILD_DIR / "zelto-launcher-signed-test.exe"


def package():
    return make_zip({"zelto-0.2.4/bin/zelto.exe": new_program()})


class WineReleaseRecordTest(WineWindowSession):
    def offer_through_the_record(self, tag=None):
        """Moves the release the API would have answered into the record (as
        `tag` if given), and has the API refuse the query for its request limit."""
        record = record_json(json.loads(self.service.routes[LATEST_PATH].body))
        self.service.set_record({**record, "tag_name": tag or record["tag_name"]})
        self.service.refuse_latest()

    def test_a_refused_query_then_a_record_offering_v0_2_4_the_window_offers_it_it_installs(self):
        box = self.sandbox()
        box.install_old_program()
        self.offer(package())
        self.offer_through_the_record()
        window = self.open_window(box, "Zelto Update")
        self.assertEqual(self.asked(), [LATEST_URL, RECORD_URL, RECORD_FILE_URL])

        self.click_update(window, UPDATE_BUTTON)
        self.wait_for_exit()

        self.assertEqual(box.program.read_bytes(), new_program())
        self.assertEqual(Profile.config_file().read_bytes(), config_bytes("0.2.4"))
        self.assertTrue(wait_until(lambda: box.starts(), 30), box.output())
        self.assertEqual(box.starts(), [windows_path_of(box.app_dir)])
        self.assertEqual(self.service.record_requests(), 1)

    def test_no_record_after_a_404_and_a_refusal_without_a_record_starts_zelto_without_window(self):
        cases = {
            # The record would offer v0.2.4, were it asked for.
            "no release (404)": (lambda: self.service.set_latest({"message": "Not Found"},
                                                                 status=404),
                                 True, [LATEST_URL]),
            "request limit, no record": (self.service.refuse_latest, False,
                                         [LATEST_URL, RECORD_URL]),
        }
        for name, (answer, with_record, asked) in cases.items():
            with self.subTest(name):
                self.service.routes.clear()
                self.service.requests.clear()
                if with_record:
                    self.service.set_record(record_json(release_json("v0.2.4")))
                answer()
                box = self.sandbox()
                box.install_program()
                run = self.run_launcher(box)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertNotIn(b"Error: ", run.stderr)
                self.assertTrue(wait_until(lambda: box.starts(), 30), run.stderr)
                self.assertEqual(box.starts(), [windows_path_of(box.app_dir)])
                self.assertEqual(self.asked(), asked)
                self.assertEqual(box.program.read_bytes(), old_program())

    @unittest.skipUnless(SIGNED_LAUNCHER.exists(),
                         "zelto-launcher-signed-test.exe is built with the tests")
    def test_in_a_build_with_keys_a_record_naming_a_tag_never_signed_is_refused_at_install(self):
        # The files of the signed v0.2.4, offered by the record as v0.2.5.
        box = self.sandbox()
        shutil.copy2(SIGNED_LAUNCHER, box.launcher)
        box.install_old_program()
        offer_signed(self.service, package(), sign(digest_list_for(package()), "tag:v0.2.4"))
        self.offer_through_the_record(tag="v0.2.5")
        expected = self.drawn_error_text(BAD_SIGNATURE)
        window = self.open_window(box, "Zelto Update")
        before = box.installed()

        self.click_update(window, UPDATE_BUTTON)
        # Away from the button, whose tooltip would cover the message.
        self.xdotool("mousemove", "--window", window, 5, 5)
        wait_for_error_text(self, self.display.name, window, expected, 150,
                            lambda shot: self.keep_shot("record tag never signed", shot))
        self.assertIn(FILES_URL + SIGNATURE_NAME, self.asked())
        self.assertNotIn(FILES_URL + PACKAGE_NAME, self.asked())
        self.assertTrue(self.still_open_after(5), box.output())
        self.assertEqual(changed_paths(before, box.installed()), [])
        self.close_window(window)
        self.wait_for_exit()
        self.assertEqual(changed_paths(before, box.installed()), [])
        self.assertEqual(box.starts(), [])


if __name__ == "__main__":
    unittest.main()
