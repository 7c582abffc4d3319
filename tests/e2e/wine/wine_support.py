r"""Shared pieces of the end-to-end tests of the Windows build under Wine.

The launcher runs in a Wine prefix of its own inside the build folder, made
once by the first run and reused afterwards, so ~/.wine is never touched.
Wine keeps APPDATA and LOCALAPPDATA of its own user profile whatever the Unix
environment says, so the configuration file lands in that profile; each test
empties the profile's "Zelto" folders before and after it runs.

Tools. Wine ships a taskkill of its own, which the tests use, but no curl.exe
and only placeholders for certutil and powershell. curl.exe is the real one,
built from Debian's curl sources the way Windows' own is (Schannel TLS; see
scripts/build-test-curl.sh) into the build folder's "test-curl"; the Windows
builds of the certutil and powershell stand-ins (tools/standins/win32, in the
build folder's "standins") stand in for the others. Each is put where Windows
keeps the real tool, the only place the launcher runs a tool from:
curl.exe and certutil.exe in C:\windows\system32, and powershell.exe in
C:\windows\system32\WindowsPowerShell\v1.0. They are
copied into the prefix each time a test process first uses it, and
WINEDLLOVERRIDES makes Wine run the stand-ins instead of its own placeholders
("n,b": Wine's own where a stand-in is not built).

curl reads its configuration file "_curlrc" from the folder named by
CURL_HOME. By default that file maps the release service's and the file
host's names to a closed loopback port, so the release query fails as it does
without a network (and never leaves the machine); `curl_home` writes one that
reaches a local HTTPS ReleaseServer and trusts a certificate authority, which
Wine's Schannel needs to be told: without a "cacert" line it accepts any
certificate. Paths in the file take forward slashes, as a backslash inside
its quotes starts an escape.

Users. After `run_wine_as_ordinary_user()` (the update tests call it), every
Wine command runs as the ordinary user of e2e_support: when the tests run as
root, the test account, with a prefix of its own beside the root's, as Wine
refuses a prefix that another user owns; sandboxes are handed to that account.

Wine imports the Unix environment but takes TEMP and TMP from the registry
(HKCU\Environment), as Windows does; `set_user_temp` changes them there for
the processes started afterwards.

WineSandbox is a throw-away folder (its path holds a blank) with the launcher
and the stand-in program copied into its "app" folder. The stand-in answers
"--version" with the content of "version-answer.txt" beside it ("0.2.3" when
that file is missing) and appends its working folder to "starts.txt" beside it.
"""

import fcntl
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
SIZE_MOVE_PROBE = BUILD_DIR / "tests" / "size-move-probe.exe"
PREFIX = BUILD_DIR / "e2e-wineprefix"

# The shared end-to-end helpers (the Xvfb display, the close request) sit one folder up.
sys.path.insert(0, str(HERE.parent))
from e2e_support import (API_HOST, FILES_HOST, TEST_USER, as_ordinary_user,  # noqa: E402
                         give_to_ordinary_user, ordinary_user, with_changes)

HAVE_WINE = all(shutil.which(tool) for tool in ("wine", "wineserver", "winepath", "wineboot"))

# Wine's own start-up and shutdown are slow on a busy machine; these only
# bound a hang, they are not what the tests measure.
WINE_TIMEOUT = 180


def config_bytes(version):
    return ('{\n  "installed_version": "%s"\n}' % version).encode()


STANDINS_DIR = BUILD_DIR / "standins"
TEST_CURL = BUILD_DIR / "test-curl" / "curl.exe"
# Each tool and where Windows keeps it, relative to C:\windows\system32.
TOOL_PLACES = {TEST_CURL: ".", STANDINS_DIR / "certutil.exe": ".",
               STANDINS_DIR / "powershell.exe": "WindowsPowerShell/v1.0"}
OFFLINE_CURL_HOME = BUILD_DIR / "e2e-curl-offline"


