"""The real Windows launcher's window under Wine driven from the keyboard at
machine speed: keys typed faster than the window draws its frames, chords
whose Shift is let go in the same instant as their Tab, and a key held down
while the X server repeats it. (Tab Tab Return typed at once is in
test_wine_update.py, with the other whole runs started from the keyboard.)
"""

import time
import unittest

from wine_window_session import FILES_URL, WineWindowSession
from wine_support import windows_path_of
from e2e_support import release_json  # noqa: E402 (found through wine_support)
from error_text import error_text  # noqa: E402
from focus_frame import framed_stops, hold_key, wait_for_frame  # noqa: E402
from x_display import capture_window, wait_until  # noqa: E402


class WineKeyboardTest(WineWindowSession):
    def files_asked(self):
        return [url for url in self.asked() if url and url.startswith(FILES_URL)]

    def test_shift_tab_goes_backwards_and_the_focus_frame_follows_onto_the_notes_and_off(self):
        box = self.sandbox()
        box.install_old_program()
        self.offer(b"PK unused")
        window = self.open_window(box, "Zelto Update")
        self.assertEqual(framed_stops(capture_window(self.display.name, window)), set())

        for stop in ("launch", "update", "notes", "launch"):
            self.press_keys(window, "shift+Tab")
            wait_for_frame(self, self.display.name, window, {stop})
        self.press_keys(window, "Return")
        self.wait_for_exit()

        self.assertTrue(wait_until(lambda: box.starts(), 30), box.output())
        self.assertEqual(box.starts(), [windows_path_of(box.app_dir)])
        self.assertEqual(self.files_asked(), [])

    def test_holding_return_on_the_update_button_starts_one_update(self):
        """The update fails at once; the held key's repeats that follow are no
        new presses."""
        box = self.sandbox()
        box.install_old_program()
        # Both files missing: an update fails on its first download, whichever that is.
        assets = [(name, 100, self.service.add_file(name, b"", status=404))
                  for name in ("Zelto-Windows-x64.zip", "SHA256SUMS")]
        self.service.set_latest(release_json("v0.2.4", assets=assets))
        window = self.open_window(box, "Zelto Update")
        self.press_keys(window, "Tab")
        wait_for_frame(self, self.display.name, window, {"update"})

        def hold():
            self.assertTrue(wait_until(self.files_asked, 60), box.output())
            shows_error = lambda: error_text(capture_window(self.display.name, window))
            self.assertTrue(wait_until(shows_error, 60), "the update did not fail")
            time.sleep(1.5)  # the system repeats the key dozens of times meanwhile
        hold_key(self.env(), window, "Return", hold)
        time.sleep(1)

        self.assertEqual(len(self.files_asked()), 1, self.files_asked())
        self.assertTrue(self.still_open_after(0), box.output())
        self.close_window(window)
        self.wait_for_exit()
        self.assertEqual(box.starts(), [])


if __name__ == "__main__":
    unittest.main()
