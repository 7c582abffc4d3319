"""One update at a time, and no tool outliving the launcher, as users meet
them: a second launcher started in the middle of an update, Update pressed in
two windows, and a window closed or killed while curl downloads.

The update is held between its copies and its renames by a stand-in for
taskkill (tests/helpers/pausing_tool.cpp), which the launcher runs right
there: it reports that it was reached and waits for the test's go. Every run
is an ordinary user's (e2e_support); every wait is bounded.
"""

import json
import os
import shutil
import signal
import subprocess
import time
import unittest

from e2e_support import (BUILD_DIR, PROGRAM_SCRIPT, Sandbox, ServerTestCase, make_zip,
                         release_json, sha256_hex)
from error_text import drawn_error_text, wait_for_error_text
from launcher_windows import LinuxLane, processes_named, start, windows
from x_display import UPDATE_BUTTON, Display, ask_window_to_close, click, wait_until, xdotool

DRIVER = BUILD_DIR / "zelto-update-driver"
PAUSING_TOOL = BUILD_DIR / "tests" / "pausing-tool"
SCREENS = BUILD_DIR / "tools" / "screens" / "zelto-screens"

OLD_COMPANION = b"#!/bin/sh\necho zelto-cli 0.2.3\n"
NEW_COMPANION = b"#!/bin/sh\necho zelto-cli 0.2.4\n"
BUSY_ELSEWHERE = "Zelto đang được cập nhật trong một cửa sổ khác."
HAVE_DISPLAY_TOOLS = shutil.which("Xvfb") and shutil.which("xdotool")


def new_program(box):
    return PROGRAM_SCRIPT.format(answer="printf '%s\\n' '0.2.4'; exit 0", log=box.start_log).encode()


def offer(server, box, package, **serving):
    """v0.2.4 with `package` (served as `serving` says) and its digest list;
    the release is also written for the update driver."""
    sums = f"{sha256_hex(package)}  Zelto-Windows-x64.zip\n".encode()
    release = release_json("v0.2.4", [
        ("Zelto-Windows-x64.zip", len(package),
         server.add_file("Zelto-Windows-x64.zip", package, **serving)),
        ("sha256sums.txt", len(sums), server.add_file("sha256sums.txt", sums))])
    server.set_latest(release)
    (box.root / "release.json").write_text(json.dumps(release))


def temporaries(folder):
    return sorted(path.name for path in folder.iterdir() if path.name.endswith(".zelto-tmp"))


def tools_of(box, name):
    """Processes named `name` started with this sandbox's environment."""
    return processes_named(name, f"CURL_HOME={box.curl_home}")


