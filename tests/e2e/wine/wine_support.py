r"""Shared pieces of the end-to-end tests of the Windows build under Wine.

The launcher runs in a Wine prefix of its own inside the build folder, made
once by the first run and reused afterwards, so ~/.wine is never touched.
Test processes that run at the same time never share a prefix (nor, so, a
Wine server, a registry or a profile): each takes the first free prefix of
the build folder, "e2e-wineprefix", then "e2e-wineprefix.1", ".2" and so on,
and holds it, by a lock on its file "<prefix>.lock", for as long as it runs.
`ctest -j N` makes at most N of them per user (about 0.7 GB each); one run after
another reuses them, as they reused the single prefix before.

No Wine command a test runs to its end can hold it forever: each is bounded
and says what hung (and what Wine was running then), and none is waited on
through a pipe. Wine starts programs of its own on demand (the desktop, the
services and the programs they start), and a program started while a
command's output is a pipe inherits that pipe and keeps it open for as long
as it lives, so reading to the pipe's end could wait for the whole Wine
session; the commands write to files instead (run_wine_bounded), and the
wait is for the command's own process. The profile's folders are read from
the prefix's registry files, without starting Wine at all.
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
import itertools
import os
import re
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

# The shared end-to-end helpers (the Xvfb display, the close request) sit one folder up.
sys.path.insert(0, str(HERE.parent))
from e2e_support import (API_HOST, FILES_HOST, TEST_USER, WEB_HOST, as_ordinary_user,  # noqa: E402
                         give_to_ordinary_user, ordinary_user, with_changes)

HAVE_WINE = all(shutil.which(tool) for tool in ("wine", "wineserver", "winepath", "wineboot"))

# Prefixes in use at the same time; far more than any machine runs at once.
MOST_PREFIXES = 256
_prefix_lock = None


def _take_free_prefix():
    """The first numbered prefix no other running test process holds, held
    by this one from now until it ends (the system drops the lock then, even
    when the process is killed). Programs this process starts do not inherit
    the lock: Python opens files not inheritable."""
    global _prefix_lock
    BUILD_DIR.mkdir(parents=True, exist_ok=True)
    for number in itertools.count():
        if number == MOST_PREFIXES:
            raise RuntimeError(f"all {MOST_PREFIXES} Wine prefixes of {BUILD_DIR} are in use")
        prefix = BUILD_DIR / ("e2e-wineprefix" + (f".{number}" if number else ""))
        lock = open(prefix.with_name(prefix.name + ".lock"), "a")
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            lock.close()
            continue
        _prefix_lock = lock
        return prefix


# This process's prefix (as root; the ordinary user's sits beside it).
OWN_PREFIX = _take_free_prefix()
PREFIX = OWN_PREFIX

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
                  f'connect-to = "{FILES_HOST}:443:127.0.0.1:9"\n'
                  f'connect-to = "{WEB_HOST}:443:127.0.0.1:9"\n')
    else:
        # Z: is the Unix root; forward slashes, as the file's quotes want them.
        config = server.curl_config(ca=f"Z:{ca or server.ca}")
    _write_whole(folder / "_curlrc", config)
    return windows_path_of(folder)


def _write_whole(path, text):
    """Writes `text` to `path` unless it is there already, renaming a whole
    new file into place: the offline configuration is shared by every test
    process, and a curl reading it must never find it half-written."""
    if path.exists() and path.read_text() == text:
        return
    handle, temporary = tempfile.mkstemp(prefix=f".{path.name}.", dir=path.parent)
    with os.fdopen(handle, "w") as stream:
        stream.write(text)
    os.chmod(temporary, 0o644)  # read by the ordinary user's curl
    os.replace(temporary, path)


_as_ordinary_user = False


def run_wine_as_ordinary_user():
    """From now on Wine runs as the ordinary user, in that user's own prefix."""
    global PREFIX, _as_ordinary_user
    user = ordinary_user()
    if user is None:
        return  # the tests already run as an ordinary user
    _as_ordinary_user = True
    PREFIX = OWN_PREFIX.with_name(f"{OWN_PREFIX.name}-{TEST_USER}")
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


class WineHang(RuntimeError):
    """A Wine command that did not end within its bound."""


