"""An update by the real Windows launcher under Wine, killed at each step it
takes on the installation's files, never leaves Zelto mixed or unstartable.

A dry run, from the window as a user starts it, lists the file-system events
of a whole update (Linux inotify, on the Linux side of the prefix) in the
install folder, the launcher's local data folder (the journal, the locks) and
the backup folder. Then, for each listed event, a fresh installation is
updated and its launcher SIGKILLed as soon as that event is seen. The exact
moment the kill lands does not matter to the verdict, which is the invariant:

- zelto.exe and zelto-cli.exe are each the old or the new file, byte for byte;
- the launcher's file is there, old or new whole; the one accepted gap is a
  kill between the running launcher's rename aside and its successor's
  rename in, which the journal then names: the old launcher under its
  recorded aside, the new one as its copy (a start from the aside's bytes,
  put back as a user would, finishes it);
- the next start (nothing newer offered) finishes what the kill interrupted:
  the set (launcher, program, companion) is then all old or all new, and a
  further start leaves no temporary file, aside, old launcher or journal;
- an Update click then completes: all three new, 0.2.4 recorded. It depends
  only on the set the next start left, so it runs once per outcome.
"""

import ctypes
import os
import select
import signal
import struct
import sys
import time
import unittest

from wine_support import LAUNCHER, Profile, config_bytes, hand_over, windows_path_of
from wine_window_session import (NEW_COMPANION, OLD_COMPANION, WineWindowSession, new_launcher,
                                 new_program, old_program)
from test_wine_update import full_package
from e2e_support import release_json  # noqa: E402 (found through wine_support)
from x_display import UPDATE_BUTTON, wait_until  # noqa: E402

IN_CLOSE_WRITE, IN_MOVED_TO, IN_CREATE, IN_DELETE = 0x8, 0x80, 0x100, 0x200
WATCHED = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE
EVENT_NAMES = {IN_CLOSE_WRITE: "written", IN_MOVED_TO: "renamed in", IN_CREATE: "created",
               IN_DELETE: "deleted"}
EVENT_HEADER = struct.Struct("iIII")
# The cases run one after another in one Wine session; each is bounded.
CASE_TIMEOUT = 120

_libc = ctypes.CDLL(None, use_errno=True)


class Inotify:
    """The file-system events of some folders (not their subfolders), in order."""

    def __init__(self, folders):
        self.fd = _libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        if self.fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        self.folders = {}
        for folder in folders:
            wd = _libc.inotify_add_watch(self.fd, os.fsencode(folder), WATCHED)
            if wd < 0:
                raise OSError(ctypes.get_errno(), f"inotify_add_watch {folder}")
            self.folders[wd] = folder

    def events(self, timeout):
        """The events that come within `timeout` seconds (none when none did)."""
        if not select.select([self.fd], [], [], timeout)[0]:
            return []
        data = os.read(self.fd, 65536)
        found, at = [], 0
        while at < len(data):
            wd, mask, _, length = EVENT_HEADER.unpack_from(data, at)
            name = data[at + EVENT_HEADER.size:at + EVENT_HEADER.size + length].rstrip(b"\0")
            at += EVENT_HEADER.size + length
            kind = next((text for bit, text in EVENT_NAMES.items() if mask & bit), None)
            if kind and wd in self.folders:
                found.append(f"{kind} {self.folders[wd].name}/{os.fsdecode(name)}")
        return found

    def close(self):
        if self.fd is not None:
            os.close(self.fd)
            self.fd = None


def run_tag(name):
    """A file name with its run's 16 hex digits and its temporary numbers
    made general, so that the same step of two runs reads the same."""
    def general(part):
        if len(part) == 16 and all(c in "0123456789abcdef" for c in part):
            return "RUN"
        return "N" if part.isdigit() else part
    return ".".join(general(part) for part in name.split("."))


