"""Starts the local release service with a newer sample release and runs the
launcher against it in a sandbox folder, so the update can be watched.

Usage: python3 scripts/try_update.py [--first-install] [--keep]
"""

import argparse
import os
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))
import e2e_support as e2e  # noqa: E402

NOTES = """## Zelto v0.2.4
### What's new
- Faster start
- Fix crash when the playlist is empty
### Downloads
- zelto-windows-x64.zip"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--first-install", action="store_true", help="start with nothing installed")
    parser.add_argument("--keep", action="store_true", help="keep the sandbox folder afterwards")
    options = parser.parse_args()

    server = e2e.ReleaseServer()
    sandbox = e2e.Sandbox(server, name="zelto try ")
    new_program = e2e.PROGRAM_SCRIPT.format(
        answer="printf 'v0.2.4\\n'; exit 0", log=sandbox.start_log).encode()
    package = e2e.make_zip({"v0.2.4/bin/zelto.exe": new_program,
                            "v0.2.4/bin/zelto-cli.exe": b"cli 0.2.4"})
    package_url = server.add_file("zelto-windows-x64.zip", package)
    sums_url = server.add_file("SHA256SUMS.txt",
                               f"{e2e.sha256_hex(package)}  zelto-windows-x64.zip\n")
    server.set_latest(e2e.release_json("v0.2.4", body=NOTES, assets=[
        ("zelto-windows-x64.zip", len(package), package_url),
        ("SHA256SUMS.txt", 90, sums_url)]))
    if not options.first_install:
        sandbox.install_program("0.2.3")

    print(f"sandbox: {sandbox.root}")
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