def run_wine_bounded(command, env, timeout=WINE_TIMEOUT, cwd=None):
    """Runs `command` (a Wine command line) to its end, within `timeout`
    seconds, with its output going to files rather than pipes (see the top
    of this file); a CompletedProcess with stdout and stderr as bytes.
    Raises WineHang, naming the command and the prefix, when it runs longer."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=out,
                                   stderr=err, cwd=cwd or tempfile.gettempdir())
        try:
            code = process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            running = wine_processes()
            process.kill()
            process.wait(timeout=60)
            code = None
        out.seek(0)
        err.seek(0)
        run = subprocess.CompletedProcess(command, code, out.read(), err.read())
    if code is None:
        shown = " ".join(str(part) for part in command)
        raise WineHang(f"Wine hung: `{shown}` had not ended after {timeout} s "
                       f"(prefix {env.get('WINEPREFIX')}); output so far: {run.stdout[-2000:]!r}, "
                       f"errors: {run.stderr[-2000:]!r}; Wine's processes then: {running}")
    return run


def wine_processes():
    """What Wine was running, for the report of a hang: each process's age in
    seconds and its command line."""
    listing = subprocess.run(["ps", "-eo", "etimes=,args="], capture_output=True, text=True,
                             timeout=30, stdin=subprocess.DEVNULL).stdout
    return [line.strip() for line in listing.splitlines() if ".exe" in line or "wine" in line]


# On a loaded machine a Wine program of the set-up has been seen to end with
# 1 and no word, rarely (`wine cmd /c exit` and `regedit /S`, a few times in
# many full runs of the Wine lane). Every set-up step can be run again, so a
# failed one is, once; Wine's error channel is on, so that a failure says why.
SET_UP_DEBUG = "err+all,fixme-all"


def wine_tool(*args, timeout=WINE_TIMEOUT, **env_changes):
    """Runs a set-up step as the user Wine runs as; its output."""
    command = wine_command(*args)
    env = wine_env(WINEDEBUG=SET_UP_DEBUG, **env_changes)
    failures = []
    for _ in range(2):
        run = run_wine_bounded(command, env, timeout=timeout)
        if run.returncode == 0:
            if failures:
                print(f"Wine set-up step went through the second time; first: {failures[0]}",
                      file=sys.stderr)
            return run.stdout.decode(errors="replace")
        failures.append(f"{args} ended with {run.returncode}: {run.stderr[-2000:]!r}")
    raise RuntimeError("Wine set-up step failed twice: " + "; then ".join(failures))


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
    wine_tool("wineserver", "-p", **env_changes)
    wine_tool("wine", "cmd", "/c", "exit", **env_changes)


def stop_wine():
    run_wine_bounded(wine_command("wineserver", "-k"), wine_env(), timeout=60)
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


def registry_value(hive, key, name):
    """A string value of one of the prefix's registry files ("user.reg",
    "system.reg"), as the Wine server last saved it; None when it is not
    there. `key` is the key's path below the hive, with single backslashes."""
    section = "[" + key.replace("\\", "\\\\") + "]"
    inside = False
    for line in (PREFIX / hive).read_text(encoding="utf-8", errors="replace").splitlines():
        if line.startswith("["):
            inside = line.split("] ")[0] + "]" == section or line == section
            continue
        if inside and line.startswith(f'"{name}"="'):
            return _registry_string(line[len(name) + 4:-1])
    return None


def _registry_string(text):
    """A value as the Wine server writes it between quotes: backslash
    escapes, and \\x{hex} for letters beyond ASCII."""
    return re.sub(r"\\(x[0-9a-fA-F]{1,4}|.)",
                  lambda m: chr(int(m[1][1:], 16)) if m[1][0] == "x" and len(m[1]) > 1 else m[1], text)


def prefix_path(windows_path):
    """The Unix path of a path on the prefix's C: drive, worked out from the
    drive's link rather than asked of Wine."""
    drive, _, rest = windows_path.partition(":\\")
    if drive.lower() != "c":
        raise ValueError(f"{windows_path} is not on the prefix's C: drive")
    return PREFIX / "dosdevices" / "c:" / Path(*rest.split("\\"))


class Profile:
    """The prefix's per-user folders, read once per prefix from the registry
    files that made the prefix (no Wine command runs for them)."""

    _folders = None
    _prefix = None

    @classmethod
    def folders(cls):
        if cls._folders is None or cls._prefix != PREFIX:
            prepare_prefix()
            shell_folders = r"Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders"
            found = [registry_value("user.reg", shell_folders, name)
                     for name in ("AppData", "Local AppData")]
            profiles = r"Software\Microsoft\Windows NT\CurrentVersion\ProfileList\S-1-5-21-0-0-0-1000"
            profile = registry_value("system.reg", profiles, "ProfileImagePath")
            if None in found or profile is None:
                raise RuntimeError(f"the prefix {PREFIX} names no profile folders in its registry "
                                   f"(AppData, Local AppData, profile: {found + [profile]})")
            cls._folders = tuple(prefix_path(folder) for folder in found)
            cls._profile = profile
            cls._prefix = PREFIX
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


_prefix_ready = None


def prepare_prefix():
    """Creates this process's prefix on first use and puts the built
    stand-ins in place. No other process uses the prefix meanwhile (see the
    top of this file). A Wine server left by a killed run is stopped first."""
    global _prefix_ready
    if _prefix_ready == PREFIX:
        return
    PREFIX.parent.mkdir(parents=True, exist_ok=True)
    if not (PREFIX / "system.reg").exists():
        stop_wine()
        shutil.rmtree(PREFIX, ignore_errors=True)  # what a killed wineboot left
        PREFIX.mkdir()
        hand_over(PREFIX)
        wine_tool("wineboot", "-i", timeout=600)
    stop_wine()
    system32 = PREFIX / "drive_c" / "windows" / "system32"
    for built, place in TOOL_PLACES.items():
        if built.exists():
            (system32 / place).mkdir(parents=True, exist_ok=True)
            shutil.copyfile(built, system32 / place / built.name)
    hand_over(PREFIX)
    _prefix_ready = PREFIX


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
        run = run_wine_bounded(wine_command("wine", self.launcher, *args), wine_env(**env_changes),
                               cwd=self.root)
        wait_for_wine_to_end()
        return run

    def output(self):
        return (self.root / "launcher.log").read_bytes().decode(errors="replace")

    def cleanup(self):
        shutil.rmtree(self.root, ignore_errors=True)
