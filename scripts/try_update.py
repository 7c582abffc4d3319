"""Starts the local release service with a newer sample release and runs the
launcher against it in a sandbox folder, so the update can be watched.

With --headless (try-update.sh on a machine without a display) the window is
drawn under Xvfb and the script presses the update button itself, saves
screenshots before and after, prints what happened and ends.

Usage: python3 scripts/try_update.py [--first-install] [--keep] [--headless SCREENSHOT_FOLDER]
"""

import argparse
import json
import os
import random
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))
import e2e_support as e2e  # noqa: E402
from x_display import ONLY_BUTTON, UPDATE_BUTTON  # noqa: E402

NOTES = """## Zelto v0.2.4
### What's new
- Faster start
- Fix crash when the playlist is empty
### Downloads
- zelto-windows-x64.zip"""

# Sent at this pace, the package takes a few seconds, so the bar can be seen moving.
PACKAGE_RATE = 1_000_000


def installed_answer(sandbox):
    """What the installed program answers to --version, or a note that there is none."""
    if not sandbox.program.exists():
        return "nothing installed"
    run = subprocess.run([str(sandbox.program), "--version"], capture_output=True, timeout=30,
                         stdin=subprocess.DEVNULL)
    # The stand-in records every start, this one included; the question is not a start.
    lines = sandbox.starts()
    if lines:
        sandbox.start_log.write_text("".join(line + "\n" for line in lines[:-1]))
    return run.stdout.decode(errors="replace").strip() or "no answer"


def stored_version(sandbox):
    try:
        return json.loads(sandbox.config_file.read_text())["installed_version"]
    except OSError:
        return "no configuration file"
    except (ValueError, KeyError, TypeError):
        return "unreadable"


def run_headless(server, sandbox, folder, first_install):
    from headless_window import HeadlessWindow, stop

    folder.mkdir(parents=True, exist_ok=True)
    before_png, after_png = folder / "try-update-before.png", folder / "try-update-after.png"
    print(f"before: installed program: {installed_answer(sandbox)}; "
          f"launcher_config.json: {stored_version(sandbox)}; the service offers v0.2.4")
    screen = HeadlessWindow()
    log = open(sandbox.root / "launcher.log", "wb")
    try:
        process = subprocess.Popen([str(sandbox.launcher)], cwd=sandbox.root,
                                   env=sandbox.env(DISPLAY=screen.name),
                                   stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
        window = screen.find(process)
        if window is None:
            code = stop(process)
            print(f"the launcher ended without showing its window (exit code {code})")
            return code or 1
        before = screen.settled_capture(window)
        if before:
            before.save_png(before_png)
            print(f"screenshot before: {before_png}")

        screen.click(window, *(ONLY_BUTTON if first_install else UPDATE_BUTTON))
        print("pressed the update button")
        # Follow the window until it closes; a failed update leaves it open,
        # which shows once the digest list has been fetched and it stays.
        last, checked_at = before, None
        deadline = time.monotonic() + 180
        while process.poll() is None and time.monotonic() < deadline:
            picture = screen.capture(window)
            if picture is not None:
                last = picture
            if checked_at is None and "/files/SHA256SUMS.txt" in [p for p, _ in server.requests]:
                checked_at = time.monotonic()
            if checked_at is not None and time.monotonic() - checked_at > 20:
                print("the window stayed open after the update: closing it")
                screen.close_window(window)
                break
            time.sleep(0.2)
        code = stop(process)
        if last:
            last.save_png(after_png)
            print(f"screenshot after: {after_png} (the window's last frame)")
    finally:
        screen.close()
        log.close()

    starts = sandbox.starts()
    print(f"launcher exit code {code}")
    print(f"after: installed program: {installed_answer(sandbox)}; "
          f"launcher_config.json: {stored_version(sandbox)}")
    print("program started:", f"yes, in {starts[0]}" if starts else "no")
    output = (sandbox.root / "launcher.log").read_bytes().decode(errors="replace").strip()
    if output:
        print("launcher output:", output)
    return code


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--first-install", action="store_true", help="start with nothing installed")
    parser.add_argument("--keep", action="store_true", help="keep the sandbox folder afterwards")
    parser.add_argument("--headless", metavar="SCREENSHOT_FOLDER", type=Path,
                        help="no display: press the button under Xvfb and save screenshots here")
    options = parser.parse_args()

    server = e2e.ReleaseServer()
    sandbox = e2e.Sandbox(server, name="zelto try ")
    new_program = e2e.PROGRAM_SCRIPT.format(
        answer="printf 'v0.2.4\\n'; exit 0", log=sandbox.start_log).encode()
    package = e2e.make_zip({"v0.2.4/bin/zelto.exe": new_program,
                            "v0.2.4/bin/zelto-cli.exe": b"cli 0.2.4",
                            "v0.2.4/data/sample.bin": random.Random(24).randbytes(3_000_000)})
    package_url = server.add_file("zelto-windows-x64.zip", package, rate=PACKAGE_RATE)
    sums_url = server.add_file("SHA256SUMS.txt",
                               f"{e2e.sha256_hex(package)}  zelto-windows-x64.zip\n")
    server.set_latest(e2e.release_json("v0.2.4", body=NOTES, assets=[
        ("zelto-windows-x64.zip", len(package), package_url),
        ("SHA256SUMS.txt", 90, sums_url)]))
    if not options.first_install:
        sandbox.install_program("0.2.3")

    print(f"sandbox: {sandbox.root}")
    if options.headless:
        code = run_headless(server, sandbox, options.headless, options.first_install)
    else:
        env = sandbox.env(DISPLAY=os.environ.get("DISPLAY"))
        code = subprocess.call([str(sandbox.launcher)], cwd=sandbox.root, env=env)
        print(f"launcher exit code {code}")
        print("program starts (working folders):", sandbox.starts() or "none")
        if sandbox.program.exists():
            updated = b"v0.2.4" in sandbox.program.read_bytes()
            print("installed program:", "v0.2.4 (updated)" if updated else "previous version")
    server.close()
    if not options.keep:
        sandbox.cleanup()
    return code


if __name__ == "__main__":
    sys.exit(main())
