#!/usr/bin/env python3
"""Time from process start to the first drawn frame of the update window.

Runs the screenshot tool (the real window shell, fonts and screen) in one
state, on its own Xvfb display, and times from just before the process is
started until it reports its first frame. The fonts are those the window
really needs: DejaVu Sans stands in for Segoe UI and Noto Sans CJK for
Microsoft YaHei, as in scripts/screenshots.sh.

    bench/first_frame.py BUILD_DIR [STATE ...]         Linux build
    bench/first_frame.py --wine BUILD_DIR [STATE ...]  Windows build under Wine

Prints the median and the range of RUNS (default 7) starts per state, after
one start that warms the file cache (and, under Wine, a Wine server kept
running, as on a desktop where Wine is already up), and the same for the
peak resident memory and the processor time (user and system, of the whole
run: first frame, five more frames and the end) of each start (the Linux
build only, through `/usr/bin/time -v`, which adds the same few milliseconds
to every state). On a busy machine the processor time shows what a state
costs where the wall time mostly shows the wait for a processor.
The states take turns, start by start, so that a change in the machine's load
during the run weighs on all of them alike.
Not a test: run it by hand, on an otherwise idle machine.
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

RUNS = int(os.environ.get("RUNS", "7"))
DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
NOTO_CJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"


def start_display():
    display = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    number = display.stdout.readline().decode().strip()
    return display, f":{number}"


TIME = "/usr/bin/time"
PEAK_RSS = "Maximum resident set size (kbytes):"


USER_TIME = "User time (seconds):"
SYSTEM_TIME = "System time (seconds):"


def time_one(command, env, work):
    """Milliseconds to the first frame, and the peak RSS in kB and the processor
    milliseconds (both None under Wine)."""
    report = work / "time.txt"
    measure_memory = os.path.exists(TIME) and not command[0] == "wine"
    if measure_memory:
        command = [TIME, "-v", "-o", str(report), *command]
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               stdin=subprocess.DEVNULL)
    elapsed = None
    for line in process.stdout:
        if line.strip() == b"first frame":
            elapsed = time.monotonic() - start
            break
    process.stdout.read()
    process.wait(timeout=120)
    if elapsed is None:
        raise SystemExit(f"no first frame from {command}")
    peak = cpu = None
    if measure_memory:
        cpu = 0.0
        for line in report.read_text().splitlines():
            line = line.strip()
            if line.startswith(PEAK_RSS):
                peak = int(line.split(":")[1])
            if line.startswith(USER_TIME) or line.startswith(SYSTEM_TIME):
                cpu += 1000.0 * float(line.split(":")[1])
    return elapsed * 1000.0, peak, cpu


def summary(values, unit, digits):
    return (f"median {statistics.median(values):8.{digits}f} {unit}"
            f"  (min {min(values):.{digits}f}, max {max(values):.{digits}f})")


def main():
    args = sys.argv[1:]
    wine = bool(args) and args[0] == "--wine"
    if wine:
        args = args[1:]
    if not args:
        raise SystemExit(__doc__)
    build = Path(args[0]).resolve()
    states = args[1:] or ["update-offered", "scripts"]

    work = Path(tempfile.mkdtemp(prefix="zelto-first-frame-"))
    display, name = start_display()
    server = None
    env = {**os.environ, "DISPLAY": name, "ASAN_OPTIONS": "detect_leaks=0"}
    try:
        if wine:
            prefix = build / "bench-wineprefix"
            env.update(WINEPREFIX=str(prefix), WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
            if not (prefix / "drive_c/windows/Fonts").is_dir():
                subprocess.run(["wineboot", "--init"], env=env, check=True, capture_output=True)
                subprocess.run(["wineserver", "-w"], env=env, check=True)
            fonts = prefix / "drive_c/windows/Fonts"
            server = subprocess.Popen(["wineserver", "-f", "-p"], env=env)
        else:
            fonts = work / "windir/Fonts"
            fonts.mkdir(parents=True)
            env["WINDIR"] = str(work / "windir")
        shutil.copy(DEJAVU, fonts / "segoeui.ttf")
        shutil.copy(NOTO_CJK, fonts / "msyh.ttc")

        def command(state):
            if wine:
                return ["wine", str(build / "tools/screens/zelto-screens.exe"), state,
                        "Z:" + str(work / f"{state}.png").replace("/", "\\")]
            return [str(build / "tools/screens/zelto-screens"), state, str(work / f"{state}.png")]

        for state in states:
            time_one(command(state), env, work)
        results = {state: [] for state in states}
        for _ in range(RUNS):
            for state in states:
                results[state].append(time_one(command(state), env, work))
        print(f"{RUNS} runs per state, load average {os.getloadavg()[0]:.1f} at the end")
        for state in states:
            times = [elapsed for elapsed, _, _ in results[state]]
            print(f"{state:16} first frame   {summary(times, 'ms', 1)}")
            peaks = [peak / 1024.0 for _, peak, _ in results[state] if peak is not None]
            if peaks:
                print(f"{'':16} peak RSS      {summary(peaks, 'MB', 1)}")
            cpu = [cpu for _, _, cpu in results[state] if cpu is not None]
            if cpu:
                print(f"{'':16} processor     {summary(cpu, 'ms', 0)}", flush=True)
    finally:
        if server:
            subprocess.run(["wineserver", "-k"], env=env)
            server.wait()
        display.terminate()
        display.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