def curl_home(folder, server=None, ca=None):
    """Writes curl's configuration into `folder` and returns the folder's
    Windows path, for CURL_HOME: reach `server` (none: a closed port) and
    trust `ca` (the server's test CA by default)."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    if server is None:
        config = (f'connect-to = "{API_HOST}:443:127.0.0.1:9"\n'
                  f'connect-to = "{FILES_HOST}:443:127.0.0.1:9"\n')
    else:
        # Z: is the Unix root; forward slashes, as the file's quotes want them.
        config = server.curl_config(ca=f"Z:{ca or server.ca}")
    (folder / "_curlrc").write_text(config)
    return windows_path_of(folder)


_as_ordinary_user = False


def run_wine_as_ordinary_user():
    """From now on Wine runs as the ordinary user, in that user's own prefix."""
    global PREFIX, _as_ordinary_user
    user = ordinary_user()
    if user is None:
        return  # the tests already run as an ordinary user
    _as_ordinary_user = True
    PREFIX = BUILD_DIR / f"e2e-wineprefix-{TEST_USER}"
    PREFIX.mkdir(parents=True, exist_ok=True)
    os.chown(PREFIX, *user)


def wine_command(*command):
    """A Wine command (wine, wineserver, ...) as the user Wine runs as."""
    return as_ordinary_user(command) if _as_ordinary_user else [str(part) for part in command]


def hand_over(path):
    """Gives `path` to the user Wine runs as."""
    if _as_ordinary_user:
        give_to_ordinary_user(path)


def wine_env(**changes):
    """The environment of every Wine command: the test prefix, no display and
    no network for curl. A UTF-8 locale makes Wine read the Unix file names as
    UTF-8 on every machine, so a folder named in Vietnamese keeps its letters."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(WINEPREFIX=str(PREFIX), WINEDEBUG="-all", LC_ALL="C.UTF-8",
               WINEDLLOVERRIDES="mscoree,mshtml=;certutil.exe,powershell.exe=n,b",
               CURL_HOME=curl_home(OFFLINE_CURL_HOME))
    if _as_ordinary_user:
        env["HOME"] = os.path.expanduser(f"~{TEST_USER}")
    return with_changes(env, changes)


def wine_tool(*args, timeout=WINE_TIMEOUT):
    run = subprocess.run(wine_command(*args), env=wine_env(), capture_output=True, timeout=timeout,
                         stdin=subprocess.DEVNULL, cwd=tempfile.gettempdir())
    if run.returncode != 0:
        raise RuntimeError(f"{args} failed with {run.returncode}: {run.stderr!r}")
    return run.stdout.decode(errors="replace")


def wait_for_wine_to_end():
    """Returns when every process of the prefix has ended (the server goes with the last)."""
    wine_tool("wineserver", "-w")


def keep_wine_running(**env_changes):
    """Starts the prefix's server to stay up until stop_wine, so that a series
    of runs pays Wine's start-up once. Wine's own background programs start
    here too, from a first program that holds no pipe of ours: started later
    by a captured run, they would keep its pipes open for good. With a
    DISPLAY among `env_changes`, Wine's desktop starts on that display and
    serves every window until stop_wine."""
    stop_wine()  # a running server keeps its own persistence
    for command in (["wineserver", "-p"], ["wine", "cmd", "/c", "exit"]):
        subprocess.run(wine_command(*command), env=wine_env(**env_changes), stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=WINE_TIMEOUT, check=True, cwd=tempfile.gettempdir())


def stop_wine():
    subprocess.run(wine_command("wineserver", "-k"), env=wine_env(), capture_output=True,
                   timeout=60)
    wait_for_wine_to_end()


def unix_path(windows_path):
    return Path(wine_tool("winepath", "-u", windows_path).strip())


def windows_path(path):
    return wine_tool("winepath", "-w", str(path)).strip()


def windows_path_of(path):
    """The Windows form of a Unix path through Wine's Z: drive (the root),
    without asking Wine."""
    return "Z:" + str(path).replace("/", "\\")


def set_user_temp(windows_folder):
    """Makes `windows_folder` the user's TEMP and TMP for the Wine processes
    started from now on; None restores the profile's own Temp folder."""
    if windows_folder is None:
        windows_folder = Profile.default_temp()
    value = windows_folder.replace("\\", "\\\\").replace('"', '\\"')
    import_registry("[HKEY_CURRENT_USER\\Environment]\r\n"
                    f'"TEMP"="{value}"\r\n"TMP"="{value}"\r\n')


