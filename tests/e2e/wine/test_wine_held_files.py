"""Updates through files that other processes hold, as on a real Windows
machine: a virus scanner that opens each new file for a moment, a program
whose file stays locked after its process has ended, and a file held for the
whole installation. The real launcher under Wine, from its window (as in
test_wine_update), with a Windows-built holder (tests/helpers/file_holder.cpp)
that opens files with FILE_SHARE_READ only: Wine then refuses to rename,
replace or delete them, as Windows does.
"""

import subprocess
import unittest

from wine_support import (BUILD_DIR, LAUNCHER, WINE_TIMEOUT, Profile, config_bytes, hand_over,
                          wine_command, windows_path_of)
from wine_window_session import (NEW_COMPANION, OLD_COMPANION, WineWindowSession, new_launcher,
                                 new_program, old_program)
from test_wine_update import backup_file, full_package
from e2e_support import release_json  # noqa: E402 (found through wine_support)
from error_text import drawn_error_text, wait_for_error_text  # noqa: E402
from x_display import UPDATE_BUTTON, wait_until  # noqa: E402

HOLDER = BUILD_DIR / "tests" / "file-holder.exe"
SCREENS = BUILD_DIR / "tools" / "screens" / "zelto-screens.exe"
# What Wine says when a file held without delete sharing is renamed.
HELD_MESSAGE = "Không thể ghi đè phiên bản mới: Sharing violation. (os error 32)"


