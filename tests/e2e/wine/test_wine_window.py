"""The real Windows launcher's window under Wine, on its own Xvfb display with
no window manager: Wine draws no frame of its own there, so the X window is
the client area. (The sizing probe asks Wine to draw its frame, to drag it.)
"""

import shutil
import subprocess
import unittest

from wine_support import (BUILD_DIR, SIZE_MOVE_PROBE, WINE_TIMEOUT, WineTestCase, curl_home,
                          run_wine_bounded, wait_for_wine_to_end, windows_path_of, wine_env)
# wine_support puts the shared end-to-end helpers, one folder up, on the path.
from e2e_support import ReleaseServer, long_release_body, release_json, single_paragraph  # noqa: E402
from notes_pixels import scroll_through_notes  # noqa: E402
from x_display import LAUNCH_BUTTON, Display, ask_window_to_close, tap, wait_until  # noqa: E402
from launcher_windows import one_window, stop, wait_for_exit  # noqa: E402
from wine_lane import WineLane  # noqa: E402

HAVE_TOOLS = shutil.which("Xvfb") and shutil.which("xdotool")


@unittest.skipUnless(HAVE_TOOLS, "Xvfb and xdotool are needed for the window tests")
class WineWindowTest(WineTestCase):
    def setUp(self):
        super().setUp()
        self.display = Display()
        self.addCleanup(self.display.close)

    def xdotool(self, *args, timeout=30):
        run = subprocess.run(["xdotool", *map(str, args)], capture_output=True, timeout=timeout,
                             env=wine_env(DISPLAY=self.display.name), stdin=subprocess.DEVNULL)
        self.assertEqual(run.returncode, 0, (args, run.stderr))
        return run.stdout.decode(errors="replace")

    def lane(self):
        return WineLane(lambda **changes: wine_env(DISPLAY=self.display.name, **changes))

    def find_window(self, launcher):
        return one_window(self, self.lane(), "Zelto Update", launcher, self.box.output)

    def test_preview_opens_the_update_window_which_closes_on_request(self):
        self.box.install_program()
        launcher = self.box.start_launcher("--preview", DISPLAY=self.display.name)
        self.addCleanup(stop, launcher)  # the rest of the prefix's processes go with the server
        # Checked for its title and its size.
        window = self.find_window(launcher)

        ask_window_to_close(self.display.name, window)
        wait_for_exit(self, launcher, WINE_TIMEOUT, self.box.output)
        wait_for_wine_to_end()
        self.assertEqual(self.box.starts(), [])  # the preview never starts the program

    # The longest body a release may have, and a paragraph that wraps into
    # hundreds of lines: the notes area once went empty when scrolled to the end.

    def test_a_125000_character_body_scrolls_to_the_end_and_back_showing_text_throughout(self):
        self.scroll_through_notes("body-125000", long_release_body(125000))

    def test_a_26000_character_paragraph_scrolls_to_the_end_and_back_showing_text_throughout(self):
        self.scroll_through_notes("paragraph-26000", single_paragraph(26000))

    def scroll_through_notes(self, name, body):
        self.box.install_program("0.2.3")
        service = ReleaseServer()
        self.addCleanup(service.close)
        service.set_latest(release_json("v0.2.4", body=body))
        launcher = self.box.start_launcher(
            DISPLAY=self.display.name, CURL_HOME=curl_home(self.box.root / "curl", service))
        self.addCleanup(stop, launcher)
        window = self.find_window(launcher)

        def keep_shot(shot, step):
            (BUILD_DIR / "e2e-screenshots").mkdir(exist_ok=True)
            shot.save_png(BUILD_DIR / "e2e-screenshots" / f"wine-{name}-{step}.png")
        scroll_through_notes(self, self.display.name, window, self.xdotool, launcher, keep_shot,
                             timeout=WINE_TIMEOUT)

        ask_window_to_close(self.display.name, window)
        self.assertEqual(launcher.wait(timeout=WINE_TIMEOUT), 0, self.box.output())
        wait_for_wine_to_end()


    def test_frames_are_drawn_while_the_border_is_dragged(self):
        """Windows runs a loop of its own while the user drags the window's
        border, and the program's frame loop waits until the mouse is released.
        The probe drags the corner of a window of the real shell with injected
        mouse input: the window must be redrawn at each new size, and keep
        drawing while the mouse stands still with the button held (an update's
        progress goes on meanwhile)."""
        run = run_wine_bounded(["wine", str(SIZE_MOVE_PROBE)], wine_env(DISPLAY=self.display.name),
                               cwd=self.box.root)
        self.assertEqual(run.returncode, 0, run.stderr.decode(errors="replace"))
        report = {line.split()[0]: [int(n) for n in line.split()[1:]]
                  for line in run.stdout.decode().splitlines() if line.strip()}
        start, end = report["start"], report["end"]
        self.assertEqual(end, [start[0] + 80, start[1] + 48], report)

        self.assertGreater(report["frames_in_loop"][0], 0, f"no frame while dragging: {report}")
        sizes = report["sizes_in_loop"]
        self.assertIn(end, [sizes[i:i + 2] for i in range(0, len(sizes), 2)],
                      "no frame at the dragged size before the mouse was released")
        self.assertGreaterEqual(report["frames_held_still"][0], 5,
                                f"too few frames while the mouse stood still with the button "
                                f"held: {report}")
        self.assertEqual(report.get("captured_in_loop"), end,
                         "the back buffer was not drawn at the new size while the mouse was held")

    def test_a_tap_on_the_launch_button_starts_the_program(self):
        """The window reads the mouse buttons once per frame; a press and its
        release that reach it before the same frame must still count."""
        self.box.install_program()
        launcher = self.box.start_launcher("--preview", DISPLAY=self.display.name)
        self.addCleanup(stop, launcher)
        window = self.find_window(launcher)

        tap(wine_env(DISPLAY=self.display.name), window, LAUNCH_BUTTON)
        self.assertTrue(wait_until(lambda: launcher.poll() is not None, 30),
                        "the tap was lost: the window is still open")
        self.assertEqual(launcher.returncode, 0, self.box.output())
        self.assertTrue(wait_until(lambda: self.box.starts(), 30))
        self.assertEqual(self.box.starts(), [windows_path_of(self.box.app_dir)])


if __name__ == "__main__":
    unittest.main()
