"""Start-up end to end: the built launcher in a sandbox, real curl against the
local HTTPS release service, and a stand-in zelto.exe that answers --version
and records where it was started.

No display is given to the launcher: a run that reaches the window fails there
with exit code 1 and an "Error: " line, which tells the window path apart from
the path that starts the program and ends at once. A window that fails over an
installed program, when it was to offer a newer release, still starts that
program first, so the user is never left with nothing.
"""

import json
import unittest

from e2e_support import LATEST_PATH, ReleaseServer, Route, Sandbox, ServerTestCase, release_json
from x_display import wait_until

# Prints the stand-in's version `seconds` after the release query's arrival
# (`arrived` made; not waited for past 30 s), noting in `log` when it began and ended.
TIMED_ANSWER = ("date +%s.%N >> '{log}'; i=0; "
                "while [ ! -e '{arrived}' ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done; "
                "sleep {seconds}; date +%s.%N >> '{log}'; printf '%s\\n' '{version}'; exit 0")


def config_bytes(version):
    return ('{\n  "installed_version": "%s"\n}' % version).encode()


class StartupTest(ServerTestCase):
    def setUp(self):
        super().setUp()
        self.server.set_latest(release_json("v0.2.3", body="notes"))
        self.box = self.sandbox(self.server)

    def sandbox(self, server):
        box = Sandbox(server)
        self.addCleanup(box.cleanup)
        return box

    def latest_queries(self):
        return [headers for path, headers in self.server.requests if path == LATEST_PATH]

    def assert_started_without_window(self, run, box=None, folder=None):
        box = box or self.box
        self.assertEqual(run.returncode, 0, run.stderr.decode(errors="replace"))
        self.assertNotIn(b"Error: ", run.stderr)
        self.assertEqual(box.starts(), [str(folder or box.app_dir)])

    def assert_window_path(self, run, box=None, program_started=False):
        """The window path; `program_started`: the window failed over an
        offer and the installed program was started instead."""
        box = box or self.box
        self.assertEqual(run.returncode, 1, run.stderr.decode(errors="replace"))
        self.assertTrue(run.stderr.startswith(b"Error: "), run.stderr)
        self.assertTrue(run.stderr.endswith(b"\n"), run.stderr)
        self.assertEqual(box.starts(), [str(box.app_dir)] if program_started else [])

    # Nothing newer: the program is started and no window appears.

    def test_nothing_newer_starts_the_program_in_its_own_folder(self):
        self.box.install_program("0.2.3")
        run = self.box.run_launcher()  # from the sandbox root, not the program's folder
        self.assert_started_without_window(run)
        queries = self.latest_queries()
        self.assertEqual(len(queries), 1)  # no second query once the program runs
        self.assertEqual(queries[0].get("Accept"), "application/vnd.github+json")
        self.assertEqual(queries[0].get("User-Agent"), "Zelto-Launcher")
        self.assertNotIn("Authorization", queries[0])

    def test_an_older_release_counts_as_nothing_newer(self):
        self.server.set_latest(release_json("v0.1.9"))
        self.box.install_program("0.2.3")
        self.assert_started_without_window(self.box.run_launcher())

    def test_program_under_localappdata_is_found_and_started_there(self):
        folder = self.box.localappdata / "Zelto" / "app"
        self.box.install_program("0.2.3", path=folder / "zelto.exe")
        self.assert_started_without_window(self.box.run_launcher(), folder=folder)

    def test_other_arguments_are_ignored(self):
        self.box.install_program("0.2.3")
        run = self.box.run_launcher("--Preview", "-preview", "--preview=1", "x y")
        self.assert_started_without_window(run)

    def test_without_network_the_program_is_started(self):
        box = self.sandbox(None)
        box.install_program("0.2.3")
        self.assert_started_without_window(box.run_launcher(), box=box)

    def test_an_error_status_counts_as_nothing_newer(self):
        self.server.set_latest({"message": "API rate limit exceeded"}, status=403)
        self.box.install_program("0.2.3")
        self.assert_started_without_window(self.box.run_launcher())

    def test_an_answer_that_does_not_decode_counts_as_nothing_newer(self):
        self.server.set_latest('{"tag_name": "v9.0.0", "body": null}')
        self.box.install_program("0.2.3")
        self.assert_started_without_window(self.box.run_launcher())

    def test_a_newer_release_behind_a_redirect_to_plain_http_is_not_taken(self):
        # Followed, the redirect would hand the choice of release to anyone on the way.
        plain = ReleaseServer(tls=False)
        self.addCleanup(plain.close)
        plain.add_file("latest", json.dumps(release_json("v0.2.4")))
        self.server.routes[LATEST_PATH] = Route(status=302, location=plain.plain_url("latest"))
        self.box.install_program("0.2.3")
        self.assert_started_without_window(self.box.run_launcher())
        self.assertEqual(plain.requests, [])

    # A newer release, or nothing to start: the window path.

    def test_a_newer_release_opens_the_window_and_a_failed_window_still_starts_the_program(self):
        self.server.set_latest(release_json("v0.2.4"))
        self.box.install_program("0.2.3")
        self.assert_window_path(self.box.run_launcher(), program_started=True)
        self.assertEqual(len(self.latest_queries()), 1)

    def test_versions_compare_as_numbers(self):
        self.server.set_latest(release_json("v0.10.0"))
        self.box.install_program("0.9.9")
        self.assert_window_path(self.box.run_launcher(), program_started=True)

    def test_preview_never_starts_the_program(self):
        self.box.install_program("0.2.3")
        for option in ("--preview", "--preview-ui"):
            with self.subTest(option=option):
                self.assert_window_path(self.box.run_launcher("other", option))
        self.assertEqual(self.box.config_file.read_bytes(), config_bytes("0.2.3"))

    def test_a_program_that_cannot_be_started_leads_to_the_window(self):
        self.box.install_program("0.2.3")
        self.box.program.chmod(0o644)
        self.assert_window_path(self.box.run_launcher())
        self.assertEqual(len(self.latest_queries()), 2)  # the window gets a fresh answer

    def test_nothing_installed_stores_the_launchers_version_and_opens_the_window(self):
        self.box.write_config(b"")
        self.assert_window_path(self.box.run_launcher())
        self.assertEqual(self.box.config_file.read_bytes(), config_bytes("0.2.3"))
        self.assertEqual(len(self.latest_queries()), 2)

    # The leftover launcher copy.

    def test_the_leftover_launcher_copy_is_deleted_on_both_paths(self):
        leftover = self.box.app_dir / "zelto-launcher.old.exe"
        self.box.install_program("0.2.3")
        leftover.write_bytes(b"old launcher")
        self.assert_started_without_window(self.box.run_launcher())
        self.assertFalse(leftover.exists())

        self.server.set_latest(release_json("v0.2.4"))
        leftover.write_bytes(b"old launcher")
        self.box.run_launcher()
        self.assertFalse(leftover.exists())
        self.assertTrue(self.box.launcher.exists())

    def test_temporary_copies_a_kill_left_are_deleted_at_every_start(self):
        # Wherever the launcher writes through temporary copies: its data
        # folder (configuration), the backup folder, its own folder and the
        # install folder under LOCALAPPDATA. Only its own pattern goes.
        data = self.box.appdata / "Zelto"
        app = self.box.localappdata / "Zelto" / "app"
        leftovers = [data / ".launcher_config.json.Ab12Cd.zelto-tmp",
                     data / "backup" / ".zelto.prev.exe.x1.zelto-tmp",
                     self.box.app_dir / ".zelto-launcher.Qw3Er4.zelto-tmp",
                     app / ".zelto.exe.4711.2.zelto-tmp"]
        others = [data / "notes.zelto-tmp", data / ".launcher_config.json.Ab12Cd",
                  self.box.app_dir / "user.tmp", app / ".hidden.zelto-tmp.txt"]
        self.box.install_program("0.2.3")
        for path in leftovers + others:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(b"half a copy")
        self.assert_started_without_window(self.box.run_launcher())
        for path in leftovers:
            self.assertFalse(path.exists(), path)
        for path in others:
            self.assertEqual(path.read_bytes(), b"half a copy", path)

        # Also on the path that opens the window.
        self.server.set_latest(release_json("v0.2.4"))
        for path in leftovers:
            path.write_bytes(b"half a copy")
        self.box.run_launcher()
        for path in leftovers:
            self.assertFalse(path.exists(), path)

    # The configuration file and the version probe.

    def test_a_different_answer_rewrites_the_configuration(self):
        self.server.set_latest(release_json("v1.4.0"))
        self.box.write_config(config_bytes("0.2.1"))
        self.box.install_program(raw_answer="printf 'v1.4.0 (build 77)\\n'; exit 0")
        self.assert_started_without_window(self.box.run_launcher())
        self.assertEqual(self.box.config_file.read_bytes(), config_bytes("1.4.0"))

    def test_an_equal_answer_leaves_the_file_untouched(self):
        stored = b'{"installed_version":"0.2.3","note":[1,2]}'
        self.box.write_config(stored)
        self.box.install_program("0.2.3")
        self.assert_started_without_window(self.box.run_launcher())
        self.assertEqual(self.box.config_file.read_bytes(), stored)

    def test_a_first_start_stores_the_programs_answer(self):
        self.box.install_program("0.2.3")
        self.assert_started_without_window(self.box.run_launcher())
        self.assertEqual(self.box.config_file.read_bytes(), config_bytes("0.2.3"))

    def test_refused_answers_fall_back_to_the_stored_version(self):
        # Were the answer 0.1.0 taken, v1.0.0 would be newer and open the window.
        self.server.set_latest(release_json("v1.0.0"))
        refusals = {
            "upper-case V": "printf 'V0.1.0\\n'; exit 0",
            "name first": "printf 'Zelto 0.1.0\\n'; exit 0",
            "non-zero exit": "printf '0.1.0\\n'; exit 3",
            "no output": "exit 0",
        }
        for name, answer in refusals.items():
            with self.subTest(name):
                box = self.sandbox(self.server)
                box.write_config(config_bytes("1.0.0"))
                box.install_program(raw_answer=answer)
                self.assert_started_without_window(box.run_launcher(), box=box)
                self.assertEqual(box.config_file.read_bytes(), config_bytes("1.0.0"))

    def test_a_refused_answer_without_a_stored_version_gives_the_launchers_own(self):
        self.server.set_latest(release_json("v0.2.4"))
        self.box.write_config(b"not json")
        self.box.install_program(raw_answer="printf 'V9.9.9\\n'; exit 0")
        self.assert_window_path(self.box.run_launcher(), program_started=True)
        self.assertEqual(self.box.config_file.read_bytes(), config_bytes("0.2.3"))

    def test_a_stored_version_with_blanks_is_used_and_not_rewritten(self):
        self.server.set_latest(release_json("v1.2.0"))
        stored = config_bytes(" 1.2.0 ")
        self.box.write_config(stored)
        self.box.install_program(raw_answer="exit 1")
        self.assert_started_without_window(self.box.run_launcher())
        self.assertEqual(self.box.config_file.read_bytes(), stored)

    def test_an_answer_of_only_v_stores_an_empty_version(self):
        self.server.set_latest(release_json("v0.0.1"))
        self.box.write_config(config_bytes("0.2.3"))
        self.box.install_program("v")
        # An empty installed version makes any numbered release newer.
        self.assert_window_path(self.box.run_launcher(), program_started=True)
        self.assertEqual(self.box.config_file.read_bytes(), config_bytes(""))

    # The version probe and the release query run side by side; the decision
    # waits for both answers, whichever comes last.

    def install_timed_program(self, seconds, version):
        """The probe waits for the release query's arrival, and the query's
        answer waits until the probe has begun (each for 30 s at most), so
        that a launcher running the two one after the other fails
        assert_side_by_side however loaded the machine is."""
        log = self.box.root / "probe.log"
        arrived = self.box.root / "query-arrived"
        self.box.install_program(raw_answer=TIMED_ANSWER.format(
            log=log, arrived=arrived, seconds=seconds, version=version))

        def when_the_probe_has_begun():
            arrived.write_bytes(b"")
            wait_until(lambda: log.exists() and log.read_text().strip(), 30)
        self.server.routes[LATEST_PATH].before_answer = when_the_probe_has_begun
        return lambda: [float(t) for t in log.read_text().split()]

    def query_times(self, what):
        return [t for t, kind, path in self.server.timeline if kind == what and path == LATEST_PATH]

    def assert_side_by_side(self, probe_times):
        probe_began, probe_ended = probe_times()
        (arrived,), (answered,) = self.query_times("arrived"), self.query_times("answered")
        # Run one after the other, the query would arrive only after the probe had ended.
        self.assertLess(arrived, probe_ended)
        self.assertLess(probe_began, answered)

    def test_a_probe_slower_than_the_query_decides_on_the_probes_answer(self):
        # Taken alone, the stored 0.2.5 would start the program; the probe's
        # late answer 0.2.3 makes v0.2.4 newer.
        self.server.set_latest(release_json("v0.2.4"))
        self.box.write_config(config_bytes("0.2.5"))
        probe_times = self.install_timed_program(1.5, "0.2.3")
        self.assert_window_path(self.box.run_launcher(), program_started=True)
        self.assertEqual(self.box.config_file.read_bytes(), config_bytes("0.2.3"))
        self.assertEqual(len(self.latest_queries()), 1)
        self.assert_side_by_side(probe_times)
        self.assertLess(self.query_times("answered")[0], probe_times()[1])

    def test_a_query_slower_than_the_probe_decides_on_the_querys_answer(self):
        # The probe answers first; the service's late v0.2.3 is nothing newer.
        self.server.set_latest(release_json("v0.2.3"), delay=2.0)
        self.box.write_config(config_bytes("0.2.1"))
        probe_times = self.install_timed_program(1.0, "0.2.3")
        self.assert_started_without_window(self.box.run_launcher())
        self.assertEqual(self.box.config_file.read_bytes(), config_bytes("0.2.3"))
        self.assertEqual(len(self.latest_queries()), 1)
        self.assert_side_by_side(probe_times)
        self.assertLess(probe_times()[1], self.query_times("answered")[0])


if __name__ == "__main__":
    unittest.main()
