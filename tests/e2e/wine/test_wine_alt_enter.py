"""Alt+Enter does nothing to the real Windows launcher's window under Wine:
Direct3D is told not to take the window to exclusive fullscreen (which would
change the display mode), and Enter with Alt held presses no button, not
even the focused update button, which Enter alone then presses.
"""

import time
import unittest

from wine_window_session import (NEW_COMPANION, WineWindowSession, changed_paths, new_program)
from e2e_support import make_zip  # noqa: E402 (found through wine_support)
from x_display import wait_until  # noqa: E402

FILES_PATH = "https://downloads.zelto.test/files/"


class WineAltEnterTest(WineWindowSession):
    def package_asked(self):
        return any(url and url.startswith(FILES_PATH) for url in self.asked())

    def test_alt_enter_leaves_the_window_size_and_the_installation_as_they_were(self):
        box = self.sandbox()
        box.install_old_program()
        self.offer(make_zip({"zelto-0.2.4/zelto.exe": new_program(),
                             "zelto-0.2.4/zelto-cli.exe": NEW_COMPANION}))
        window = self.open_window(box, "Zelto Update")
        before = box.installed()

        self.press_keys(window, "Tab", "alt+Return")
        # A switch to fullscreen or a started update would show within this.
        deadline = time.monotonic() + 4
        while time.monotonic() < deadline:
            self.assertIn("Geometry: 540x450", self.xdotool("getwindowgeometry", window))
            time.sleep(0.2)
        self.assertFalse(self.package_asked(), self.asked())
        self.assertIsNone(self.launcher.poll(), box.output())
        self.assertEqual(changed_paths(before, box.installed()), [])

        # The update button had the focus all along: Enter alone presses it.
        self.press_keys(window, "Return")
        self.assertTrue(wait_until(self.package_asked, 60), self.asked())
        self.wait_for_exit()
        self.assertEqual(box.program.read_bytes(), new_program())


if __name__ == "__main__":
    unittest.main()