class WineKillAnywhereTest(WineWindowSession):
    def folders(self, box):
        appdata, localappdata = Profile.folders()
        return (box.app_dir, localappdata / "Zelto", appdata / "Zelto", appdata / "Zelto" / "backup")

    def installation(self):
        Profile.clear()
        box = self.sandbox()
        box.install_old_program()
        for folder in self.folders(box):
            folder.mkdir(parents=True, exist_ok=True)
            hand_over(folder)
        self.offer(full_package())
        return box

    def update_killed_at(self, box, point):
        """Updates from the window and kills the launcher as soon as the
        `point`-th event is seen (None: lets it run to its end). The events
        seen, up to the kill."""
        window = self.open_window(box, "Zelto Update")
        watch = Inotify(self.folders(box))
        self.addCleanup(watch.close)
        self.click_update(window, UPDATE_BUTTON)
        seen = []
        deadline = time.monotonic() + CASE_TIMEOUT
        while self.launcher.poll() is None and time.monotonic() < deadline:
            seen += watch.events(0.05)
            if point is not None and len(seen) >= point:
                os.kill(self.launcher.pid, signal.SIGKILL)
                break
        self.assertLess(time.monotonic(), deadline, f"the update took over {CASE_TIMEOUT} s")
        self.launcher.wait(timeout=60)
        watch.close()
        return [run_tag(event) for event in seen]

    def journal(self):
        return Profile.folders()[1] / "Zelto" / "install_journal.txt"

    def strays(self, box):
        folders = (box.app_dir, Profile.folders()[0] / "Zelto", Profile.folders()[1] / "Zelto")
        return [p.name for folder in folders if folder.exists() for p in folder.rglob("*")
                if p.name.endswith((".zelto-tmp", ".zelto-aside", ".old.exe"))
                or p.name == "install_journal.txt"]

    def set_state(self, box):
        """"old" or "new" when the set is whole; else program's, companion's
        and launcher's states."""
        def state_of(path, old, new):
            if not path.exists():
                return "missing"
            return {old: "old", new: "new"}.get(path.read_bytes(), "other")
        states = (state_of(box.program, old_program(), new_program()),
                  state_of(box.companion, OLD_COMPANION, NEW_COMPANION),
                  state_of(box.launcher, LAUNCHER.read_bytes(), new_launcher()))
        return states[0] if len(set(states)) == 1 else states

    def assert_mid_move(self, box, path, old, new, where):
        """`path` is missing only while the journal, unfinished, names its
        old file under its aside and its new one as its copy: between its
        rename aside and its copy's rename in."""
        lines = self.journal().read_text(encoding="utf-8").splitlines()
        self.assertEqual(lines[1], "moving", where)
        at = lines.index(windows_path_of(path))
        aside, copy, progress = lines[at + 1:at + 4]
        self.assertIn(progress, ("waiting", "aside"), where)
        self.assertEqual((box.app_dir / aside.rsplit("\\", 1)[1]).read_bytes(), old, where)
        self.assertEqual((box.app_dir / copy.rsplit("\\", 1)[1]).read_bytes(), new, where)

    def check_after_kill(self, box, where):
        """The verdict on what the kill left; the set's state after the next
        start, and whether the kill fell in the launcher's accepted gap."""
        files = ((box.program, old_program(), new_program()),
                 (box.companion, OLD_COMPANION, NEW_COMPANION),
                 (box.launcher, LAUNCHER.read_bytes(), new_launcher()))
        for path, old, new in files:
            if path.exists():
                self.assertIn(path.read_bytes(), (old, new), f"{where}: {path.name}")
            else:
                self.assert_mid_move(box, path, old, new, f"{where}: {path.name} missing")
        in_gap = not box.launcher.exists()
        if in_gap:
            # The program moves last: still old, and it is the launcher that the user lacks.
            self.assertEqual(box.program.read_bytes(), old_program(), where)
            box.launcher.write_bytes(LAUNCHER.read_bytes())  # as a user puts it back

        # The next start, with nothing newer offered: it finishes the change.
        self.service.set_latest(release_json("v0.2.3"))
        run = self.run_launcher(box)
        self.assertEqual(run.returncode, 0, f"{where}: {run.stderr!r}")
        state = self.set_state(box)
        self.assertIn(state, ("old", "new"), where)
        if in_gap:
            self.assertEqual(state, "old", where)
        # What it could not delete yet (an image it ran from), the start after deletes.
        run = self.run_launcher(box)
        self.assertEqual(run.returncode, 0, f"{where}: {run.stderr!r}")
        self.assertEqual(self.set_state(box), state, where)
        self.assertEqual(self.strays(box), [], where)
        return state, in_gap

    def update_completes(self, box, where):
        self.offer(full_package())
        self.update_killed_at(box, None)
        self.assertEqual(self.launcher.returncode, 0, f"{where}: {box.output()}")
        self.assertEqual(self.set_state(box), "new", where)
        self.assertEqual(Profile.config_file().read_bytes(), config_bytes("0.2.4"), where)
        self.assertTrue(wait_until(lambda: box.starts(), 30), f"{where}: {box.output()}")

    def test_a_kill_at_each_step_of_the_install_leaves_the_set_whole(self):
        dry = self.update_killed_at(self.installation(), None)
        self.assertEqual(self.launcher.returncode, 0)
        self.assertTrue(any(e.startswith("renamed in app/zelto-launcher.exe") for e in dry), dry)
        print(f"{len(dry)} steps: {dry}", file=sys.stderr)
        completed, outcomes = set(), []
        for point in range(1, len(dry) + 1):
            where = f"killed at {point}/{len(dry)}: {dry[point - 1]}"
            with self.subTest(where):
                box = self.installation()
                self.update_killed_at(box, point)
                state, in_gap = self.check_after_kill(box, where)
                outcomes.append(f"{point}:{state}{' (gap)' if in_gap else ''}")
                if state not in completed:
                    self.update_completes(box, where)
                    completed.add(state)
        print("after the next start: " + " ".join(outcomes), file=sys.stderr)


if __name__ == "__main__":
    unittest.main()
