#!/usr/bin/env python3
"""Update benchmark: the time from the package's first download request to the
new program's start, for the launcher's update run and for the same tools run
by hand, with a 1 MB and a 256 MB package.

    python3 bench/update/run.py [RUNS]        (default: 7 runs per size and side)

The optimised Linux build (preset linux-release) runs the update worker
through zelto-update-driver --start-program, which starts the new program on
Finished as the window does. The local HTTPS release service of the end-to-end
tests serves the package and its digest list; curl, the certutil, powershell
and taskkill stand-ins are the tools, for both sides. Each run starts from an
installed 0.2.3 with zelto.exe running, and a package holding zelto.exe (the
bulk of its size, incompressible), zelto-cli.exe and the launcher.

By hand, a shell runs what the update does, in the same order: both
downloads, the digest, the unpacking, taskkill, the backup copy, then for
each of the three files a flushed copy beside it and a rename, and the start
of the program. It keeps no journal and moves nothing aside.

The start is when the new program runs `date`; the first request is when the
service saw it. Not a test: nothing here runs in CI.
"""

import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
BUILD = ROOT / "build" / "linux-release"
os.environ["ZELTO_BUILD_DIR"] = str(BUILD)
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
from e2e_support import ReleaseServer, Sandbox, make_zip, release_json, sha256_hex  # noqa: E402

DRIVER = BUILD / "zelto-update-driver"
PACKAGE = "Zelto-Windows-x64.zip"
SUMS = "sha256sums.txt"
# The new program records when it runs, in nanoseconds since the epoch; the
# bytes after `exit` make up its size and are never read.
NEW_PROGRAM = "#!/bin/sh\ndate +%s%N > \"$(dirname \"$0\")/started.ns\"\nexit 0\n"
OLD_PROGRAM = "#!/bin/sh\nsleep 600\n"  # named zelto.exe in its command line, for taskkill

BY_HAND = r"""
set -eu
app="$1"; stage="$2"; backup="$3"; package_url="$4"; sums_url="$5"
rm -rf "$stage"; mkdir -p "$stage"
curl -sS -L --connect-timeout 15 -H "User-Agent: Zelto-Launcher" -o "$stage/package.zip" "$package_url"
curl -sS -L -H "User-Agent: Zelto-Launcher" -o "$stage/sums.txt" "$sums_url"
"$app/certutil" -hashfile "$stage/package.zip" SHA256 >/dev/null
"$app/powershell" -NoProfile -Command "Expand-Archive -LiteralPath '$stage/package.zip' -DestinationPath '$stage/extracted' -Force"
"$app/taskkill" /IM zelto.exe /F >/dev/null || true
install_file() {  # a flushed copy beside the target, renamed over it
  cp "$1" "$2.tmp"; sync "$2.tmp"; mv "$2.tmp" "$2"
}
mkdir -p "$(dirname "$backup")"
install_file "$app/zelto.exe" "$backup"
install_file "$stage/extracted/zelto-cli.exe" "$app/zelto-cli.exe"
install_file "$stage/extracted/zelto-launcher.exe" "$app/zelto-launcher"
install_file "$stage/extracted/zelto.exe" "$app/zelto.exe"
setsid "$app/zelto.exe" </dev/null >/dev/null 2>&1 &
"""


def build():
    for command in (["cmake", "--preset", "linux-release"],
                    ["cmake", "--build", "--preset", "linux-release", "-j2", "--target",
                     "zelto-update-driver", "zelto-launcher", "linux-tools"]):
        subprocess.run(command, cwd=ROOT, check=True, stdout=subprocess.DEVNULL)


def package_of(size):
    program = NEW_PROGRAM.encode() + os.urandom(size)
    return make_zip({"zelto.exe": program, "zelto-cli.exe": b"#!/bin/sh\necho zelto-cli 0.2.4\n",
                     "zelto-launcher.exe": DRIVER.read_bytes()})


