"""The launcher's window end to end: the built launcher in a sandbox, on its
own Xvfb display, with the local HTTPS release service offering a newer
release. The buttons are pressed with xdotool, as a user would press them.
"""

import os
import random
import re
import shutil
import time
import unittest
from pathlib import Path

from e2e_support import (PROGRAM_SCRIPT, Sandbox, ServerTestCase, long_release_body, make_zip,
                         release_json, sha256_hex, single_paragraph)
from error_text import drawn_error_text, error_text, wait_for_error_text
from focus_frame import framed_stops, hold_key, wait_for_frame
from launcher_windows import WINDOW_CLASS, LinuxLane, one_window, start, wait_for_exit
from notes_pixels import scroll_through_notes
from x_display import (LAUNCH_BUTTON, ONLY_BUTTON, ROW_WIDTH, UPDATE_BUTTON, WINDOW_HEIGHT, WINDOW_WIDTH,
                       Display, ask_window_to_close, capture_window, click, press_keys, wait_until,
                       xdotool)

# The progress bar's fill.
BAR_FILL = re.compile(rb"(?:\xf7\x93\x1e)+")

OLD_COMPANION = b"zelto-cli 0.2.3"
NEW_COMPANION = b"zelto-cli 0.2.4"

HAVE_TOOLS = shutil.which("Xvfb") and shutil.which("xdotool")

# Where the screenshots of a failed check are kept for looking at.
FAILED_SHOTS = Path(os.environ.get("ZELTO_BUILD_DIR", ".")) / "e2e-screenshots"

# The window's own drawing code, for the expected look of a message.
SCREENS = Path(os.environ.get("ZELTO_BUILD_DIR", ".")) / "tools" / "screens" / "zelto-screens"


def config_bytes(version):
    return ('{\n  "installed_version": "%s"\n}' % version).encode()


def snapshot(*folders):
    """Every file under the folders with its digest (the launcher is too big to compare readably)."""
    files = {}
    for folder in folders:
        for path in sorted(folder.rglob("*")):
            files[str(path)] = sha256_hex(path.read_bytes()) if path.is_file() else "folder"
    return files


