"""Renders the launcher's window on a display of its own (Xvfb), saves a
screenshot, prints where it is, closes the window and ends. For run.sh on a
machine without a display.

Usage: python3 scripts/preview_headless.py LAUNCHER SCREENSHOT [ARGUMENT ...]
"""

import os
import subprocess
import sys
from pathlib import Path

from headless_window import HINT, HeadlessWindow, stop


def main():
    launcher, screenshot, *args = sys.argv[1:]
    screenshot = Path(screenshot)
    screenshot.parent.mkdir(parents=True, exist_ok=True)
    screen = HeadlessWindow()
    try:
        process = subprocess.Popen([launcher, *args], env={**os.environ, "DISPLAY": screen.name},
                                   stdin=subprocess.DEVNULL)
        window = screen.find(process)
        if window is None:
            code = stop(process)
            print(f"run: the launcher ended without showing a window (exit code {code})")
            return code
        picture = screen.settled_capture(window)
        if picture is None:
            print("run: the window closed before it could be captured")
            return stop(process)
        picture.save_png(screenshot)
        screen.close_window(window)
        stop(process)
    finally:
        screen.close()
    print(f"run: no display here, so the window was drawn under Xvfb: {screenshot}")
    print(f"run: {HINT}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