def install_old(box, program_text):
    """The installed 0.2.3, running, and its old companion; the running process."""
    box.program.write_text(program_text)
    box.program.chmod(0o755)
    (box.app_dir / "zelto-cli.exe").write_text("old companion")
    # Its children outlive it (taskkill ends the script only): no pipe of ours,
    # and a session of its own, which end_old ends whole.
    return subprocess.Popen([str(box.program)], env=box.env(), stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)


def end_old(running):
    """Ends what is left of the old program's session (its `sleep`)."""
    try:
        os.killpg(running.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    if running.poll() is None:
        running.wait(timeout=30)


def serve(server, package):
    """The package and its digest list on the release service: (name, size, address) each."""
    return [(PACKAGE, len(package), server.add_file(PACKAGE, package)),
            (SUMS, 0, server.add_file(SUMS, f"{sha256_hex(package)}  {PACKAGE}\n".encode()))]


def run_by_hand(box, assets):
    backup = box.appdata / "Zelto" / "backup" / "zelto.prev.exe"
    subprocess.run(["sh", "-c", BY_HAND, "by-hand", str(box.app_dir),
                    str(box.tmpdir / "zelto_update_stage"), str(backup),
                    assets[0][2], assets[1][2]],
                   env=box.env(), check=True, stdin=subprocess.DEVNULL)


def seconds_to_start(server, box, running):
    """From the service's first request for the package to the new program's
    start, once the old program has been stopped and the new one has run."""
    running.wait(timeout=30)
    end_old(running)
    started = box.app_dir / "started.ns"
    deadline = time.time() + 30
    while not started.exists() or not started.read_text().strip():
        if time.time() > deadline:
            raise RuntimeError("the new program did not start")
        time.sleep(0.005)
    first = min(at for at, kind, path in server.timeline
                if kind == "arrived" and path.endswith(PACKAGE))
    return int(started.read_text()) / 1e9 - first


def summary(values, unit="ms", scale=1000):
    return (f"{statistics.median(values) * scale:.0f} {unit} "
            f"(range {min(values) * scale:.0f}-{max(values) * scale:.0f})")


def one_run(server, package, by_hand):
    box = Sandbox(server, name="zelto bench ")
    try:
        shutil.copy2(DRIVER, box.launcher)
        running = install_old(box, OLD_PROGRAM)
        assets = serve(server, package)
        server.timeline.clear()
        if by_hand:
            run_by_hand(box, assets)
        else:
            release = box.root / "release.json"
            release.write_text(json.dumps(release_json("v0.2.4", assets)))
            run = subprocess.run([str(box.launcher), str(release), str(box.program),
                                  "--start-program"], env=box.env(), capture_output=True,
                                 stdin=subprocess.DEVNULL, check=True)
            if b'"event":"finished"' not in run.stdout:
                raise RuntimeError(run.stdout.decode(errors="replace"))
        return seconds_to_start(server, box, running)
    finally:
        box.cleanup()


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 7
    build()
    print(f"load average: {' '.join(open('/proc/loadavg').read().split()[:3])} "
          f"on {os.cpu_count()} cores")
    server = ReleaseServer()
    try:
        for label, size in (("1 MB", 1 << 20), ("256 MB", 256 << 20)):
            package = package_of(size)
            times = {"launcher": [], "by hand": []}
            for _ in range(runs):  # the two sides take turns, so load weighs on both alike
                times["launcher"].append(one_run(server, package, by_hand=False))
                times["by hand"].append(one_run(server, package, by_hand=True))
            launcher = statistics.median(times["launcher"])
            by_hand = statistics.median(times["by hand"])
            print(f"{label}: launcher {summary(times['launcher'])}, "
                  f"by hand {summary(times['by hand'])}, "
                  f"difference {(launcher - by_hand) * 1000:+.0f} ms")
    finally:
        server.close()


if __name__ == "__main__":
    main()
