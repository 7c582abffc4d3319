"""An update killed at any moment never leaves Zelto unstartable or mixed.

The update driver runs a whole update in the launcher's place (as in
test_update), with a small library preloaded (tests/helpers/kill_at_call.cpp)
that ends it with SIGKILL right before or right after one call that changes a
file or runs a tool. A dry run lists those points; then, for each point, a
fresh installation is updated and killed there, and checked:

- the launcher's file is there, is the old or the new launcher whole, and runs;
- zelto.exe and zelto-cli.exe are each the old or the new file, byte for byte,
  and the backup, if made, is the old program whole;
- the next start (the real launcher, beside them) finishes what the kill
  interrupted: the set (launcher, program, companion) is then all old or all
  new, and no temporary file, old launcher or journal is left; it starts the
  program when everything is new, and offers the update again otherwise;
- one more update then completes it: program, companion and launcher new, and
  the start after it records 0.2.4 and starts the new program.

The last check depends only on the files a kill left, so it runs once for each
distinct outcome. Everything runs as an ordinary user (e2e_support).
"""

import json
import os
import shutil
import signal
import subprocess
import unittest

from e2e_support import (BUILD_DIR, PROGRAM_SCRIPT, Sandbox, ServerTestCase, make_zip,
                         release_json, sha256_hex)

DRIVER = BUILD_DIR / "zelto-update-driver"
LAUNCHER = BUILD_DIR / "zelto-launcher"
KILL_LIBRARY = BUILD_DIR / "libzelto-kill-at-call.so"

OLD_COMPANION = b"#!/bin/sh\necho zelto-cli 0.2.3\n"
NEW_COMPANION = b"#!/bin/sh\necho zelto-cli 0.2.4\n"
# The launcher installs itself from the package: the driver again, with bytes
# after its end that change nothing but its identity.
NEW_LAUNCHER_MARK = b"\0" * 16 + b"zelto-launcher 0.2.4"
CONFIG_0_2_4 = '{\n  "installed_version": "0.2.4"\n}'