def import_registry(entries):
    """Imports registry entries (a .reg file's text after its first line)
    into the prefix, as the user Wine runs as."""
    script = "Windows Registry Editor Version 5.00\r\n\r\n" + entries
    with tempfile.TemporaryDirectory() as folder:
        # regedit reads a file in UTF-16 whole, Vietnamese letters included.
        path = Path(folder) / "entries.reg"
        path.write_bytes(b"\xff\xfe" + script.encode("utf-16-le"))
        hand_over(folder)
        wine_tool("wine", "regedit", "/S", windows_path_of(path))


class Profile:
    """The prefix's per-user folders, learned from Wine itself once per process."""

    _folders = None

    @classmethod
    def folders(cls):
        if cls._folders is None:
            prepare_prefix()
            lines = wine_tool("wine", "cmd", "/c", "echo", "%APPDATA%", "&",
                              "echo", "%LOCALAPPDATA%", "&", "echo", "%USERPROFILE%").splitlines()
            appdata, localappdata, profile = (line.strip() for line in lines[:3])
            cls._folders = (unix_path(appdata), unix_path(localappdata))
            cls._profile = profile
        return cls._folders

    @classmethod
    def default_temp(cls):
        """The Temp folder Wine gives a new profile, in Windows form."""
        cls.folders()
        return cls._profile + "\\Temp"

    @classmethod
    def config_file(cls):
        return cls.folders()[0] / "Zelto" / "launcher_config.json"

    @classmethod
    def clear(cls):
        for folder in cls.folders():
            shutil.rmtree(folder / "Zelto", ignore_errors=True)


_prefix_ready = False


def prepare_prefix():
    """Creates the test prefix on first use and puts the built stand-ins in
    place; a lock keeps parallel test runs apart."""
    global _prefix_ready
    if _prefix_ready:
        return
    PREFIX.parent.mkdir(parents=True, exist_ok=True)
    with open(PREFIX.parent / "e2e-wineprefix.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not (PREFIX / "system.reg").exists():
            wine_tool("wineboot", "-i", timeout=600)
            wait_for_wine_to_end()
        system32 = PREFIX / "drive_c" / "windows" / "system32"
        for built, place in TOOL_PLACES.items():
            if built.exists():
                (system32 / place).mkdir(parents=True, exist_ok=True)
                shutil.copyfile(built, system32 / place / built.name)
        hand_over(PREFIX)
    _prefix_ready = True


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
    def __init__(self, app_name="app"):
        self.root = Path(tempfile.mkdtemp(prefix="zelto wine e2e "))
        self.app_dir = self.root / app_name
        self.app_dir.mkdir(parents=True)
        self.launcher = self.app_dir / "zelto-launcher.exe"
        shutil.copy2(LAUNCHER, self.launcher)
        self.program = self.app_dir / "zelto.exe"
        self.leftover = self.app_dir / "zelto-launcher.old.exe"
        hand_over(self.root)

    def install_program(self, version_answer=None):
        shutil.copy2(STAND_IN, self.program)
        if version_answer is not None:
            (self.app_dir / "version-answer.txt").write_text(version_answer)

    def starts_log(self):
        return self.app_dir / "starts.txt"

    def starts(self):
        """Working folders of every start of the stand-in, in order."""
        log = self.starts_log()
        return log.read_text(encoding="utf-8").splitlines() if log.exists() else []

    def start_launcher(self, *args, **env_changes):
        """Starts the launcher under Wine from outside its folder; output goes to launcher.log."""
        with open(self.root / "launcher.log", "wb") as log:
            return subprocess.Popen(wine_command("wine", self.launcher, *args), cwd=self.root,
                                    env=wine_env(**env_changes), stdin=subprocess.DEVNULL,
                                    stdout=log, stderr=subprocess.STDOUT)

    def run_launcher(self, *args, **env_changes):
        """Runs the launcher to its end, then waits until what it started has ended too."""
        run = subprocess.run(wine_command("wine", self.launcher, *args), cwd=self.root,
                             env=wine_env(**env_changes),
                             capture_output=True, timeout=WINE_TIMEOUT, stdin=subprocess.DEVNULL)
        wait_for_wine_to_end()
        return run

    def output(self):
        return (self.root / "launcher.log").read_bytes().decode(errors="replace")

    def cleanup(self):
        shutil.rmtree(self.root, ignore_errors=True)
