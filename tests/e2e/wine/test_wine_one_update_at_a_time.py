"""One update at a time, and no tool outliving the launcher, for the real
Windows launcher under Wine: Update pressed in two windows, a second launcher
started between an update's copies and its renames, and a window closed or
its process killed while curl.exe downloads.

The update is held between its copies and its renames by a Windows stand-in
for taskkill (tests/helpers/pausing_tool.cpp) in the prefix's system folder,
the only place the launcher runs taskkill from; Wine runs it instead of its
own taskkill only for the launcher told so (WINEDLLOVERRIDES). It reports that
it was reached and waits for the test's go. Every wait is bounded.
"""

import os
import signal
import time

import wine_support
from wine_support import BUILD_DIR, WINE_TIMEOUT, Profile, hand_over, wine_command, windows_path_of
from wine_window_session import (FILES_URL, NEW_COMPANION, PACKAGE_NAME, WineWindowSession,
                                 new_launcher, new_program, old_program)
from e2e_support import make_zip  # noqa: E402 (found through wine_support)
from error_text import drawn_error_text, error_text, wait_for_error_text  # noqa: E402
from launcher_windows import processes_named, start, windows  # noqa: E402
from x_display import UPDATE_BUTTON, capture_window, click, wait_until  # noqa: E402

SCREENS = BUILD_DIR / "tools" / "screens" / "zelto-screens.exe"
BUSY_ELSEWHERE = "Zelto đang được cập nhật trong một cửa sổ khác."


def full_package(padding=0):
    return make_zip({
        "zelto-0.2.4/zelto-launcher.exe": new_launcher(),
        "zelto-0.2.4/bin/zelto-cli.exe": NEW_COMPANION,
        "zelto-0.2.4/bin/zelto.exe": new_program(),
        "zelto-0.2.4/padding.bin": os.urandom(padding),
    })


def backup_file():
    return Profile.folders()[0] / "Zelto" / "backup" / "zelto.prev.exe"


def temporaries(folder):
    return sorted(path.name for path in folder.iterdir() if path.name.endswith(".zelto-tmp"))


def curl_processes():
    """The curl.exe processes of the test prefix (Wine names each process
    after its program)."""
    # Read now: the prefix changes when Wine starts to run as the ordinary user.
    return processes_named("curl.exe", f"WINEPREFIX={wine_support.PREFIX}")