class KillAnywhere(ServerTestCase):
    @classmethod
    def setUpClass(cls):
        for needed in (DRIVER, LAUNCHER, KILL_LIBRARY):
            if not needed.exists():
                raise unittest.SkipTest(f"{needed} is not built")
        super().setUpClass()
        cls.old_launcher = DRIVER.read_bytes()
        cls.new_launcher = cls.old_launcher + NEW_LAUNCHER_MARK

    # -- one installation ----------------------------------------------------

    def installation(self):
        """Old program 0.2.3, old companion and the driver in the launcher's
        place; the real launcher beside them as "zelto-start" for the next
        starts; v0.2.4 offered with a package of all three."""
        box = Sandbox(self.server, name="zelto kill ")
        self.addCleanup(box.cleanup)
        box.launcher.rename(box.app_dir / "zelto-start")  # the sandbox's copy of the launcher
        shutil.copy2(DRIVER, box.launcher)
        box.install_program("0.2.3")
        box.old_program = box.program.read_bytes()
        box.new_program = PROGRAM_SCRIPT.format(
            answer="printf '%s\\n' '0.2.4'; exit 0", log=box.start_log).encode()
        (box.app_dir / "zelto-cli.exe").write_bytes(OLD_COMPANION)
        box.write_config('{\n  "installed_version": "0.2.3"\n}')
        package = make_zip({
            "zelto-0.2.4/zelto-launcher.exe": self.new_launcher,
            "zelto-0.2.4/bin/zelto-cli.exe": NEW_COMPANION,
            "zelto-0.2.4/bin/zelto.exe": box.new_program,
        })
        assets = [
            ("Zelto-Windows-x64.zip", len(package),
             self.server.add_file("Zelto-Windows-x64.zip", package)),
            ("sha256sums.txt", 0, self.server.add_file(
                "sha256sums.txt", f"{sha256_hex(package)}  Zelto-Windows-x64.zip\n".encode())),
        ]
        release = release_json("v0.2.4", assets)
        self.server.set_latest(release)
        (box.root / "release.json").write_text(json.dumps(release))
        return box

    def update(self, box, **env):
        """Runs the driver at the launcher's path; its exit status and output.
        Whatever it started goes with it, as in a power cut: a tool left
        running would go on writing after the kill."""
        run = subprocess.Popen(
            box.command(box.launcher, box.root / "release.json", box.program),
            env=box.env(**env), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
            stdin=subprocess.DEVNULL, cwd=box.root, start_new_session=True)
        try:
            output, _ = run.communicate(timeout=120)
        finally:
            try:
                os.killpg(run.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            run.wait(timeout=60)
        return run.returncode, output.decode(errors="replace")

    def killed_update(self, box, point=None, log=None):
        env = {"LD_PRELOAD": KILL_LIBRARY, "ZELTO_KILL_PROGRAM": box.launcher.name,
               "ASAN_OPTIONS": "detect_leaks=0:verify_asan_link_order=0"}
        if point is not None:
            env["ZELTO_KILL_AT"] = point
        if log is not None:
            env["ZELTO_KILL_LOG"] = log
        return self.update(box, **env)

    def next_start(self, box):
        """The real launcher's start without a display: 0 when it started the
        program, 1 when it wanted to open the window offering the update
        (whose failure for want of a display starts the program all the same)."""
        starts = len(box.starts())
        run = subprocess.run(box.command(box.app_dir / "zelto-start"), env=box.env(),
                             capture_output=True, timeout=120, stdin=subprocess.DEVNULL,
                             cwd=box.root)
        started = len(box.starts()) > starts
        return run.returncode, started, run.stderr.decode(errors="replace")

    def state(self, box):
        def which(path, old, new):
            if not path.exists():
                return "missing"
            data = path.read_bytes()
            return "old" if data == old else "new" if data == new else "other"
        return (which(box.launcher, self.old_launcher, self.new_launcher),
                which(box.program, box.old_program, box.new_program),
                which(box.app_dir / "zelto-cli.exe", OLD_COMPANION, NEW_COMPANION))

    def leftovers(self, box):
        return sorted(str(path) for folder in (box.app_dir, box.appdata, box.localappdata)
                      for path in folder.rglob("*")
                      if path.name.endswith((".zelto-tmp", ".zelto-aside", ".old.exe"))
                      or path.name == "install_journal.txt")

    # -- the test --------------------------------------------------------------

    def kill_points(self):
        """The dry run: every point of a whole update, which must succeed."""
        box = self.installation()
        log = box.root / "points.log"
        code, output = self.killed_update(box, log=log)
        self.assertEqual(code, 0, output)
        self.assertIn('"event":"finished"', output)
        self.assertEqual(self.state(box), ("new", "new", "new"))
        points = log.read_text().splitlines()
        # The whole update is there: tool runs, copies, the journal, the old
        # files' second names and the renames.
        calls = " ".join(points)
        self.assertIn("install_journal.txt", calls)
        for call in ("vfork", "waitpid", "mkstemps", "fsync", "link", "rename"):
            self.assertIn(call, calls)
        return points

    def test_a_kill_at_any_point_of_an_update_leaves_zelto_startable(self):
        points = self.kill_points()
        completed = set()
        for number, point in enumerate(points, start=1):
            with self.subTest(point=point):
                box = self.installation()
                try:
                    code, output = self.killed_update(box, point=number)
                    self.assertEqual(code, -9, f"not killed at {point}: {output}")
                    self.check_after_kill(box, completed)
                finally:
                    box.cleanup()

    def check_after_kill(self, box, completed):
        launcher, program, companion = self.state(box)
        self.assertIn(launcher, ("old", "new"), "the launcher's file is gone or damaged")
        self.assertIn(program, ("old", "new"))
        self.assertIn(companion, ("old", "new"))
        # No backup before the update: there is none, or the old program whole.
        backup = box.appdata / "Zelto" / "backup" / "zelto.prev.exe"
        if backup.exists():
            self.assertEqual(backup.read_bytes(), box.old_program, "the backup is damaged")
        run = subprocess.run(box.command(box.launcher), env=box.env(), capture_output=True,
                             timeout=60, stdin=subprocess.DEVNULL)
        self.assertEqual(run.returncode, 2, "the launcher does not start")
        self.assertIn(b"usage", run.stderr)

        code, started, output = self.next_start(box)
        self.assertEqual(self.leftovers(box), [])
        state = self.state(box)
        self.assertIn(state, (("old", "old", "old"), ("new", "new", "new")), "a mixed set")
        if state[1] == "new":
            # Nothing newer to offer: the new program starts.
            self.assertEqual((code, started), (0, True), output)
            return
        self.assertEqual((code, started), (1, True), output)
        self.assertIn("Error:", output, "the update is offered in a window")
        # What the next update meets depends on what the kill left.
        after_kill = (launcher, program, companion, backup.exists())
        if after_kill in completed:
            return
        completed.add(after_kill)

        code, output = self.update(box)
        self.assertEqual(code, 0, output)
        self.assertIn('"event":"finished"', output)
        self.assertEqual(self.state(box), ("new", "new", "new"))
        code, started, output = self.next_start(box)
        self.assertEqual((code, started), (0, True), output)
        self.assertEqual(box.config_file.read_text(), CONFIG_0_2_4)
        self.assertEqual(self.leftovers(box), [])


if __name__ == "__main__":
    unittest.main()
