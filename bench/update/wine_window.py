#!/usr/bin/env python3
"""Update benchmark of the Windows build through its window under Wine: the
processor time the launcher's process, and Wine's server on its behalf, spend
per second of an update started from the window.

    python3 bench/update/wine_window.py [RUNS] [--before LAUNCHER.exe] [--sizes 1,64]

The Windows build (preset windows, with its tests: curl.exe and the certutil
and powershell stand-ins) runs in a Wine prefix of its own in the build folder
("bench-update-wineprefix"), with Wine's server kept running and its desktop
on an Xvfb display, as on a desktop where Wine is already up. Each run starts
the launcher on an installed 0.2.3 (the test stand-in program), clicks the
update button and follows the launcher's process until it ends. With
--before, an earlier build of zelto-launcher.exe takes turns with the current
one, run by run.

Per run: the time from the package's first request to the new program's
start (the stand-in's record of its start, looked for every 5 ms), and the
processor time (user and system, from /proc, in ticks of 10 ms) of the
launcher's process and of the Wine server per second of the update window,
from the click to the new program's start and to the launcher's end (Wine's
process teardown included). The by-hand steps are not run here: Wine lacks the
tools to run them the same way; bench/update/window.py compares with them
on Linux. Not a test: nothing here runs in CI.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parents[1]
sys.path.insert(0, str(ROOT / "tests" / "e2e" / "wine"))
import wine_support  # noqa: E402  (also puts the end-to-end helpers on the path)
from e2e_support import ReleaseServer, make_zip, release_json, sha256_hex  # noqa: E402
from wine_support import (LAUNCHER, STAND_IN, WINE_TIMEOUT, Profile, WineSandbox,  # noqa: E402
                          curl_home, keep_wine_running, prepare_prefix, stop_wine, wine_command,
                          wine_env)
from x_display import UPDATE_BUTTON, Display, click, find_window, wait_until  # noqa: E402

wine_support.PREFIX = wine_support.BUILD_DIR / "bench-update-wineprefix"
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
PACKAGE = "Zelto-Windows-x64.zip"
SUMS = "SHA256SUMS"


def process_state(pid):
    """The state letter and the user and system seconds of a process, or None once it is gone."""
    try:
        text = Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return None
    fields = text[text.rindex(")") + 2:].split()
    return fields[0], (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def processor_seconds(pid):
    state = process_state(pid)
    return state[1] if state else None


def processes(match):
    """Pids of the processes whose command line and environment pass `match`."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            argv = Path(f"/proc/{entry}/cmdline").read_bytes().split(b"\0")
            environ = Path(f"/proc/{entry}/environ").read_bytes().split(b"\0")
        except OSError:
            continue
        if match(argv, environ):
            found.append(int(entry))
    return found


def wine_server():
    prefix = f"WINEPREFIX={wine_support.PREFIX}".encode()
    pids = processes(lambda argv, env: os.path.basename(argv[0]).startswith(b"wineserver")
                     and prefix in env)
    return pids[0] if pids else None


def launcher_process(box):
    """The process running the launcher's code (Wine's loader turns into it)."""
    name = str(box.launcher).encode()
    pids = processes(lambda argv, env: argv[0] == name)
    return pids[0] if pids else None


def package_of(size):
    program = STAND_IN.read_bytes() + b"\0" * 16 + os.urandom(size)  # never loaded
    return make_zip({"zelto.exe": program, "zelto-cli.exe": b"zelto-cli 0.2.4\r\n",
                     "zelto-launcher.exe": LAUNCHER.read_bytes()})