@unittest.skipUnless(HOLDER.exists(), "file-holder.exe is built with the tests of the Windows build")
class WineHeldFilesTest(WineWindowSession):
    def start_holder(self, box, *args):
        """Starts the holder and waits until it holds what it was told to;
        it ends when the test does (its stop file), at the latest."""
        log = box.root / "holder.log"
        stop = box.root / "holder.stop"
        holder = subprocess.Popen(
            wine_command("wine", HOLDER, *[a.replace("{stop}", windows_path_of(stop))
                                           .replace("{log}", windows_path_of(log)) for a in args]),
            cwd=box.root, env=self.env(), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)

        def end():
            stop.write_bytes(b"")
            try:
                holder.wait(timeout=60)
            except subprocess.TimeoutExpired:
                holder.kill()
                holder.wait(timeout=60)
        self.addCleanup(end)
        self.assertTrue(wait_until(lambda: log.exists() and "ready" in log.read_text(),
                                   WINE_TIMEOUT), f"the holder did not start: {holder.poll()}")
        holder.log, holder.end = log, end
        return holder

    def update_from_window(self, box):
        window = self.open_window(box, "Zelto Update")
        self.click_update(window, UPDATE_BUTTON)
        self.wait_for_exit()

    def assert_fully_updated(self, box):
        self.assertEqual(box.program.read_bytes(), new_program())
        self.assertEqual(box.companion.read_bytes(), NEW_COMPANION)
        self.assertEqual(box.launcher.read_bytes(), new_launcher())
        self.assertEqual(backup_file().read_bytes(), old_program())
        self.assertEqual(Profile.config_file().read_bytes(), config_bytes("0.2.4"))
        self.assertTrue(wait_until(lambda: box.starts(), 30), box.output())
        self.assertEqual(box.starts(), [windows_path_of(box.app_dir)])

    def test_a_scanner_holding_each_new_file_for_1_s_and_for_3_s_is_ridden_through(self):
        for hold_ms in (1000, 3000):
            with self.subTest(hold_ms=hold_ms):
                box = self.sandbox()
                box.install_old_program()
                self.offer(full_package())
                scanner = self.start_holder(box, "scan", str(hold_ms), "{stop}", "{log}",
                                            windows_path_of(box.app_dir))

                self.update_from_window(box)
                scanner.end()

                self.assert_fully_updated(box)
                # The scanner did meet each new file of the set before it was in place.
                held = [line[len("held "):] for line in scanner.log.read_text().splitlines()
                        if line.startswith("held ")]
                for name in ("zelto.exe", "zelto-cli.exe", "zelto-launcher.exe"):
                    self.assertTrue(any(h.startswith(f".{name}.") for h in held), (name, held))

    def test_a_program_file_held_500_ms_after_its_process_ends_is_waited_for(self):
        box = self.sandbox()
        box.install_old_program()
        (box.app_dir / "keep-running.txt").write_bytes(b"")
        program = self.start_holder(box, "run-and-hold", "500", "{log}",
                                    windows_path_of(box.program))
        self.assertTrue(wait_until(lambda: len(box.starts()) == 1, WINE_TIMEOUT), box.starts())
        (box.app_dir / "keep-running.txt").unlink()
        box.starts_log().unlink()
        self.offer(full_package())

        self.update_from_window(box)

        self.assert_fully_updated(box)
        times = dict(line.split() for line in program.log.read_text().splitlines()
                     if line.startswith(("ended ", "released ")))
        self.assertGreaterEqual(int(times["released"]) - int(times["ended"]), 500, times)

    def test_a_program_file_held_for_the_whole_install_fails_with_the_set_old(self):
        box = self.sandbox()
        box.install_old_program()
        self.offer(full_package())
        expected = self.drawn_error_text(HELD_MESSAGE)
        holder = self.start_holder(box, "hold", "{stop}", "{log}", windows_path_of(box.program))
        window = self.open_window(box, "Zelto Update")

        self.click_update(window, UPDATE_BUTTON)
        self.xdotool("mousemove", "--window", window, 5, 5)  # no tooltip over the message
        wait_for_error_text(self, self.display.name, window, expected, 120, lambda shot: None)

        self.assert_set_old(box)
        self.close_window(window)
        self.wait_for_exit()
        holder.end()

        # The next start, with nothing newer offered, starts the old program
        # and leaves no file of the failed run behind.
        self.service.set_latest(release_json("v0.2.3"))
        run = self.run_launcher(box)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assert_set_old(box)
        self.assertTrue(wait_until(lambda: box.starts(), 30), box.output())
        self.assertEqual(self.strays(box), [])

    def strays(self, box):
        """What an update may leave for a later start: copies, old files aside,
        an old launcher, the journal."""
        folders = (box.app_dir, Profile.folders()[0] / "Zelto", Profile.folders()[1] / "Zelto")
        return [p.name for folder in folders if folder.exists() for p in folder.rglob("*")
                if p.name.endswith((".zelto-tmp", ".zelto-aside", ".old.exe"))
                or p.name == "install_journal.txt"]

    def test_a_replay_held_past_the_patience_waits_for_a_later_start_and_ends_whole(self):
        # As a kill right after the program moved in leaves it: companion and
        # program new, their old files under the run's aside names, the
        # journal "moving". The next start finds zelto.exe held for longer
        # than it waits; one more start, after the hold, ends with the set old.
        box = self.sandbox()
        box.install_old_program()
        run = "0123456789abcdef"
        program_aside = box.app_dir / f".zelto.exe.{run}.zelto-aside"
        companion_aside = box.app_dir / f".zelto-cli.exe.{run}.zelto-aside"
        program_aside.write_bytes(old_program())
        box.program.write_bytes(new_program())
        companion_aside.write_bytes(OLD_COMPANION)
        box.companion.write_bytes(NEW_COMPANION)
        journal = Profile.folders()[1] / "Zelto" / "install_journal.txt"
        journal.parent.mkdir(parents=True, exist_ok=True)
        lines = ["zelto-install-journal 2", "moving", f"run {run}", "files 2",
                 windows_path_of(box.companion), windows_path_of(companion_aside), "", "in",
                 windows_path_of(box.program), windows_path_of(program_aside), "", "in"]
        journal.write_text("".join(line + "\n" for line in lines), encoding="utf-8")
        hand_over(journal.parent)
        self.service.set_latest(release_json("v0.2.3"))
        holder = self.start_holder(box, "hold", "{stop}", "{log}", windows_path_of(box.program))

        self.run_launcher(box)
        # Nothing of the unfinished change was cleaned away.
        self.assertTrue(journal.exists())
        self.assertEqual(program_aside.read_bytes(), old_program())
        self.assertEqual(companion_aside.read_bytes(), OLD_COMPANION)
        holder.end()

        run = self.run_launcher(box)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assert_set_old(box)
        self.assertEqual(self.strays(box), [])

    def assert_set_old(self, box):
        self.assertEqual(box.program.read_bytes(), old_program())
        self.assertEqual(box.companion.read_bytes(), OLD_COMPANION)
        self.assertEqual(box.launcher.read_bytes(), LAUNCHER.read_bytes())

    def drawn_error_text(self, message):
        def command(output, text):
            hand_over(output.parent)  # Wine runs as the ordinary user
            return wine_command("wine", SCREENS, "failed", windows_path_of(output), text)
        return drawn_error_text(command, message, self.env(), WINE_TIMEOUT)


if __name__ == "__main__":
    unittest.main()
