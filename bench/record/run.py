#!/usr/bin/env python3
"""Release-record benchmark: how many starts behind one shared address are
offered a new release when the API allows that address 60 answers an hour.

    python3 bench/record/run.py [STARTS]                  (default: 120)
    python3 bench/record/run.py --without-record          the release has no record
    python3 bench/record/run.py --launcher PATH           another build of the launcher

STARTS starts of the optimised Linux launcher (preset linux-release), one
after the other, all from 127.0.0.1: thirty machines in a café, each starting
Zelto four times an hour, behind one public address. The local HTTPS service
of the end-to-end tests plays the API host, github.com and the file host: it
answers the latest-release query 60 times with v0.2.4 and then refuses it as
GitHub does, 403 with "x-ratelimit-remaining: 0" and the limit's body; the web
host serves the release's record, zelto-release.json, unless
--without-record. Each start has zelto.exe 0.2.3 installed and no display: a
start that is offered the release takes the window path and ends with exit
code 1 and an "Error: " line for want of a display; one that is not starts
zelto.exe and ends with 0.

Prints the count of starts offered the release, the API's answers and
refusals, and the requests for the record. Not a test: nothing here runs in CI.
"""

import argparse
import os
import shutil
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
BUILD = ROOT / "build" / "linux-release"
os.environ["ZELTO_BUILD_DIR"] = str(BUILD)
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
from e2e_support import (LATEST_PATH, ReleaseServer, Sandbox, make_zip,  # noqa: E402
                         record_json, release_json, sha256_hex)

API_ALLOWANCE = 60  # unauthenticated requests an hour for each address


def build():
    for command in (["cmake", "--preset", "linux-release"],
                    ["cmake", "--build", "--preset", "linux-release", "-j2", "--target",
                     "zelto-launcher", "linux-tools"]):
        subprocess.run(command, cwd=ROOT, check=True, stdout=subprocess.DEVNULL)


def offer(server, with_record):
    package = make_zip({"zelto-0.2.4/zelto.exe": b"#!/bin/sh\nexit 0\n"})
    sums = f"{sha256_hex(package)}  zelto-windows-x64.zip\n".encode()
    release = release_json("v0.2.4", body="- Nhanh hơn", assets=[
        ("zelto-windows-x64.zip", len(package), server.add_file("zelto-windows-x64.zip", package)),
        ("SHA256SUMS.txt", len(sums), server.add_file("SHA256SUMS.txt", sums))])
    server.set_latest(release, allowed=API_ALLOWANCE)
    if with_record:
        server.set_record(record_json(release))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("starts", nargs="?", type=int, default=120)
    parser.add_argument("--without-record", action="store_true")
    parser.add_argument("--launcher", type=Path, help="a launcher binary other than the build's")
    options = parser.parse_args()
    if options.launcher is None:
        build()

    server = ReleaseServer()
    box = Sandbox(server, name="zelto bench record ")
    try:
        if options.launcher:
            shutil.copy2(options.launcher, box.launcher)
        offer(server, not options.without_record)
        box.install_program("0.2.3")
        offered = started = other = 0
        began = time.monotonic()
        for _ in range(options.starts):
            run = box.run_launcher(timeout=60)
            if run.returncode == 1 and run.stderr.startswith(b"Error: "):
                offered += 1
            elif run.returncode == 0:
                started += 1
            else:
                other += 1
        seconds = time.monotonic() - began
        latest = server.routes[LATEST_PATH].answers
        print(f"load average: {' '.join(Path('/proc/loadavg').read_text().split()[:3])} "
              f"on {os.cpu_count()} cores")
        print(f"launcher: {options.launcher or box.launcher.name + ' of ' + str(BUILD)}; "
              f"record: {'none' if options.without_record else 'published'}")
        print(f"{options.starts} starts in {seconds:.1f} s: API answered "
              f"{min(latest, API_ALLOWANCE)}, refused {max(0, latest - API_ALLOWANCE)}; "
              f"record asked {server.record_requests()} times")
        print(f"offered the release: {offered} of {options.starts}"
              f" (zelto.exe started instead: {started}; other outcomes: {other})")
    finally:
        box.cleanup()
        server.close()


if __name__ == "__main__":
    main()
