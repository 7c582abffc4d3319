"""The real Windows launcher's window under Wine, against a loopback release
service, driven by clicks: the harness of the update tests.

One session per test class: a Wine server kept running between the cases
(with its desktop on the class's own Xvfb display, so Wine starts once), and an
HTTPS release service on 127.0.0.1 that curl.exe reaches through its
configuration file (wine_support explains where the tools live). Each case gets an
UpdateSandbox: its own install folder and its own TEMP, both named by the
case, so a case can put a blank, an apostrophe or Vietnamese letters into
either. A typical case:

    box = self.sandbox(app_name="Nguyễn Văn Ánh's Zelto", temp_name="Temp [1]")
    box.install_old_program()
    self.offer(package_bytes)                    # v0.2.4 with its digest list
    window = self.open_window(box, "Zelto Update")
    self.click_update(window, UPDATE_BUTTON)
    self.wait_for_exit()

Wine runs as an ordinary user, as Zelto's users run it (wine_support).
"""

import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import wine_support
from wine_support import (BUILD_DIR, HAVE_WINE, LAUNCHER, STAND_IN, STANDINS_DIR, TEST_CURL, WINE_TIMEOUT,
                          Profile, WineSandbox, curl_home, hand_over, keep_wine_running,
                          prepare_prefix, run_wine_as_ordinary_user, run_wine_bounded, set_user_temp,
                          stop_wine, wine_command, wine_env, windows_path_of)

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from e2e_support import ReleaseServer, release_json, sha256_hex  # noqa: E402
from error_text import drawn_error_text  # noqa: E402
from launcher_windows import one_window, start, wait_for_exit  # noqa: E402
from wine_lane import WineLane  # noqa: E402
from x_display import (Display, ask_window_to_close, click, find_window, press_keys,  # noqa: E402
                       wait_until, xdotool)

SCREENS = BUILD_DIR / "tools" / "screens" / "zelto-screens.exe"
PAUSING_TOOL = BUILD_DIR / "tests" / "pausing-tool.exe"


def prefix_system32():
    # Read when used: the prefix changes once Wine runs as the ordinary user.
    return wine_support.PREFIX / "drive_c" / "windows" / "system32"

FILES_URL = "https://downloads.zelto.test/files/"
PACKAGE_NAME = "Zelto-Windows-x64.zip"
DIGEST_LIST_NAME = "SHA256SUMS"

OLD_COMPANION = b"zelto-cli 0.2.3\r\n"
NEW_COMPANION = b"zelto-cli 0.2.4\r\n"

HAVE_TOOLS = HAVE_WINE and all(shutil.which(tool) for tool in ("Xvfb", "xdotool"))

run_wine_as_ordinary_user()


def marked(program_bytes, mark):
    """A copy of a Windows program that still runs but differs in its bytes:
    data after the last section is never loaded."""
    return program_bytes + b"\0" * 16 + mark


def old_program():
    return STAND_IN.read_bytes()


def new_program():
    return marked(STAND_IN.read_bytes(), b"zelto 0.2.4")


def new_launcher():
    return marked(LAUNCHER.read_bytes(), b"zelto-launcher 0.2.4")


def snapshot(*folders):
    """Every file and folder under the folders, with the files' bytes."""
    files = {}
    for folder in folders:
        if folder.exists():
            for path in sorted(folder.rglob("*")):
                files[str(path)] = path.read_bytes() if path.is_file() else "folder"
    return files


def changed_paths(before, after):
    return sorted(path for path in before.keys() | after.keys()
                  if before.get(path) != after.get(path))


class UpdateSandbox(WineSandbox):
    """A sandbox whose install folder and TEMP carry the given names."""

    def __init__(self, app_name, temp_name):
        super().__init__(app_name=app_name)
        self.temp_dir = self.root / temp_name
        self.temp_dir.mkdir(parents=True)
        hand_over(self.temp_dir)
        self.stage_dir = self.temp_dir / "zelto_update_stage"
        self.companion = self.app_dir / "zelto-cli.exe"

    def install_old_program(self):
        self.install_program()
        self.companion.write_bytes(OLD_COMPANION)

    def installed(self):
        """What the user has installed: the install folder and the launcher's data."""
        appdata, localappdata = Profile.folders()
        return snapshot(self.app_dir, appdata / "Zelto", localappdata / "Zelto")


@unittest.skipUnless(HAVE_TOOLS, "Wine, Xvfb and xdotool are needed for the update window tests")
@unittest.skipUnless((STANDINS_DIR / "certutil.exe").exists() and TEST_CURL.exists(),
                     "the Windows stand-ins and curl.exe are built with the tests of the Windows build")
