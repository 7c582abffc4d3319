#!/usr/bin/env python3
"""Update benchmark through the real window: the launcher of the optimised
Linux build opens its window on an Xvfb display, the update button is clicked
as a user clicks it, and the time from the package's first download request to
the new program's start is set beside the same steps by hand (run.py's). It
also reports the launcher's own processor time during the update: its threads
only, not the tools it runs.

    python3 bench/update/window.py [RUNS] [--before LAUNCHER] [--sizes 1,64,256]

RUNS (default 5) per package size and side. With --before, a second launcher
binary (an earlier build) is run as a third side, so that a change is measured
in pairs: the sides take turns run by run, and load weighs on all of them
alike.

Processor time is read from /proc/PID/stat (user and system, all threads,
ended ones included, without children; in ticks of 10 ms) every 5 ms from
the click on, until the launcher has ended (the last reading is the zombie's,
before it is reaped, so nothing is missed). Two shares are printed: over the
update as timed (the package's first request to the new program's start),
and from the click to the launcher's end (the click's own frames and the
teardown included), each over its own wall time. Not a test: nothing here
runs in CI.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import run as shared  # noqa: E402  (also puts the end-to-end helpers on the path)
from e2e_support import ReleaseServer, Sandbox, release_json  # noqa: E402
from x_display import UPDATE_BUTTON, Display, click, xdotool  # noqa: E402

LAUNCHER = shared.BUILD / "zelto-launcher"
WINDOW_CLASS = "Zelto Update"
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
# The installed 0.2.3: answers the launcher's version probe, and otherwise
# runs until taskkill stops it.
OLD_PROGRAM = ("#!/bin/sh\nif [ \"$1\" = --version ]; then echo 0.2.3; exit 0; fi\n"
               "sleep 600\n")


def process_state(pid):
    """The process's state letter and its own processor seconds (user + system)."""
    text = Path(f"/proc/{pid}/stat").read_text()
    fields = text[text.rindex(")") + 2:].split()
    return fields[0], (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def window_run(server, display, package, launcher):
    """One update through the window: seconds to the new program's start, and
    the launcher's processor seconds and the wall seconds from the click to
    the new program's start (the update) and to the launcher's end."""
    box = Sandbox(server, name="zelto bench window ")
    try:
        shutil.copy2(launcher, box.launcher)
        running = shared.install_old(box, OLD_PROGRAM)
        assets = shared.serve(server, package)
        server.set_latest(release_json("v0.2.4", assets, body="- Faster start"))
        env = box.env(DISPLAY=display.name)
        log = open(box.root / "launcher.log", "wb")
        process = subprocess.Popen([str(box.launcher)], cwd=box.root, env=env,
                                   stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
        try:
            x_env = {**os.environ, "DISPLAY": display.name}
            window = int(xdotool(x_env, "search", "--sync", "--onlyvisible", "--class",
                                 WINDOW_CLASS, timeout=60).split()[0])
            server.timeline.clear()
            click(x_env, window, UPDATE_BUTTON)
            clicked = time.time()
            _, cpu_at_click = process_state(process.pid)
            samples = []  # (wall clock, processor seconds), until the process has ended
            while True:
                state, cpu = process_state(process.pid)
                samples.append((time.time(), cpu))
                if state == "Z":
                    break
                if time.time() > clicked + 120:
                    raise RuntimeError("the launcher did not end after the update")
                time.sleep(0.005)
            if process.wait(timeout=30) != 0:
                raise RuntimeError((box.root / "launcher.log").read_text(errors="replace"))
            seconds = shared.seconds_to_start(server, box, running)
            started = int((box.app_dir / "started.ns").read_text()) / 1e9

            def reading_at(moment):  # the last reading before it (ticks of 10 ms, read every 5 ms)
                return ([cpu_at_click] + [cpu for at, cpu in samples if at <= moment])[-1]
            ended, at_end = samples[-1]
            return {"seconds": seconds,
                    "update cpu": reading_at(started) - reading_at(started - seconds),
                    "update wall": seconds,
                    "life cpu": at_end - cpu_at_click, "life wall": ended - clicked}
        finally:
            if process.poll() is None:
                process.kill()
                process.wait(timeout=30)
            shared.end_old(running)
            log.close()
    finally:
        box.cleanup()


def by_hand_run(server, package):
    box = Sandbox(server, name="zelto bench by hand ")
    try:
        running = shared.install_old(box, shared.OLD_PROGRAM)
        assets = shared.serve(server, package)
        server.timeline.clear()
        shared.run_by_hand(box, assets)
        return shared.seconds_to_start(server, box, running)
    finally:
        box.cleanup()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("runs", nargs="?", type=int, default=5)
    parser.add_argument("--before", type=Path, help="an earlier launcher binary, run as a third side")
    parser.add_argument("--sizes", default="1,64,256", help="package sizes in MB")
    parser.add_argument("--no-build", action="store_true", help="use the build as it is")
    args = parser.parse_args()
    if not args.no_build:
        shared.build()
    sides = {"window": LAUNCHER}
    if args.before:
        sides = {"before": args.before.resolve(), **sides}
    print(f"load average: {' '.join(open('/proc/loadavg').read().split()[:3])} "
          f"on {os.cpu_count()} cores", flush=True)
    server = ReleaseServer()
    display = Display()
    try:
        for size in (int(mb) for mb in args.sizes.split(",")):
            package = shared.package_of(size << 20)
            times = {side: [] for side in (*sides, "by hand")}
            figures = {side: [] for side in sides}
            for _ in range(args.runs):
                for side, launcher in sides.items():
                    run = window_run(server, display, package, launcher)
                    times[side].append(run["seconds"])
                    figures[side].append(run)
                times["by hand"].append(by_hand_run(server, package))
            hand = statistics.median(times["by hand"])
            print(f"{size} MB: by hand {shared.summary(times['by hand'])}")
            for side in sides:
                median = statistics.median(times[side])
                runs = figures[side]
                print(f"  {side}: {shared.summary(times[side])}, ratio {median / hand:.2f}, "
                      f"difference {(median - hand) * 1000:+.0f} ms", flush=True)
                for part, what in (("update", "first request to the new program's start"),
                                   ("life", "click to the launcher's end")):
                    cpu = [r[f"{part} cpu"] for r in runs]
                    share = [r[f"{part} cpu"] / r[f"{part} wall"] for r in runs]
                    print(f"    launcher processor, {what}: {shared.summary(cpu)}, "
                          f"{shared.summary(share, '%', 100)} of its wall time", flush=True)
    finally:
        display.close()
        server.close()


if __name__ == "__main__":
    main()