def bar_width(picture):
    """The widest run of the progress bar's fill colour in any row of the picture, in pixels."""
    widest = 0
    stride = 3 * picture.width
    for y in range(picture.height):
        row = picture.rgb[y * stride:(y + 1) * stride]
        for match in BAR_FILL.finditer(row):
            start = match.start() + (-match.start()) % 3  # whole pixels only
            widest = max(widest, (match.end() - start) // 3)
    return widest


@unittest.skipUnless(HAVE_TOOLS, "Xvfb and xdotool are needed for the window tests")
class WindowTest(ServerTestCase):
    def setUp(self):
        super().setUp()
        self.box = Sandbox(self.server)
        self.addCleanup(self.box.cleanup)
        self.display = Display()
        self.addCleanup(self.display.close)
        self.companion = self.box.app_dir / "zelto-cli.exe"
        self.backup = self.box.appdata / "Zelto" / "backup" / "zelto.prev.exe"

    # -- helpers -----------------------------------------------------------

    def new_program(self):
        """The stand-in for the release's program: answers 0.2.4 and records its starts."""
        return PROGRAM_SCRIPT.format(answer="printf '%s\\n' '0.2.4'; exit 0",
                                     log=self.box.start_log).encode()

    def offer(self, package, digest=None, body="- Faster start", **serving):
        """Offers v0.2.4 with a .zip package (served as `serving` says: a rate, an
        error status, a cut or a stall) and a digest list (the package's own
        digest by default)."""
        package_url = self.server.add_file("Zelto-Windows-x64.zip", package, **serving)
        sums = f"{digest or sha256_hex(package)}  Zelto-Windows-x64.zip\n".encode()
        sums_url = self.server.add_file("SHA256SUMS", sums)
        self.server.set_latest(release_json("v0.2.4", body=body, assets=[
            ("Zelto-Windows-x64.zip", len(package), package_url),
            ("SHA256SUMS", len(sums), sums_url)]))

    def install_old_program(self):
        self.box.install_program("0.2.3")
        self.companion.write_bytes(OLD_COMPANION)
        return self.box.program.read_bytes()

    def start_launcher(self, **env):
        self.lane = LinuxLane(self.box, self.display)
        self.launcher = start(self, self.lane, self.box.launcher, log=self.box.root / "launcher.log",
                              cwd=self.box.root, **env)
        return self.launcher

    def launcher_output(self):
        return (self.box.root / "launcher.log").read_bytes().decode(errors="replace")

    def xdotool(self, *args, timeout=30):
        return xdotool({**os.environ, "DISPLAY": self.display.name}, *args, timeout=timeout)

    def wait_for_window(self, title):
        """The launcher's visible window; checks its title and the size the clicks rely on."""
        return one_window(self, self.lane, title, self.launcher, self.launcher_output)

    def click(self, window, point, until=None):
        """Clicks; with `until`, clicks again while the click has not shown its
        effect, so that a click lost on the way through a loaded Xvfb fails no
        test. A second click on a button that did take the first is harmless:
        the buttons are disabled while an update runs."""
        for _ in range(3):
            click({**os.environ, "DISPLAY": self.display.name}, window, point)
            if until is None or wait_until(until, 10):
                return
        self.fail(f"the click at {point} showed no effect; output:\n{self.launcher_output()}")

    def press_keys(self, window, *keys):
        press_keys({**os.environ, "DISPLAY": self.display.name}, window, *keys)

    def wait_for_exit(self, timeout=120):
        wait_for_exit(self, self.launcher, timeout, self.launcher_output)

    def installed(self):
        return snapshot(self.box.app_dir, self.box.appdata, self.box.localappdata)

    # -- cases -------------------------------------------------------------

    def test_the_update_button_installs_the_release_and_starts_it(self):
        old_program = self.install_old_program()
        new_program = self.new_program()
        self.offer(make_zip({"zelto-0.2.4/bin/zelto.exe": new_program,
                                   "zelto-0.2.4/bin/zelto-cli.exe": NEW_COMPANION,
                                   "zelto-0.2.4/README.txt": b"read me"}))
        self.start_launcher()
        window = self.wait_for_window("Zelto Update")
        self.assertEqual(self.box.starts(), [])

        self.click(window, UPDATE_BUTTON, until=self.files_asked)
        self.wait_for_exit()

        self.assertEqual(self.box.program.read_bytes(), new_program)
        self.assertTrue(os.access(self.box.program, os.X_OK))
        self.assertEqual(self.companion.read_bytes(), NEW_COMPANION)
        self.assertEqual(self.backup.read_bytes(), old_program)
        self.assertEqual(self.box.config_file.read_bytes(), config_bytes("0.2.4"))
        self.assertEqual(self.box.starts(), [str(self.box.app_dir)])

    def test_a_first_installation_puts_the_program_beside_the_launcher_and_starts_it(self):
        new_program = self.new_program()
        self.offer(make_zip({"Zelto/zelto.exe": new_program}))
        self.start_launcher()
        window = self.wait_for_window("Cài đặt Zelto")

        self.click(window, ONLY_BUTTON, until=self.files_asked)
        self.wait_for_exit()

        self.assertEqual(self.box.program.read_bytes(), new_program)
        self.assertEqual(self.box.config_file.read_bytes(), config_bytes("0.2.4"))
        self.assertEqual(self.box.starts(), [str(self.box.app_dir)])
        # Not into the default folder: LOCALAPPDATA\Zelto holds only the
        # update's lock and journal, never an "app" folder.
        self.assertFalse((self.box.localappdata / "Zelto" / "app").exists())
        self.assertEqual(sorted(p.name for p in (self.box.localappdata / "Zelto").iterdir()),
                         ["zelto_update.lock", "zelto_update.run.lock"])

    def test_the_launch_button_starts_the_installed_program_and_changes_nothing(self):
        self.install_old_program()
        self.offer(make_zip({"zelto.exe": self.new_program()}))
        self.start_launcher()
        window = self.wait_for_window("Zelto Update")
        before = self.installed()

        self.click(window, LAUNCH_BUTTON, until=lambda: self.launcher.poll() is not None)
        self.wait_for_exit()

        self.assertEqual(self.box.starts(), [str(self.box.app_dir)])
        self.assertEqual(self.installed(), before)
        self.assertEqual([path for path, _ in self.server.requests if path.startswith("/files/")],
                         [])

    # -- the keyboard alone ------------------------------------------------

    def test_tab_and_space_install_the_release_and_start_it(self):
        self.install_old_program()
        new_program = self.new_program()
        self.offer(make_zip({"zelto-0.2.4/bin/zelto.exe": new_program}))
        self.start_launcher()
        window = self.wait_for_window("Zelto Update")

        self.press_keys(window, "space", "Tab", "space")
        self.wait_for_exit()

        self.assertEqual(self.box.program.read_bytes(), new_program)
        self.assertEqual(self.box.starts(), [str(self.box.app_dir)])

    def test_escape_keeps_the_window_and_tab_tab_return_typed_at_once_start_the_program(self):
        """All three keys may reach the window between two of its frames; each
        counts, in the order typed: the focus moves twice, then the launch
        button is pressed (not the update button, as if one Tab were lost)."""
        self.install_old_program()
        self.offer(make_zip({"zelto.exe": self.new_program()}))
        self.start_launcher()
        window = self.wait_for_window("Zelto Update")
        before = self.installed()
        untouched = self.drawn_window(window)

        self.press_keys(window, "Escape")
        self.assertFalse(wait_until(lambda: self.launcher.poll() is not None, 2),
                         self.launcher_output())
        self.assertEqual(capture_window(self.display.name, window).rgb, untouched.rgb,
                         "Escape changed what the window shows")
        self.press_keys(window, "Tab", "Tab", "Return")
        self.wait_for_exit()

        self.assertEqual(self.box.starts(), [str(self.box.app_dir)])
        self.assertEqual(self.installed(), before)
        self.assertEqual(self.files_asked(), [])

    def test_shift_tab_goes_backwards_and_the_focus_frame_follows_onto_the_notes_and_off(self):
        """Shift goes down, Tab down and up, Shift up, all before the next
        frame: the Tab still goes backwards, each time."""
        self.install_old_program()
        self.offer(make_zip({"zelto.exe": self.new_program()}))
        self.start_launcher()
        window = self.wait_for_window("Zelto Update")
        self.assertEqual(framed_stops(capture_window(self.display.name, window)), set())

        for stop in ("launch", "update", "notes", "launch"):
            self.press_keys(window, "shift+Tab")
            wait_for_frame(self, self.display.name, window, {stop})
        self.press_keys(window, "Return")
        self.wait_for_exit()

        self.assertEqual(self.box.starts(), [str(self.box.app_dir)])
        self.assertEqual(self.files_asked(), [])

    def test_holding_return_on_the_update_button_starts_one_update(self):
        """The update fails at once; the held key's repeats that follow are no
        new presses."""
        self.install_old_program()
        self.offer_missing_files()
        self.start_launcher()
        window = self.wait_for_window("Zelto Update")
        self.press_keys(window, "Tab")
        wait_for_frame(self, self.display.name, window, {"update"})

        def hold():
            self.assertTrue(wait_until(lambda: self.files_asked(), 30), self.launcher_output())
            shows_error = lambda: error_text(capture_window(self.display.name, window))
            self.assertTrue(wait_until(shows_error, 30), "the update did not fail")
            time.sleep(1.5)  # the system repeats the key dozens of times meanwhile
        hold_key({**os.environ, "DISPLAY": self.display.name}, window, "Return", hold)
        time.sleep(1)

        self.assertEqual(len(self.files_asked()), 1, self.files_asked())
        self.assertIsNone(self.launcher.poll(), self.launcher_output())
        ask_window_to_close(self.display.name, window)
        self.wait_for_exit(timeout=30)
        self.assertEqual(self.box.starts(), [])

    def drawn_window(self, window):
        """The window's pixels once it has drawn itself and stays the same."""
        shots = [capture_window(self.display.name, window)]

        def settled():
            shots.append(capture_window(self.display.name, window))
            return shots[-1].rgb == shots[-2].rgb and any(shots[-1].rgb)
        self.assertTrue(wait_until(settled, 30, step=0.2), "the window never settled")
        return shots[-1]

    def files_asked(self):
        return [path for path, _ in self.server.requests if path.startswith("/files/")]

    def offer_missing_files(self):
        """Offers v0.2.4 whose package and digest list are both missing: an
        update fails on its first download, whichever comes first."""
        assets = [(name, 100, self.server.add_file(name, b"", status=404))
                  for name in ("Zelto-Windows-x64.zip", "SHA256SUMS")]
        self.server.set_latest(release_json("v0.2.4", assets=assets))

    # -- texts that arrive later -----------------------------------------

    def test_a_later_error_text_in_chinese_and_emoji_shows_its_own_letters(self):
        """The error text of a failed unpacking arrives long after the window
        opened. Its Chinese and its emoji are drawn as themselves: shown as
        U+FFFD they would look the same as a text of U+FFFD alone."""
        def error_rows(error_text):
            self.install_old_program()
            self.offer(make_zip({"zelto.exe": self.new_program()}))
            self.start_launcher(ZELTO_STANDIN_UNPACK_FAIL_AT="zelto.exe",
                                ZELTO_STANDIN_UNPACK_ERROR=error_text)
            window = self.wait_for_window("Zelto Update")
            self.click(window, UPDATE_BUTTON, until=self.files_asked)
            unpacked = lambda: "/files/SHA256SUMS" in [path for path, _ in self.server.requests]
            self.assertTrue(wait_until(unpacked, 60), self.server.requests)
            # The error line sits right above the buttons, in red (the
            # progress texts before it are orange: green well above blue).
            rows = range(WINDOW_HEIGHT - 22 - 42 - 40, WINDOW_HEIGHT - 22 - 42)

            def read():
                shot = capture_window(self.display.name, window)
                return [shot.pixel(x, y) for y in rows for x in range(22, WINDOW_WIDTH - 22)]
            red = lambda pixels: any(r > 150 and g < 0.6 * r and abs(g - b) < 30
                                     for r, g, b in pixels)
            self.assertTrue(wait_until(lambda: red(read()), 30), "no error text")
            time.sleep(0.5)
            shot = read()
            ask_window_to_close(self.display.name, window)
            self.wait_for_exit(timeout=30)
            self.server.requests.clear()
            return shot

        replaced = error_rows("\ufffd\ufffd\ufffd\ufffd \ufffd")
        own = error_rows("拒绝访问 😀")
        self.assertNotEqual(own, replaced)

    def test_the_bar_moves_while_the_package_downloads(self):
        self.install_old_program()
        package = make_zip({"zelto-0.2.4/bin/zelto.exe": self.new_program(),
                            "zelto-0.2.4/data.bin": random.Random(7).randbytes(3_000_000)})
        self.offer(package, rate=750_000)  # four seconds of download
        self.start_launcher()
        window = self.wait_for_window("Zelto Update")

        self.click(window, UPDATE_BUTTON, until=self.files_asked)
        paths = lambda: [path for path, _ in self.server.requests]
        self.assertTrue(wait_until(lambda: "/files/Zelto-Windows-x64.zip" in paths(), 60))
        widths = []
        deadline = time.monotonic() + 60
        while "/files/SHA256SUMS" not in paths() and time.monotonic() < deadline:
            widths.append(bar_width(capture_window(self.display.name, window)))
            time.sleep(0.2)
        self.wait_for_exit()
        self.assertEqual(self.box.config_file.read_bytes(), config_bytes("0.2.4"))

        # Between the download's start (0.25 of the row) and the check's (0.58).
        moving = [w for w in widths if 0.25 * ROW_WIDTH + 2 < w < 0.58 * ROW_WIDTH]
        self.assertGreaterEqual(len(set(moving)), 3, widths)
        self.assertEqual(widths, sorted(widths), "the bar never moves back")

    def test_a_failed_update_keeps_the_window_open_until_it_is_closed(self):
        self.install_old_program()
        package = make_zip({"zelto.exe": self.new_program()})
        self.offer(package, digest=sha256_hex(b"something else"))
        self.start_launcher()
        window = self.wait_for_window("Zelto Update")
        before = self.installed()

        self.click(window, UPDATE_BUTTON, until=self.files_asked)
        downloaded = lambda: "/files/SHA256SUMS" in [path for path, _ in self.server.requests]
        self.assertTrue(wait_until(downloaded, 60), self.server.requests)
        # The check fails right after the digest list arrives; the window stays.
        self.assertFalse(wait_until(lambda: self.launcher.poll() is not None, 5),
                         self.launcher_output())
        self.assertEqual(self.installed(), before)
        self.assertEqual(self.box.starts(), [])

        ask_window_to_close(self.display.name, window)
        self.wait_for_exit(timeout=30)
        self.assertEqual(self.installed(), before)
        self.assertEqual(self.box.starts(), [])

    def test_a_failed_download_shows_curls_message_and_changes_nothing(self):
        """A missing package, a connection cut half-way by a server that cannot
        continue a file (so the download from zero is cut too) and a server
        that stops sending before the first byte (nothing to continue from):
        each ends with curl's own words in the window.
        The stall ends by curl's stall limit (under 1 byte a second for 60
        seconds, counted once the last bytes leave curl's five-second speed
        window), measured at the server from the last byte sent to the
        connection's close."""
        package = make_zip({"zelto.exe": self.new_program(),
                            "data.bin": random.Random(9).randbytes(200_000)})
        half = len(package) // 2
        cases = [
            ("missing", dict(status=404), "curl: (22) The requested URL returned error: 404"),
            # Linux's curl (OpenSSL) counts the bytes still missing; Schannel's says 56.
            ("cut", dict(cut_after=half, ranges=False),
             f"curl: (18) transfer closed with {len(package) - half} bytes remaining to read"),
            ("stalled", dict(stall_after=0),
             "curl: (28) Operation too slow. Less than 1 bytes/sec transferred the last 60 seconds"),
        ]
        for name, serving, curl_message in cases:
            with self.subTest(name):
                self.server.requests.clear()
                self.server.timeline.clear()
                self.box = Sandbox(self.server)
                self.addCleanup(self.box.cleanup)
                self.companion = self.box.app_dir / "zelto-cli.exe"
                self.install_old_program()
                self.offer(package, **serving)
                expected = self.drawn_error_text("Tải xuống thất bại: " + curl_message)
                self.start_launcher()
                window = self.wait_for_window("Zelto Update")
                before = self.installed()

                self.click(window, UPDATE_BUTTON, until=self.files_asked)
                # Away from the button, whose tooltip would cover the message.
                self.xdotool("mousemove", "--window", window, 5, 5)
                wait_for_error_text(self, self.display.name, window, expected, 120,
                                    lambda shot: self.keep_shot(f"failed-{name}", shot))
                self.assertIsNone(self.launcher.poll(), self.launcher_output())
                self.assertEqual(self.installed(), before)
                if name == "stalled":
                    held = self.server.stall_seconds("/files/Zelto-Windows-x64.zip")
                    # The server marks the stall once its last bytes are written, which on a
                    # busy machine can come a moment after the client has them.
                    self.assertTrue(held is not None and 59 <= held < 75, held)

                ask_window_to_close(self.display.name, window)
                self.wait_for_exit(timeout=30)
                self.assertEqual(self.installed(), before)
                self.assertEqual(self.box.starts(), [])

    def drawn_error_text(self, message):
        def command(output, text):
            return [str(SCREENS), "failed", str(output), text]
        return drawn_error_text(command, message, self.box.env(DISPLAY=self.display.name), 60)

    def keep_shot(self, name, shot):
        FAILED_SHOTS.mkdir(parents=True, exist_ok=True)
        shot.save_png(FAILED_SHOTS / f"linux-{name}.png")

    # The longest body a release may have, and a paragraph that wraps into
    # hundreds of lines: both once crashed the window or left it empty.

    def test_a_125000_character_body_scrolls_to_the_end_and_back_showing_text_throughout(self):
        self.scroll_through_notes("body-125000", long_release_body(125000))

    def test_a_26000_character_paragraph_scrolls_to_the_end_and_back_showing_text_throughout(self):
        self.scroll_through_notes("paragraph-26000", single_paragraph(26000))

    def scroll_through_notes(self, name, body):
        self.install_old_program()
        self.offer(make_zip({"zelto.exe": self.new_program()}), body=body)
        self.start_launcher()
        window = self.wait_for_window("Zelto Update")

        def keep_shot(shot, step):
            FAILED_SHOTS.mkdir(parents=True, exist_ok=True)
            shot.save_png(FAILED_SHOTS / f"linux-{name}-{step}.png")
        scroll_through_notes(self, self.display.name, window, self.xdotool, self.launcher,
                             keep_shot, timeout=60)

        ask_window_to_close(self.display.name, window)
        self.wait_for_exit(timeout=30)

if __name__ == "__main__":
    unittest.main()