class WineOneUpdateAtATime(WineWindowSession):
    def start_window(self, box, **env):
        """Starts one more launcher; its process."""
        return start(self, self.lane(), box.launcher, cwd=box.root,
                     log=box.root / f"launcher-{time.monotonic_ns()}.log", **env)

    def windows(self, count):
        """The visible "Zelto Update" windows, once there are `count` of them."""
        return windows(self, self.lane(), "Zelto Update", count)

    def package_requests(self):
        return self.asked().count(FILES_URL + PACKAGE_NAME)

    def drawn_error_text(self, message):
        def command(output, text):
            hand_over(output.parent)  # Wine runs as the ordinary user
            return wine_command("wine", SCREENS, "failed", windows_path_of(output), text)
        return drawn_error_text(command, message, self.env(), WINE_TIMEOUT)

    def update_held_at_taskkill(self):
        """A window's update of a fresh sandbox, held by the taskkill stand-in
        between its copies and its renames: the sandbox, the launcher's
        process, its window and the stand-in's folder."""
        box = self.sandbox()
        box.install_old_program()
        pause, pausing = self.pause_at_taskkill(box)
        self.offer(full_package())
        # The stand-in learns where to report from the launcher's environment.
        first = self.start_window(box, **pausing)
        window = self.windows(1)[0]
        self.box = box
        self.click(window, UPDATE_BUTTON, until=lambda: self.package_requests() >= 1)
        self.assertTrue(wait_until(lambda: (pause / "reached").exists(), WINE_TIMEOUT),
                        "the update never stopped the program")
        return box, first, window, pause

    def test_update_pressed_in_two_windows_installs_once_and_the_other_window_says_so(self):
        box = self.sandbox()
        box.install_old_program()
        # Seconds of download: the second press lands while the first runs.
        self.offer(full_package(padding=400_000), rate=150_000)
        expected = self.drawn_error_text(BUSY_ELSEWHERE)
        self.box = box
        launchers = [self.start_window(box)]
        first = self.windows(1)[0]
        launchers.append(self.start_window(box))
        second = next(w for w in self.windows(2) if w != first)
        # Wine puts both at the same place, the later on top. A window moved
        # from outside would take clicks where Wine no longer thinks it is;
        # one raised from outside does not.
        self.click(second, UPDATE_BUTTON, until=lambda: self.package_requests() >= 1)
        self.xdotool("windowraise", first)
        time.sleep(0.5)
        click(self.env(), first, UPDATE_BUTTON, hold=0.4)
        windows = [first, second]

        def one_ended():
            return any(launcher.poll() is not None for launcher in launchers)
        self.assertTrue(wait_until(one_ended, WINE_TIMEOUT), "no window finished the update")
        ended = next(i for i, launcher in enumerate(launchers) if launcher.poll() is not None)
        other = 1 - ended
        self.assertEqual(launchers[ended].returncode, 0)
        self.xdotool("mousemove", "--window", windows[other], 5, 5)
        wait_for_error_text(self, self.display.name, windows[other], expected, 60,
                            lambda shot: shot.save_png(BUILD_DIR / "wine-busy-elsewhere.png"))
        self.assertIsNone(launchers[other].poll(), "the other window stays open")

        self.close_window(windows[other])
        self.assertEqual(launchers[other].wait(timeout=WINE_TIMEOUT), 0)
        self.assertEqual(box.program.read_bytes(), new_program())
        self.assertEqual(box.companion.read_bytes(), NEW_COMPANION)
        self.assertEqual(box.launcher.read_bytes(), new_launcher())
        self.assertEqual(backup_file().read_bytes(), old_program())
        self.assertTrue(wait_until(lambda: box.starts(), 30))
        time.sleep(1)  # a second start, were there one, would show by now
        self.assertEqual(box.starts(), [windows_path_of(box.app_dir)], "started once")
        self.assertEqual(self.package_requests(), 1)

    def test_a_second_start_between_the_copies_and_the_renames_leaves_the_first_update_whole(self):
        box, first, window, pause = self.update_held_at_taskkill()
        copies = temporaries(box.app_dir)
        self.assertEqual(len(copies), 3, copies)
        self.assertEqual(box.program.read_bytes(), old_program())

        second = self.start_window(box)
        windows = self.windows(2)
        # Its window is up: its start, clean-up included, is over.
        self.assertEqual(temporaries(box.app_dir), copies)
        second.kill()
        second.wait(timeout=60)
        self.assertEqual(len(windows), 2)

        (pause / "go").write_bytes(b"")
        self.assertEqual(first.wait(timeout=WINE_TIMEOUT), 0)
        self.assertEqual(box.program.read_bytes(), new_program())
        self.assertEqual(box.companion.read_bytes(), NEW_COMPANION)
        self.assertEqual(box.launcher.read_bytes(), new_launcher())
        self.assertEqual(backup_file().read_bytes(), old_program())
        self.assertEqual(temporaries(box.app_dir), [])

    def test_update_in_a_second_window_after_the_first_completed_leaves_everything_new(self):
        # Both windows run the old launcher's image, which the first update
        # could only set aside; the second update must not put it back.
        box = self.sandbox()
        box.install_old_program()
        self.offer(full_package())
        self.box = box
        launchers = [self.start_window(box)]
        first = self.windows(1)[0]
        launchers.append(self.start_window(box))
        second = next(w for w in self.windows(2) if w != first)
        self.xdotool("windowraise", first)
        time.sleep(0.5)
        self.click(first, UPDATE_BUTTON, until=lambda: self.package_requests() >= 1)
        self.assertEqual(launchers[0].wait(timeout=WINE_TIMEOUT), 0)
        self.assertEqual(box.launcher.read_bytes(), new_launcher())

        self.xdotool("windowraise", second)
        time.sleep(0.5)
        self.click(second, UPDATE_BUTTON, until=lambda: self.package_requests() >= 2)
        # Whatever the second window reports, the set ends whole and new.
        if not wait_until(lambda: launchers[1].poll() is not None, WINE_TIMEOUT):
            self.close_window(second)
            launchers[1].wait(timeout=WINE_TIMEOUT)
        self.assertEqual(box.program.read_bytes(), new_program())
        self.assertEqual(box.companion.read_bytes(), NEW_COMPANION)
        self.assertEqual(box.launcher.read_bytes(), new_launcher())
        (box.app_dir / "version-answer.txt").write_text("0.2.4")
        run = self.run_launcher(box)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(box.launcher.read_bytes(), new_launcher())

    def test_the_lock_file_deleted_while_held_still_keeps_a_second_update_out(self):
        # Wine's DeleteFileW leaves a held name pending; a cleaner outside
        # Wine removes it at once, as Windows 10 would with delete sharing.
        expected = self.drawn_error_text(BUSY_ELSEWHERE)
        box, first, window, pause = self.update_held_at_taskkill()
        lock = Profile.folders()[1] / "Zelto" / "zelto_update.lock"
        self.assertTrue(lock.exists())
        lock.unlink()
        copies = temporaries(box.app_dir)

        self.start_window(box)
        second = next(w for w in self.windows(2) if w != window)

        def refused():
            # Away from the button, whose tooltip would cover the message.
            self.xdotool("mousemove", "--window", second, 5, 5)
            return error_text(capture_window(self.display.name, second)) is not None
        self.click(second, UPDATE_BUTTON, until=refused)
        wait_for_error_text(self, self.display.name, second, expected, 60,
                            lambda shot: shot.save_png(BUILD_DIR / "wine-lock-deleted.png"))
        self.assertEqual(temporaries(box.app_dir), copies)
        self.assertEqual(self.package_requests(), 1)
        self.close_window(second)

        (pause / "go").write_bytes(b"")
        self.assertEqual(first.wait(timeout=WINE_TIMEOUT), 0)
        self.assertEqual(box.program.read_bytes(), new_program())
        self.assertEqual(box.companion.read_bytes(), NEW_COMPANION)
        self.assertEqual(box.launcher.read_bytes(), new_launcher())

    def test_curl_ends_with_the_launcher_whether_its_window_is_closed_or_it_is_killed(self):
        # Minutes of download at this pace: a curl.exe left behind would still run.
        package = full_package(padding=2_000_000)
        for how in ("closed", "killed"):
            with self.subTest(how):
                self.service.requests.clear()
                box = self.sandbox()
                box.install_old_program()
                self.offer(package, rate=20_000)
                launcher = self.start_window(box)
                try:
                    self.check_curl_ends(box, launcher, how)
                finally:
                    if launcher.poll() is None:
                        launcher.kill()
                    launcher.wait(timeout=60)
                    for pid in curl_processes():
                        os.kill(pid, signal.SIGKILL)

    def check_curl_ends(self, box, launcher, how):
        window = self.windows(1)[0]
        self.launcher, self.box = launcher, box
        self.click(window, UPDATE_BUTTON, until=lambda: self.package_requests() >= 1)
        self.assertTrue(wait_until(curl_processes, 60), "curl.exe never started")
        if how == "closed":
            self.close_window(window)
            self.assertEqual(launcher.wait(timeout=WINE_TIMEOUT), 0)
        else:
            os.kill(launcher.pid, signal.SIGKILL)
            launcher.wait(timeout=60)
        self.assertTrue(wait_until(lambda: not curl_processes(), 10),
                        f"curl.exe still runs: {curl_processes()}")
        self.assertEqual(box.program.read_bytes(), old_program())