class WineWindowSession(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        prepare_prefix()
        cls.service = ReleaseServer()
        cls.addClassCleanup(cls.service.close)
        cls.curl_folder = Path(tempfile.mkdtemp(prefix="zelto wine curl "))
        cls.addClassCleanup(shutil.rmtree, cls.curl_folder, True)
        cls.curl_home = curl_home(cls.curl_folder, cls.service)
        hand_over(cls.curl_folder)
        cls.display = Display()
        cls.addClassCleanup(cls.display.close)
        keep_wine_running(DISPLAY=cls.display.name)
        cls.addClassCleanup(stop_wine)
        Profile.folders()
        cls.addClassCleanup(set_user_temp, None)

    @classmethod
    def env(cls, **changes):
        return wine_env(DISPLAY=cls.display.name, CURL_HOME=cls.curl_home, **changes)

    def setUp(self):
        self.service.listen_again()
        self.service.routes.clear()
        self.service.requests.clear()
        self.service.timeline.clear()
        self.service.sent.clear()
        Profile.clear()
        self.addCleanup(Profile.clear)

    # -- the sandbox and the release ---------------------------------------

    def sandbox(self, app_name="app", temp_name="Temp"):
        box = UpdateSandbox(app_name, temp_name)
        self.addCleanup(box.cleanup)
        set_user_temp(windows_path_of(box.temp_dir))
        return box

    def offer(self, package, package_name=PACKAGE_NAME, digest_list=True, digest=None,
              package_url=None, **serving):
        """Offers v0.2.4 with one package (served as `serving` says: an error
        status, a cut or a stall; or found at `package_url`) and, unless told
        otherwise, a digest list holding the package's own digest (or `digest`)."""
        if package_url is None:
            package_url = self.service.add_file(package_name, package, **serving)
        assets = [(package_name, len(package), package_url)]
        if digest_list:
            sums = f"{digest or sha256_hex(package)}  {package_name}\n".encode()
            assets.append((DIGEST_LIST_NAME, len(sums),
                           self.service.add_file(DIGEST_LIST_NAME, sums)))
        self.service.set_latest(release_json("v0.2.4", body="- Nhanh hơn", assets=assets))

    def pause_at_taskkill(self, box):
        """Holds this case's update where it runs taskkill, between its copies
        and its renames: the pausing stand-in (tests/helpers/pausing_tool.cpp)
        goes where the launcher runs taskkill from, the prefix's system folder
        (Wine's own is put back afterwards). Returns the folder it reports to
        (it creates "reached" there and waits for "go") and the launcher's
        environment changes that have Wine run it instead of its own."""
        system_taskkill = prefix_system32() / "taskkill.exe"
        self.addCleanup(system_taskkill.write_bytes, system_taskkill.read_bytes())
        system_taskkill.write_bytes(PAUSING_TOOL.read_bytes())
        pause = box.root / "pause"
        pause.mkdir()
        hand_over(box.root)
        return pause, {"ZELTO_PAUSE_DIR": windows_path_of(pause),
                       "WINEDLLOVERRIDES": wine_env()["WINEDLLOVERRIDES"] + ";taskkill.exe=n"}

    def asked(self):
        """The addresses the launcher asked for, in order."""
        return self.service.asked()

    # -- the launcher --------------------------------------------------------

    @classmethod
    def lane(cls):
        """How this session starts programs and finds their windows."""
        return WineLane(cls.env)

    def open_window(self, box, title, **env_changes):
        """Starts the launcher from outside its folder and returns its window,
        checked for its title and for the size the clicks rely on."""
        self.box = box
        self.launcher = start(self, self.lane(), box.launcher, log=box.root / "launcher.log",
                              cwd=box.root, **env_changes)
        return one_window(self, self.lane(), title, self.launcher, box.output)

    def xdotool(self, *args, timeout=30):
        return xdotool(self.env(), *args, timeout=timeout)

    def click(self, window, point, until=None):
        """Clicks; with `until`, clicks again while the click has not shown
        its effect, so that a click lost on the way through Xvfb and Wine
        fails no test. A second click on a button that did take the first is
        harmless: the buttons are disabled while an update runs."""
        for _ in range(3):
            click(self.env(), window, point, hold=0.4)
            if until is None or wait_until(until, 10):
                return
        self.fail(f"the click at {point} showed no effect; output:\n{self.box.output()}")

    def click_update(self, window, point):
        """Clicks an update button and waits until the package is asked for."""
        def asked_for_package():
            return any(url and url.startswith(FILES_URL) for url in self.asked())
        self.click(window, point, until=asked_for_package)

    def press_keys(self, window, *keys):
        press_keys(self.env(), window, *keys)

    def close_window(self, window):
        ask_window_to_close(self.display.name, window)

    def wait_for_exit(self, timeout=WINE_TIMEOUT):
        wait_for_exit(self, self.launcher, timeout, self.box.output)

    def still_open_after(self, seconds):
        return not wait_until(lambda: self.launcher.poll() is not None, seconds)

    def drawn_error_text(self, message):
        """`message` as the window draws it when a run has failed (error_text.py)."""
        def command(output, text):
            hand_over(output.parent)  # Wine runs as the ordinary user
            return wine_command("wine", SCREENS, "failed", windows_path_of(output), text)
        return drawn_error_text(command, message, self.env(), WINE_TIMEOUT)

    def keep_shot(self, name, shot):
        folder = BUILD_DIR / "e2e-screenshots"
        folder.mkdir(parents=True, exist_ok=True)
        shot.save_png(folder / f"wine-failed-{name.replace(' ', '-')}.png")

    def run_launcher(self, box):
        """Runs the launcher without a window to its end (the next start)."""
        return run_wine_bounded(wine_command("wine", box.launcher), self.env(), cwd=box.root)

    def start_program(self, box):
        """Starts the installed program as the user would, and leaves it running."""
        (box.app_dir / "keep-running.txt").write_bytes(b"")
        program = subprocess.Popen(wine_command("wine", box.program), cwd=box.app_dir, env=self.env(),
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)

        def stop():
            if program.poll() is None:
                program.kill()
            program.wait(timeout=60)
        self.addCleanup(stop)
        self.assertTrue(wait_until(lambda: len(box.starts()) == 1, WINE_TIMEOUT), box.starts())
        # Only this instance keeps running; the new program will not.
        (box.app_dir / "keep-running.txt").unlink()
        box.starts_log().unlink()
        return program
