"""Shared pieces of the end-to-end tests of the Windows build under Wine.

The launcher runs in a Wine prefix of its own inside the build folder, made
once by the first run and reused afterwards, so ~/.wine is never touched.
Wine keeps APPDATA and LOCALAPPDATA of its own user profile whatever the Unix
environment says, so the configuration file lands in that profile; each test
empties the profile's "Zelto" folders before and after it runs.

Wine has no curl.exe: every release query fails as it does without a network,
unless a test puts the curl.exe stand-in (fake-curl) with its answer beside
the launcher.

WineSandbox is a throw-away folder (its path holds a blank) with the launcher
and the stand-in program copied into its "app" folder. The stand-in answers
"--version" with the content of "version-answer.txt" beside it ("0.2.3" when
that file is missing) and appends its working folder to "starts.txt" beside it.
"""

import fcntl
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
SOURCE_DIR = HERE.parents[2]
BUILD_DIR = Path(os.environ.get("ZELTO_WINDOWS_BUILD_DIR", SOURCE_DIR / "build" / "windows"))
LAUNCHER = BUILD_DIR / "zelto-launcher.exe"
STAND_IN = BUILD_DIR / "tests" / "fake-zelto.exe"
CURL_STAND_IN = BUILD_DIR / "tests" / "fake-curl.exe"
PREFIX = BUILD_DIR / "e2e-wineprefix"

# The shared end-to-end helpers (the Xvfb display, the close request) sit one folder up.
sys.path.insert(0, str(HERE.parent))
from e2e_support import with_changes  # noqa: E402

HAVE_WINE = all(shutil.which(tool) for tool in ("wine", "wineserver", "winepath", "wineboot"))

# Wine's own start-up and shutdown are slow on a busy machine; these only
# bound a hang, they are not what the tests measure.
WINE_TIMEOUT = 180


def config_bytes(version):
    return ('{\n  "installed_version": "%s"\n}' % version).encode()


def wine_env(**changes):
    """The environment of every Wine command: the test prefix and no display."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(WINEPREFIX=str(PREFIX), WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    return with_changes(env, changes)


def wine_tool(*args, timeout=WINE_TIMEOUT):
    run = subprocess.run(list(args), env=wine_env(), capture_output=True, timeout=timeout,
                         stdin=subprocess.DEVNULL, cwd=tempfile.gettempdir())
    if run.returncode != 0:
        raise RuntimeError(f"{args} failed with {run.returncode}: {run.stderr!r}")
    return run.stdout.decode(errors="replace")


def wait_for_wine_to_end():
    """Returns when every process of the prefix has ended (the server goes with the last)."""
    wine_tool("wineserver", "-w")


def stop_wine():
    subprocess.run(["wineserver", "-k"], env=wine_env(), capture_output=True, timeout=60)
    wait_for_wine_to_end()


def unix_path(windows_path):
    return Path(wine_tool("winepath", "-u", windows_path).strip())


def windows_path(path):
    return wine_tool("winepath", "-w", str(path)).strip()


class Profile:
    """The prefix's per-user folders, learned from Wine itself once per process."""

    _folders = None

    @classmethod
    def folders(cls):
        if cls._folders is None:
            _make_prefix()
            lines = wine_tool("wine", "cmd", "/c", "echo", "%APPDATA%", "&",
                              "echo", "%LOCALAPPDATA%").splitlines()
            appdata, localappdata = (line.strip() for line in lines[:2])
            cls._folders = (unix_path(appdata), unix_path(localappdata))
        return cls._folders

    @classmethod
    def config_file(cls):
        return cls.folders()[0] / "Zelto" / "launcher_config.json"

    @classmethod
    def clear(cls):
        for folder in cls.folders():
            shutil.rmtree(folder / "Zelto", ignore_errors=True)


def _make_prefix():
    """Creates the test prefix on first use; a lock keeps parallel test runs apart."""
    PREFIX.parent.mkdir(parents=True, exist_ok=True)
    with open(PREFIX.parent / "e2e-wineprefix.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if (PREFIX / "system.reg").exists():
            return
        wine_tool("wineboot", "-i", timeout=600)
        wait_for_wine_to_end()


@unittest.skipUnless(HAVE_WINE, "Wine is needed for the tests of the Windows build")
class WineTestCase(unittest.TestCase):
    """Each test gets a sandbox, an empty launcher profile and no Wine process left behind."""

    def setUp(self):
        Profile.clear()
        self.addCleanup(Profile.clear)
        self.addCleanup(stop_wine)
        self.box = self.sandbox()

    def sandbox(self):
        box = WineSandbox()
        self.addCleanup(box.cleanup)
        return box


class WineSandbox:
    def __init__(self):
        self.root = Path(tempfile.mkdtemp(prefix="zelto wine e2e "))
        self.app_dir = self.root / "app"
        self.app_dir.mkdir()
        self.launcher = self.app_dir / "zelto-launcher.exe"
        shutil.copy2(LAUNCHER, self.launcher)
        self.program = self.app_dir / "zelto.exe"
        self.leftover = self.app_dir / "zelto-launcher.old.exe"

    def install_program(self, version_answer=None):
        shutil.copy2(STAND_IN, self.program)
        if version_answer is not None:
            (self.app_dir / "version-answer.txt").write_text(version_answer)

    def offer_release(self, release):
        """A curl.exe beside the launcher that answers every query with `release` and status 200."""
        shutil.copy2(CURL_STAND_IN, self.app_dir / "curl.exe")
        (self.app_dir / "curl-answer.txt").write_text(json.dumps(release) + "\n200",
                                                      encoding="utf-8")

    def starts(self):
        """Working folders of every start of the stand-in, in order."""
        log = self.app_dir / "starts.txt"
        return log.read_text(encoding="utf-8").splitlines() if log.exists() else []

    def start_launcher(self, *args, **env_changes):
        """Starts the launcher under Wine from outside its folder; output goes to launcher.log."""
        with open(self.root / "launcher.log", "wb") as log:
            return subprocess.Popen(["wine", str(self.launcher), *args], cwd=self.root,
                                    env=wine_env(**env_changes), stdin=subprocess.DEVNULL,
                                    stdout=log, stderr=subprocess.STDOUT)

    def run_launcher(self, *args):
        """Runs the launcher to its end, then waits until what it started has ended too."""
        run = subprocess.run(["wine", str(self.launcher), *args], cwd=self.root, env=wine_env(),
                             capture_output=True, timeout=WINE_TIMEOUT, stdin=subprocess.DEVNULL)
        wait_for_wine_to_end()
        return run

    def output(self):
        return (self.root / "launcher.log").read_bytes().decode(errors="replace")

    def cleanup(self):
        shutil.rmtree(self.root, ignore_errors=True)
