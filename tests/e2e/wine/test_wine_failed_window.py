"""A window that cannot be made still leaves the user with Zelto: the real
Windows launcher under Wine, with a display, offered a newer release while
its window shell fails.

The failure is a real one, induced from outside the launcher: Wine is told
not to load d3d11.dll at all (WINEDLLOVERRIDES "d3d11="), as on a machine
whose Direct3D is broken, so the shell fails with its own description. The
launcher has no switch for it.

With a program installed, that program starts, as it would with nothing
newer, and the launcher ends with 1 and its "Error: " line. With nothing
installed, the error shows in a system message box, read and dismissed by
tests/helpers/message_box_reader.cpp as a user would.
"""

import subprocess
import unittest

from wine_support import BUILD_DIR, WINE_TIMEOUT, run_wine_bounded, wine_command, wine_env, windows_path_of
from wine_window_session import WineWindowSession
from e2e_support import make_zip  # noqa: E402 (found through wine_support)
from x_display import wait_until  # noqa: E402

READER = BUILD_DIR / "tests" / "message-box-reader.exe"
BOX_TEXT = "Không mở được cửa sổ của Zelto Launcher."
SHELL_ERROR = "cannot load d3d11.dll"


class WineFailedWindowTest(WineWindowSession):
    @classmethod
    def env(cls, **changes):
        return super().env(WINEDLLOVERRIDES=wine_env()["WINEDLLOVERRIDES"] + ";d3d11=", **changes)

    def start(self, box):
        log = open(box.root / "launcher.log", "wb")
        self.addCleanup(log.close)
        launcher = subprocess.Popen(wine_command("wine", box.launcher), cwd=box.root,
                                    env=self.env(), stdin=subprocess.DEVNULL, stdout=log,
                                    stderr=subprocess.STDOUT)

        def stop():
            if launcher.poll() is None:
                launcher.kill()
            launcher.wait(timeout=60)
        self.addCleanup(stop)
        return launcher

    def assert_error_line(self, box):
        output = (box.root / "launcher.log").read_bytes()
        self.assertIn(b"Error: " + SHELL_ERROR.encode(), output)

    def test_with_a_program_installed_the_program_starts_and_the_launcher_ends_with_1(self):
        box = self.sandbox()
        box.install_old_program()
        self.offer(make_zip({"zelto.exe": b"new"}))
        launcher = self.start(box)
        self.assertEqual(launcher.wait(timeout=WINE_TIMEOUT), 1, box.output())
        self.assert_error_line(box)
        self.assertTrue(wait_until(lambda: box.starts(), 30), box.output())
        self.assertEqual(box.starts(), [windows_path_of(box.app_dir)])

    def test_with_nothing_installed_a_message_box_shows_the_error(self):
        box = self.sandbox()
        self.offer(make_zip({"zelto.exe": b"new"}))
        launcher = self.start(box)
        read = run_wine_bounded(wine_command("wine", READER, "Cài đặt Zelto", "120"), self.env())
        self.assertEqual(read.returncode, 0, f"no message box; launcher: {box.output()}")
        text = read.stdout.decode("utf-8")
        self.assertIn(BOX_TEXT, text)
        self.assertIn(SHELL_ERROR, text)
        # Dismissed, the box lets the launcher end.
        self.assertEqual(launcher.wait(timeout=WINE_TIMEOUT), 1, box.output())
        self.assert_error_line(box)
        self.assertEqual(box.starts(), [])


if __name__ == "__main__":
    unittest.main()
