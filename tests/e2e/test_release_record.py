"""The release record end to end: when the API refuses the latest-release
query (its request limit for an address, 403 or 429, or a server error), the
Linux launcher asks the web host once for the latest release's
"zelto-release.json" and takes it as the API's answer. One local HTTPS
service plays the API host, github.com and the file host at one address.

Without a display a run that reaches the window fails there with exit code 1
and an "Error: " line, which tells the window path apart from the start of
the installed program.
"""

import json
import shutil
import unittest

import test_window
from e2e_support import (API_HOST, BUILD_DIR, FILES_HOST, LATEST_PATH, RECORD_FILE_PATH,
                         RECORD_NAME, RECORD_PATH, WEB_HOST, ReleaseServer, Route, Sandbox,
                         ServerTestCase, make_zip, record_json, release_json)
from error_text import wait_for_error_text
from signing_support import (BAD_SIGNATURE, PACKAGE_NAME, SIGNATURE_NAME, digest_list_for,
                             offer_signed, sign)
from x_display import UPDATE_BUTTON, ask_window_to_close, wait_until

LATEST_URL = f"https://{API_HOST}{LATEST_PATH}"
RECORD_URL = f"https://{WEB_HOST}{RECORD_PATH}"
RECORD_FILE_URL = f"https://{FILES_HOST}{RECORD_FILE_PATH}"
SIGNED_LAUNCHER = BUILD_DIR / "zelto-launcher-signed-test"


def refusals(server):
    """{name: how the API refuses the query}, each of which sends the
    launcher to the record."""
    return {
        "request limit (403)": server.refuse_latest,
        "secondary limit (429)": lambda: server.set_latest(
            {"message": "You have exceeded a secondary rate limit."}, status=429),
        "server error (500)": lambda: server.set_latest("", status=500),
        "unicorn (503)": lambda: server.set_latest("<html>No server is available</html>",
                                                   status=503),
    }


class RecordAtStartup(ServerTestCase):
    def setUp(self):
        super().setUp()
        self.box = Sandbox(self.server)
        self.addCleanup(self.box.cleanup)
        self.box.install_program("0.2.3")

    def assert_started_without_window(self, run):
        self.assertEqual(run.returncode, 0, run.stderr.decode(errors="replace"))
        self.assertNotIn(b"Error: ", run.stderr)
        self.assertEqual(self.box.starts(), [str(self.box.app_dir)])

    def assert_window_path(self, run, program_started=True):
        """The window path. Without a display the window fails, and a window
        that fails over an offer still starts the installed program, unless a
        start of it has just failed (`program_started`)."""
        self.assertEqual(run.returncode, 1, run.stderr.decode(errors="replace"))
        self.assertTrue(run.stderr.startswith(b"Error: "), run.stderr)
        self.assertEqual(self.box.starts(), [str(self.box.app_dir)] if program_started else [])

    def test_each_refusal_is_followed_by_one_request_for_the_record_which_offers_its_release(self):
        self.server.set_record(record_json(release_json("v0.2.4", body="- Nhanh hơn")))
        for name, refuse in refusals(self.server).items():
            with self.subTest(name):
                self.server.requests.clear()
                self.box.start_log.unlink(missing_ok=True)
                refuse()
                self.assert_window_path(self.box.run_launcher())
                self.assertEqual(self.server.asked(), [LATEST_URL, RECORD_URL, RECORD_FILE_URL])
                record_headers = self.server.requests[1][1]
                self.assertEqual(record_headers.get("User-Agent"), "Zelto-Launcher")
                self.assertNotIn("Authorization", record_headers)
                self.assertNotEqual(record_headers.get("Accept"), "application/vnd.github+json")

    def test_no_request_for_the_record_after_an_answer_no_release_or_a_failed_transfer(self):
        # Each would take the launcher to the window if the record were asked for.
        self.server.set_record(record_json(release_json("v0.2.4")))
        cases = {
            "an answer, nothing newer": Route(json.dumps(release_json("v0.2.3"))),
            "an answer that does not decode": Route('{"tag_name": "v0.2.4", "body": null}'),
            "no release (404)": Route('{"message": "Not Found"}', 404),
            "unauthorised (401)": Route('{"message": "Bad credentials"}', 401),
            "a transfer cut half-way": Route(json.dumps(release_json("v0.2.3")), cut_after=20),
        }
        for name, route in cases.items():
            with self.subTest(name):
                self.server.requests.clear()
                self.box.start_log.unlink(missing_ok=True)
                self.server.routes[LATEST_PATH] = route
                self.assert_started_without_window(self.box.run_launcher())
                self.assertEqual(self.server.asked(), [LATEST_URL])

    def test_a_refusal_without_a_usable_record_starts_zelto_as_before(self):
        self.server.refuse_latest()
        plain = ReleaseServer(tls=False)
        self.addCleanup(plain.close)
        plain.add_file(RECORD_NAME, json.dumps(record_json(release_json("v0.2.4"))))
        cases = {
            "no record (404 on the web host)": None,
            "a record of the installed version": Route(json.dumps(record_json(
                release_json("v0.2.3")))),
            "a record that does not decode": Route('{"tag_name": "v0.2.4", "assets": null}'),
            "a record refused for the limit too": Route(b"rate limited", 403),
            # Followed, the redirect would hand the choice of release to anyone on the way.
            "a redirect to plain HTTP": Route(status=302, location=plain.plain_url(RECORD_NAME)),
        }
        for name, route in cases.items():
            with self.subTest(name):
                self.server.requests.clear()
                self.box.start_log.unlink(missing_ok=True)
                self.server.routes.pop(RECORD_PATH, None)
                if route is not None:
                    self.server.routes[RECORD_PATH] = route
                self.assert_started_without_window(self.box.run_launcher())
                self.assertEqual(self.server.asked(), [LATEST_URL, RECORD_URL])
        self.assertEqual(plain.requests, [])

    def test_the_second_query_after_a_failed_program_start_falls_back_too(self):
        # Nothing newer in the record, and the program cannot start: the
        # window gets what the second query learns, from the record again.
        self.server.refuse_latest()
        self.server.set_record(record_json(release_json("v0.2.3")))
        self.box.program.chmod(0o644)
        self.assert_window_path(self.box.run_launcher(), program_started=False)
        self.assertEqual(self.server.asked(), [LATEST_URL, RECORD_URL, RECORD_FILE_URL] * 2)


