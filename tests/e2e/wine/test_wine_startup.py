"""Start-up of the real Windows launcher under Wine, without a display, and
without a network unless a case serves a release over HTTPS.

The launcher is started from outside its folder. A run that ends at once with
exit code 0 took the path that starts the installed program; a run that
reaches the window fails there for want of a display, with exit code 1 and an
"Error: " line, which tells the window path apart. A window that fails over an
installed program it was to offer an update to still starts that program.
"""

import unittest

from wine_support import Profile, WineTestCase, config_bytes, curl_home, windows_path
from e2e_support import ReleaseServer, release_json, unrelated_ca  # noqa: E402


class WineStartupTest(WineTestCase):
    def assert_started_without_window(self, run, box=None):
        box = box or self.box
        stderr = run.stderr.decode(errors="replace")
        self.assertEqual(run.returncode, 0, stderr)
        self.assertNotIn("Error: ", stderr)
        # The program's own folder is its working folder, not the launcher's current one.
        self.assertEqual(box.starts(), [windows_path(box.app_dir)])

    def assert_window_path(self, run, box=None, program_started=False):
        box = box or self.box
        self.assertEqual(run.returncode, 1, run.stderr)
        self.assertIn(b"Error: ", run.stderr)
        # One line ended by a line feed alone, as on every other system.
        line = run.stderr[run.stderr.index(b"Error: "):]
        self.assertIn(b"\n", line, run.stderr)
        line = line[:line.index(b"\n") + 1]
        self.assertFalse(line.endswith(b"\r\n"), line)
        self.assertNotIn(b"\r", line)
        self.assertEqual(box.starts(), [windows_path(box.app_dir)] if program_started else [])

    def test_without_network_the_installed_program_is_started_in_its_own_folder(self):
        self.box.install_program()
        self.assert_started_without_window(self.box.run_launcher())
        self.assertEqual(Profile.config_file().read_bytes(), config_bytes("0.2.3"))

    def test_the_leftover_launcher_copy_is_deleted_on_both_paths(self):
        for installed in (True, False):
            with self.subTest(installed=installed):
                box = self.sandbox()
                box.leftover.write_bytes(b"old launcher")
                if installed:
                    box.install_program()
                    self.assert_started_without_window(box.run_launcher(), box)
                else:
                    self.assert_window_path(box.run_launcher(), box)
                self.assertFalse(box.leftover.exists())
                self.assertTrue(box.launcher.exists())

    def test_the_programs_answer_is_stored_in_the_configuration(self):
        Profile.config_file().parent.mkdir(parents=True)
        Profile.config_file().write_bytes(config_bytes("0.2.1"))
        self.box.install_program("v1.4.0 (build 7)\r\n")
        self.assert_started_without_window(self.box.run_launcher())
        self.assertEqual(Profile.config_file().read_bytes(), config_bytes("1.4.0"))

    def test_a_newer_release_opens_the_window_only_from_a_service_with_a_trusted_certificate(self):
        # curl must check the certificate against the CA it is given: Wine's
        # Schannel on its own would accept any.
        service = ReleaseServer()
        self.addCleanup(service.close)
        service.set_latest(release_json("v0.2.4"))
        self.box.install_program()
        def window_path(run):
            self.assert_window_path(run, program_started=True)
        cases = [("trusted", service.ca, window_path),
                 ("unrelated CA", unrelated_ca(), self.assert_started_without_window)]
        for name, ca, outcome in cases:
            with self.subTest(name):
                self.box.starts_log().unlink(missing_ok=True)
                service.requests.clear()
                config = curl_home(self.box.root / name, service, ca)
                outcome(self.box.run_launcher(CURL_HOME=config))
                # The query reached the service only over a trusted connection.
                self.assertEqual(len(service.requests), 1 if name == "trusted" else 0)

    def test_nothing_installed_stores_the_launchers_version_and_opens_the_window(self):
        Profile.config_file().parent.mkdir(parents=True)
        Profile.config_file().write_bytes(b"")
        self.assert_window_path(self.box.run_launcher())
        self.assertEqual(Profile.config_file().read_bytes(), config_bytes("0.2.3"))


if __name__ == "__main__":
    unittest.main()
