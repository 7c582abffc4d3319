"""Log-off or shutdown while the real Windows launcher installs, under Wine:
Wine's own end of the session (`wineboot --end-session`) asks every window
whether the session may end. While the update changes installed files (held
there by the pausing stand-in for taskkill, in the system folder, as in the
one-update-at-a-time tests), the window refuses, so the launcher lives on and
the update completes once let go; with no update running, the session ends
at once and takes the launcher with it.
"""

import unittest

from wine_support import WINE_TIMEOUT, run_wine_bounded, wine_command
from wine_window_session import NEW_COMPANION, WineWindowSession, new_launcher, new_program
from e2e_support import make_zip  # noqa: E402 (found through wine_support)
from x_display import UPDATE_BUTTON, wait_until  # noqa: E402



def full_package():
    return make_zip({
        "zelto-0.2.4/zelto-launcher.exe": new_launcher(),
        "zelto-0.2.4/bin/zelto-cli.exe": NEW_COMPANION,
        "zelto-0.2.4/bin/zelto.exe": new_program(),
    })


class WineSessionEndTest(WineWindowSession):
    def end_session(self):
        return run_wine_bounded(wine_command("wineboot", "--end-session"), self.env())

    def test_the_session_waits_while_files_change_and_ends_at_once_otherwise(self):
        box = self.sandbox()
        box.install_old_program()
        pause, pausing = self.pause_at_taskkill(box)
        self.offer(full_package())

        window = self.open_window(box, "Zelto Update", **pausing)
        self.click(window, UPDATE_BUTTON, until=lambda: (pause / "reached").exists())
        self.assertTrue(wait_until(lambda: (pause / "reached").exists(), WINE_TIMEOUT))

        ended = self.end_session()
        self.assertNotEqual(ended.returncode, 0, "Wine was told the session may end")
        self.assertTrue(self.still_open_after(3), "the session ended in the middle of the change")
        (pause / "go").write_bytes(b"")
        self.wait_for_exit()
        self.assertEqual(box.program.read_bytes(), new_program())
        self.assertEqual(box.launcher.read_bytes(), new_launcher())

        # Nothing changes now: the session ends at once, the launcher with it.
        self.offer(full_package())
        (box.app_dir / "version-answer.txt").write_text("0.2.3")
        self.open_window(box, "Zelto Update")
        self.end_session()
        self.assertTrue(wait_until(lambda: self.launcher.poll() is not None, 60), box.output())


if __name__ == "__main__":
    unittest.main()