class SecondStart(ServerTestCase):
    @classmethod
    def setUpClass(cls):
        for needed in (DRIVER, PAUSING_TOOL):
            if not needed.exists():
                raise unittest.SkipTest(f"{needed} is not built")
        super().setUpClass()

    def let_the_paused_update_finish(self, update, pause, box):
        """Lets the update held at taskkill go on; it must complete."""
        (pause / "go").write_bytes(b"")
        output, _ = update.communicate(timeout=60)
        self.assertEqual(update.returncode, 0, output)
        events = [json.loads(line) for line in output.decode().splitlines()]
        self.assertEqual(events[-1]["event"], "finished", events)
        self.assertEqual(box.program.read_bytes(), new_program(box))
        self.assertEqual((box.app_dir / "zelto-cli.exe").read_bytes(), NEW_COMPANION)

    def test_a_second_start_between_the_copies_and_the_renames_leaves_the_first_update_whole(self):
        box = Sandbox(self.server, name="zelto second start ")
        self.addCleanup(box.cleanup)
        # The driver updates in the launcher's place; the real launcher,
        # beside it, is the second start.
        box.launcher.rename(box.app_dir / "zelto-start")
        shutil.copy2(DRIVER, box.launcher)
        shutil.copy2(PAUSING_TOOL, box.app_dir / "taskkill")
        box.install_program("0.2.3")
        old_program = box.program.read_bytes()
        (box.app_dir / "zelto-cli.exe").write_bytes(OLD_COMPANION)
        new_launcher = DRIVER.read_bytes() + b"\0" * 16 + b"zelto-launcher 0.2.4"
        offer(self.server, box, make_zip({
            "zelto-0.2.4/zelto-launcher.exe": new_launcher,
            "zelto-0.2.4/bin/zelto-cli.exe": NEW_COMPANION,
            "zelto-0.2.4/bin/zelto.exe": new_program(box)}))
        pause = box.root / "pause"
        pause.mkdir()

        update = subprocess.Popen(
            box.command(box.launcher, box.root / "release.json", box.program),
            env=box.env(ZELTO_PAUSE_DIR=pause), stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, cwd=box.root)
        self.addCleanup(lambda: (update.poll() is None and update.kill(), update.wait()))
        if not wait_until(lambda: (pause / "reached").exists(), 60):
            update.kill()
            self.fail(f"the update never stopped the program: {update.communicate()[0]!r}")
        copies = temporaries(box.app_dir)
        # Copies of the program, the companion and the launcher, none renamed yet.
        self.assertEqual(len(copies), 3, copies)
        self.assertEqual(box.program.read_bytes(), old_program)

        second = subprocess.run(box.command(box.app_dir / "zelto-start"), env=box.env(),
                                capture_output=True, timeout=60, stdin=subprocess.DEVNULL,
                                cwd=box.root)
        # No display: it got as far as the window, past the start's clean-up.
        self.assertEqual(second.returncode, 1, second.stderr)
        self.assertIn(b"Error:", second.stderr)
        self.assertEqual(temporaries(box.app_dir), copies)

        self.let_the_paused_update_finish(update, pause, box)
        self.assertEqual(box.launcher.read_bytes(), new_launcher)
        self.assertEqual((box.appdata / "Zelto" / "backup" / "zelto.prev.exe").read_bytes(),
                         old_program)
        self.assertEqual(temporaries(box.app_dir), [])


    def test_the_lock_file_deleted_while_held_still_keeps_a_second_update_out(self):
        # A temporary-file cleaner removes the lock's name while a run holds
        # it; Update pressed elsewhere must still be refused, touching nothing.
        box = Sandbox(self.server, name="zelto lock deleted ")
        self.addCleanup(box.cleanup)
        shutil.copy2(DRIVER, box.launcher)
        shutil.copy2(PAUSING_TOOL, box.app_dir / "taskkill")
        box.install_program("0.2.3")
        (box.app_dir / "zelto-cli.exe").write_bytes(OLD_COMPANION)
        offer(self.server, box, make_zip({
            "zelto-0.2.4/bin/zelto-cli.exe": NEW_COMPANION,
            "zelto-0.2.4/bin/zelto.exe": new_program(box)}))
        pause = box.root / "pause"
        pause.mkdir()
        command = box.command(box.launcher, box.root / "release.json", box.program)
        update = subprocess.Popen(command, env=box.env(ZELTO_PAUSE_DIR=pause),
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  stdin=subprocess.DEVNULL, cwd=box.root)
        self.addCleanup(lambda: (update.poll() is None and update.kill(), update.wait()))
        if not wait_until(lambda: (pause / "reached").exists(), 60):
            update.kill()
            self.fail(f"the update never stopped the program: {update.communicate()[0]!r}")
        lock = box.localappdata / "Zelto" / "zelto_update.lock"
        self.assertTrue(lock.exists(), sorted(os.listdir(lock.parent)))
        lock.unlink()
        copies = temporaries(box.app_dir)
        stage = sorted(os.listdir(box.tmpdir / "zelto_update_stage"))

        second = subprocess.run(command, env=box.env(), capture_output=True, timeout=60,
                                stdin=subprocess.DEVNULL, cwd=box.root)
        events = [json.loads(line) for line in second.stdout.decode().splitlines()]
        self.assertEqual(events, [{"event": "failed", "message": BUSY_ELSEWHERE}],
                         second.stderr)
        self.assertEqual(temporaries(box.app_dir), copies)
        self.assertEqual(sorted(os.listdir(box.tmpdir / "zelto_update_stage")), stage)

        self.let_the_paused_update_finish(update, pause, box)