def one_run(server, env, package, launcher):
    Profile.clear()
    box = WineSandbox(app_name="app")
    try:
        shutil.copy2(launcher, box.launcher)
        box.install_program()
        package_url = server.add_file(PACKAGE, package)
        sums = f"{sha256_hex(package)}  {PACKAGE}\n".encode()
        server.set_latest(release_json("v0.2.4", body="- Nhanh hơn", assets=[
            (PACKAGE, len(package), package_url), (SUMS, len(sums), server.add_file(SUMS, sums))]))
        process = subprocess.Popen(wine_command("wine", box.launcher), cwd=box.root, env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        try:
            window = find_window(env, "^Zelto Update$", WINE_TIMEOUT)
            if window is None:
                raise RuntimeError("no window appeared")
            pid = launcher_process(box)
            server_pid = wine_server()
            if pid is None or server_pid is None:
                raise RuntimeError(f"the launcher's process ({pid}) or Wine's server "
                                   f"({server_pid}) was not found")
            server.timeline.clear()
            for _ in range(3):  # a click lost on its way through Xvfb and Wine is repeated
                click(env, window, UPDATE_BUTTON, hold=0.4)
                if wait_until(lambda: any(p.endswith(PACKAGE) for _, k, p in server.timeline), 10):
                    break
            else:
                raise RuntimeError("the click did not start the update")
            clicked = time.time()
            launcher_at_click = processor_seconds(pid)
            server_at_click = processor_seconds(server_pid)
            started = None
            launcher_cpu = server_cpu = ended = None
            while time.time() < clicked + WINE_TIMEOUT:
                now, state, server_now = time.time(), process_state(pid), processor_seconds(server_pid)
                if state is None:
                    break
                if started is None and box.starts():
                    started, at_start = now, (state[1], server_now)
                launcher_cpu, server_cpu, ended = state[1], server_now, now
                if state[0] == "Z":  # ended; the last reading is the zombie's
                    break
                time.sleep(0.005)
            if started is None:
                if not wait_until(box.starts, 30):
                    raise RuntimeError("the new program did not start")
                started, at_start = time.time(), (launcher_cpu, server_cpu)
            process.wait(timeout=WINE_TIMEOUT)
            first = min(at for at, kind, path in server.timeline
                        if kind == "arrived" and path.endswith(PACKAGE))
            to_start, to_end = started - clicked, ended - clicked
            return {"seconds": started - first, "to start": to_start, "to end": to_end,
                    "launcher to start": (at_start[0] - launcher_at_click) / to_start,
                    "server to start": (at_start[1] - server_at_click) / to_start,
                    "launcher to end": (launcher_cpu - launcher_at_click) / to_end,
                    "server to end": (server_cpu - server_at_click) / to_end}
        finally:
            if process.poll() is None:
                process.kill()
                process.wait(timeout=60)
    finally:
        box.cleanup()


def summary(values, unit, scale):
    return (f"{statistics.median(values) * scale:.0f} {unit} "
            f"(range {min(values) * scale:.0f}-{max(values) * scale:.0f})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("runs", nargs="?", type=int, default=5)
    parser.add_argument("--before", type=Path, help="an earlier zelto-launcher.exe, run in turns")
    parser.add_argument("--sizes", default="1,64", help="package sizes in MB")
    parser.add_argument("--verbose", action="store_true", help="print each run's figures")
    args = parser.parse_args()
    sides = {"window": LAUNCHER}
    if args.before:
        sides = {"before": args.before.resolve(), **sides}

    prepare_prefix()
    server = ReleaseServer()
    display = Display()
    curl_folder = Path(tempfile.mkdtemp(prefix="zelto bench curl "))
    env = wine_env(DISPLAY=display.name, CURL_HOME=curl_home(curl_folder, server))
    keep_wine_running(DISPLAY=display.name)
    print(f"load average: {' '.join(open('/proc/loadavg').read().split()[:3])} "
          f"on {os.cpu_count()} cores", flush=True)
    try:
        for size in (int(mb) for mb in args.sizes.split(",")):
            package = package_of(size << 20)
            runs = {side: [] for side in sides}
            for _ in range(args.runs):
                for side, launcher in sides.items():
                    runs[side].append(one_run(server, env, package, launcher))
                    if args.verbose:
                        print(f"  {side}: {runs[side][-1]}", flush=True)
            print(f"{size} MB:")
            for side in sides:
                r = runs[side]
                print(f"  {side}: first request to the new program's start "
                      f"{summary([x['seconds'] for x in r], 'ms', 1000)}", flush=True)
                for part, what in (("to start", "click to the new program's start"),
                                   ("to end", "click to the launcher's end")):
                    print(f"    per second of the update window ({what}, "
                          f"{summary([x[part] for x in r], 'ms', 1000)}): launcher "
                          f"{summary([x['launcher ' + part] for x in r], 'ms', 1000)}, Wine server "
                          f"{summary([x['server ' + part] for x in r], 'ms', 1000)}", flush=True)
    finally:
        stop_wine()
        display.close()
        server.close()
        shutil.rmtree(curl_folder, ignore_errors=True)


if __name__ == "__main__":
    main()
