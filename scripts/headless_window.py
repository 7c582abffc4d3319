"""The launcher's window on a display of its own, for the README's scripts on
a machine without a display: an Xvfb server, the window found by its class,
a screenshot once it has been drawn, clicks with xdotool, a close request.
"""

import os
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))
from x_display import Display, ask_window_to_close, capture_window  # noqa: E402

# Every window of the launcher carries this X class, whatever its title.
WINDOW_CLASS = "Zelto Update"

HINT = ("To see the window live, run this on a desktop, or with a display forwarded "
        "(ssh -X, or DISPLAY set to a running X server).")


class HeadlessWindow:
    def __init__(self):
        self.display = Display()

    @property
    def name(self):
        return self.display.name

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *map(str, args)], capture_output=True, timeout=30,
                              env={**os.environ, "DISPLAY": self.name}, stdin=subprocess.DEVNULL)

    def find(self, process, timeout=90):
        """The launcher's visible window, or None if the process ends or none appears in time."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and process.poll() is None:
            found = self.xdotool("search", "--onlyvisible", "--class", WINDOW_CLASS)
            if found.returncode == 0 and found.stdout.split():
                return int(found.stdout.split()[0])
            time.sleep(0.2)
        return None

    def capture(self, window):
        """The window's pixels, or None once it has gone."""
        try:
            return capture_window(self.name, window)
        except RuntimeError:
            return None

    def settled_capture(self, window, timeout=15):
        """The window once two captures a moment apart agree (its first frames drawn)."""
        time.sleep(0.5)
        last = self.capture(window)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            time.sleep(0.3)
            picture = self.capture(window)
            if picture is None or (last is not None and picture.rgb == last.rgb):
                return picture or last
            last = picture
        return last

    def click(self, window, x, y):
        self.xdotool("mousemove", "--window", window, round(x), round(y))
        time.sleep(0.3)  # the hover reaches the GUI in its own frame
        self.xdotool("mousedown", "1")
        time.sleep(0.1)
        self.xdotool("mouseup", "1")

    def close_window(self, window):
        ask_window_to_close(self.name, window)

    def close(self):
        self.display.close()


def stop(process, timeout=15):
    """Waits for the process to end, killing it if it does not; its exit code."""
    try:
        return process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        return process.wait()