@unittest.skipUnless(HAVE_DISPLAY_TOOLS, "Xvfb and xdotool are needed for the window tests")
class Windows(ServerTestCase):
    def setUp(self):
        super().setUp()
        self.box = Sandbox(self.server)
        self.addCleanup(self.box.cleanup)
        self.display = Display()
        self.addCleanup(self.display.close)
        self.box.install_program("0.2.3")
        self.old_program = self.box.program.read_bytes()
        (self.box.app_dir / "zelto-cli.exe").write_bytes(OLD_COMPANION)

    def x_env(self):
        return {**os.environ, "DISPLAY": self.display.name}

    def start_launcher(self, number):
        return start(self, LinuxLane(self.box, self.display), self.box.launcher,
                     log=self.box.root / f"launcher-{number}.log", cwd=self.box.root)

    def windows(self, count):
        """The launchers' visible windows, once there are `count` of them."""
        return windows(self, LinuxLane(self.box, self.display), "Zelto Update", count)

    def package_requests(self):
        return sum(1 for path, _ in self.server.requests if path == "/files/Zelto-Windows-x64.zip")

    def test_update_pressed_in_two_windows_installs_once_and_the_other_window_says_so(self):
        box = self.box
        package = make_zip({"zelto-0.2.4/bin/zelto.exe": new_program(box),
                            "zelto-0.2.4/bin/zelto-cli.exe": NEW_COMPANION,
                            "zelto-0.2.4/padding.bin": os.urandom(300_000)}, mode=0o755)
        # Two seconds of download: the second press lands while the first runs.
        offer(self.server, box, package, rate=150_000)
        expected = drawn_error_text(
            lambda output, text: [str(SCREENS), "failed", str(output), text], BUSY_ELSEWHERE,
            box.env(DISPLAY=self.display.name), 60)
        launchers = [self.start_launcher(1)]
        self.windows(1)
        launchers.append(self.start_launcher(2))
        windows = self.windows(2)
        # Side by side, so each click reaches its own window.
        xdotool(self.x_env(), "windowmove", windows[1], 600, 0)
        time.sleep(0.5)

        click(self.x_env(), windows[0], UPDATE_BUTTON)
        self.assertTrue(wait_until(lambda: self.package_requests() == 1, 60), self.server.requests)
        click(self.x_env(), windows[1], UPDATE_BUTTON)

        def one_ended():
            return any(launcher.poll() is not None for launcher in launchers)
        self.assertTrue(wait_until(one_ended, 120), "no window finished the update")
        ended = next(i for i, launcher in enumerate(launchers) if launcher.poll() is not None)
        other = 1 - ended
        self.assertEqual(launchers[ended].returncode, 0)
        # Away from the button, whose tooltip would cover the message.
        xdotool(self.x_env(), "mousemove", "--window", windows[other], 5, 5)
        wait_for_error_text(self, self.display.name, windows[other], expected, 60,
                            lambda shot: shot.save_png(BUILD_DIR / "busy-elsewhere.png"))
        self.assertIsNone(launchers[other].poll(), "the other window stays open")

        ask_window_to_close(self.display.name, windows[other])
        self.assertEqual(launchers[other].wait(timeout=30), 0)
        self.assertEqual(box.program.read_bytes(), new_program(box))
        self.assertEqual((box.app_dir / "zelto-cli.exe").read_bytes(), NEW_COMPANION)
        self.assertEqual((box.appdata / "Zelto" / "backup" / "zelto.prev.exe").read_bytes(),
                         self.old_program)
        self.assertEqual(box.starts(), [str(box.app_dir)], "the new program started once")
        self.assertEqual(self.package_requests(), 1)

    def test_curl_ends_with_the_launcher_whether_its_window_is_closed_or_it_is_killed(self):
        # Minutes of download at this pace: a curl left behind would still run.
        package = make_zip({"zelto.exe": new_program(self.box),
                            "padding.bin": os.urandom(2_000_000)})
        for how in ("closed", "killed"):
            with self.subTest(how):
                self.server.requests.clear()
                offer(self.server, self.box, package, rate=20_000)
                launcher = self.start_launcher(how)
                try:
                    self.check_curl_ends(launcher, how)
                finally:
                    if launcher.poll() is None:
                        launcher.kill()
                    launcher.wait(timeout=30)
                    for pid in tools_of(self.box, "curl"):
                        os.kill(pid, signal.SIGKILL)

    def check_curl_ends(self, launcher, how):
        window = self.windows(1)[0]
        click(self.x_env(), window, UPDATE_BUTTON)
        self.assertTrue(wait_until(lambda: self.package_requests() == 1, 60), "no download")
        self.assertTrue(wait_until(lambda: tools_of(self.box, "curl"), 60), "curl never started")
        if how == "closed":
            ask_window_to_close(self.display.name, window)
            self.assertEqual(launcher.wait(timeout=30), 0)
        else:
            os.kill(launcher.pid, signal.SIGKILL)
            launcher.wait(timeout=30)
        self.assertTrue(wait_until(lambda: not tools_of(self.box, "curl"), 10),
                        f"curl still runs: {tools_of(self.box, 'curl')}")
        self.assertEqual(self.box.program.read_bytes(), self.old_program)


if __name__ == "__main__":
    unittest.main()