class RecordInTheWindow(test_window.WindowTest):
    def offer_through_the_record(self, release_route_body):
        """Moves the release that the API would have answered into the
        record, and has the API refuse the query for its request limit."""
        release = json.loads(release_route_body)
        self.server.set_record(record_json(release))
        self.server.refuse_latest()

    def test_a_refused_query_then_a_record_offering_v0_2_4_the_window_offers_it_it_installs(self):
        old_program = self.install_old_program()
        new_program = self.new_program()
        self.offer(make_zip({"zelto-0.2.4/bin/zelto.exe": new_program,
                             "zelto-0.2.4/bin/zelto-cli.exe": test_window.NEW_COMPANION}))
        self.offer_through_the_record(self.server.routes[LATEST_PATH].body)
        self.start_launcher()
        window = self.wait_for_window("Zelto Update")

        self.click(window, UPDATE_BUTTON)
        self.wait_for_exit()

        self.assertEqual(self.box.program.read_bytes(), new_program)
        self.assertEqual(self.companion.read_bytes(), test_window.NEW_COMPANION)
        self.assertEqual(self.backup.read_bytes(), old_program)
        self.assertEqual(self.box.config_file.read_bytes(), test_window.config_bytes("0.2.4"))
        self.assertEqual(self.box.starts(), [str(self.box.app_dir)])
        self.assertEqual(self.server.asked()[:3], [LATEST_URL, RECORD_URL, RECORD_FILE_URL])
        self.assertEqual(self.server.record_requests(), 1)


@unittest.skipUnless(SIGNED_LAUNCHER.exists(), "zelto-launcher-signed-test is built with the tests")
class SignedRecordInTheWindow(test_window.WindowTest):
    """The record says only where the files are: the digest list's signature
    still binds the tag, in a launcher built with keys."""

    def setUp(self):
        super().setUp()
        shutil.copy2(SIGNED_LAUNCHER, self.box.launcher)
        self.install_old_program()
        self.package = make_zip({"zelto-0.2.4/bin/zelto.exe": self.new_program()})
        offer_signed(self.server, self.package,
                     sign(digest_list_for(self.package), "tag:v0.2.4 zelto 0.2.4"))
        self.release = json.loads(self.server.routes[LATEST_PATH].body)
        self.server.refuse_latest()

    def files_asked(self):
        return [path.removeprefix("/files/") for path, _ in self.server.requests
                if path.startswith("/files/")]

    def test_a_record_of_the_signed_tag_installs(self):
        self.server.set_record(record_json(self.release))
        self.start_launcher()
        self.click(self.wait_for_window("Zelto Update"), UPDATE_BUTTON)
        self.wait_for_exit()
        self.assertEqual(self.box.config_file.read_bytes(), test_window.config_bytes("0.2.4"))

    def test_a_record_naming_a_tag_its_publisher_never_signed_is_refused_at_install(self):
        # The files of the signed v0.2.4, offered as v0.2.5.
        self.server.set_record({**record_json(self.release), "tag_name": "v0.2.5"})
        self.start_launcher()
        window = self.wait_for_window("Zelto Update")
        before = self.installed()

        self.click(window, UPDATE_BUTTON)
        # Away from the button, whose tooltip would cover the message.
        self.xdotool("mousemove", "--window", window, 5, 5)
        self.assertTrue(wait_until(lambda: SIGNATURE_NAME in self.files_asked(), 60),
                        self.server.requests)
        wait_for_error_text(self, self.display.name, window, self.drawn_error_text(BAD_SIGNATURE),
                            60, lambda shot: self.keep_shot("record-tag-never-signed", shot))
        self.assertIsNone(self.launcher.poll(), self.launcher_output())
        self.assertEqual(self.installed(), before)
        self.assertNotIn(PACKAGE_NAME, self.files_asked())

        ask_window_to_close(self.display.name, window)
        self.wait_for_exit(timeout=30)
        self.assertEqual(self.installed(), before)
        self.assertEqual(self.box.starts(), [])


def load_tests(loader, standard_tests, pattern):
    """Only this file's cases: the window helpers' class brings its own along."""
    suite = unittest.TestSuite()
    suite.addTests(loader.loadTestsFromTestCase(RecordAtStartup))
    for case in (RecordInTheWindow, SignedRecordInTheWindow):
        names = [n for n in loader.getTestCaseNames(case) if n in vars(case)]
        suite.addTests(case(name) for name in names)
    return suite


if __name__ == "__main__":
    unittest.main()
