"""Launchers started on a test's own display, their windows found and their
ends awaited, the same way for both builds. What differs between the Linux
lane and the Wine lane sits behind `Lane`: how a program is started (directly,
as the ordinary user, or through Wine) and how its windows are found (by the X
class the Linux shell gives every window, or by title, as Wine names its X
windows after their titles and makes helper windows of its own besides).

    lane = LinuxLane(box, display)
    launcher = start(self, lane, box.launcher, log=box.root / "launcher.log", cwd=box.root)
    window = one_window(self, lane, "Zelto Update", launcher, box.output)
    ...
    wait_for_exit(self, launcher, lane.timeout, box.output)

Every wait is bounded by the lane's `timeout`, a bound on a hang, not a measure.
"""

import os
import subprocess

from x_display import WINDOW_HEIGHT, WINDOW_WIDTH, wait_until, xdotool

# Every window of the Linux launcher carries this X class, whatever its title.
WINDOW_CLASS = "Zelto Update"


class Lane:
    """How one build's programs are started and how their windows are found."""

    timeout = 90

    def command(self, program, *args):
        """The command line that runs `program` with `args` as the user would."""
        raise NotImplementedError

    def env(self, **changes):
        """The environment of the lane's programs, naming the test's display."""
        raise NotImplementedError

    def window_search(self, title):
        """xdotool search's arguments that find the windows titled `title`."""
        raise NotImplementedError


class LinuxLane(Lane):
    """The Linux launcher of sandbox `box` on `display`, as the ordinary user."""

    def __init__(self, box, display):
        self.box, self.display = box, display

    def command(self, program, *args):
        return self.box.command(program, *args)

    def env(self, **changes):
        return self.box.env(DISPLAY=self.display.name, **changes)

    def window_search(self, title):
        # The class finds a window whatever its title; the title is checked after.
        return ["--class", WINDOW_CLASS]


def start(test, lane, program, *args, log, cwd, **env_changes):
    """Starts `program` in the lane, its output going to the file `log`; it
    is killed at the test's end if it still runs then. Its process."""
    output = open(log, "wb")
    test.addCleanup(output.close)
    process = subprocess.Popen(lane.command(program, *args), cwd=cwd, env=lane.env(**env_changes),
                               stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT)
    test.addCleanup(stop, process)
    return process


def stop(process):
    """Kills `process` if it still runs, and waits for it."""
    if process.poll() is None:
        process.kill()
    process.wait(timeout=60)


def windows_now(lane, title):
    """The visible windows the lane finds for `title` at this moment. A
    search that fails is taken as none found: Wine makes and drops helper
    windows while a program starts, and a window that goes away mid-search
    fails it."""
    run = subprocess.run(["xdotool", "search", "--onlyvisible", *lane.window_search(title)],
                         capture_output=True, timeout=30, env=lane.env(), stdin=subprocess.DEVNULL)
    return [int(window) for window in run.stdout.split()] if run.returncode == 0 else []


def windows(test, lane, title, count):
    """The visible windows the lane finds for `title`, once there are exactly
    `count` of them; fails the test after the lane's bound."""
    found = []

    def there():
        found[:] = windows_now(lane, title)
        return len(found) == count
    test.assertTrue(wait_until(there, lane.timeout, step=0.2), f"windows: {found}")
    return found


def one_window(test, lane, title, process, output):
    """The first window found for `title`, checked for its title and for the
    size the clicks rely on. `process` and `output` (which gives the
    process's output) are for the message of a failure."""
    found = []

    def there():
        found[:] = windows_now(lane, title)
        return bool(found)
    if not wait_until(there, lane.timeout, step=0.2):
        test.fail(f"no window appeared; launcher exit code {process.poll()}, "
                  f"output:\n{output()}")
    window = found[0]
    test.assertEqual(xdotool(lane.env(), "getwindowname", window).strip(), title)
    test.assertIn(f"Geometry: {WINDOW_WIDTH}x{WINDOW_HEIGHT}",
                  xdotool(lane.env(), "getwindowgeometry", window))
    return window


def wait_for_exit(test, process, timeout, output):
    """Waits up to `timeout` seconds for `process` to end, and checks that it
    ended well; `output` gives its output, for a failure."""
    try:
        code = process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        test.fail(f"the launcher still runs after {timeout} s; output:\n{output()}")
    test.assertEqual(code, 0, output())


def processes_named(name, env_entry):
    """The running processes called `name` (compared without case: Wine names
    each process after its program) whose environment holds `env_entry`
    ("NAME=value"), which tells this test's from every other's."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/comm", "rb") as stream:
                if stream.read().strip().lower() != name.lower().encode():
                    continue
            with open(f"/proc/{entry}/environ", "rb") as stream:
                if env_entry.encode() in stream.read().split(b"\0"):
                    found.append(int(entry))
        except OSError:
            continue
    return found
