"""The real Windows launcher's window read and pressed as a screen reader does
it, through MSAA, under Wine: a small MSAA client (tests/helpers/msaa_client.cpp)
takes the window's client object with AccessibleObjectFromWindow, listens to
its WinEvents with an out-of-context hook, and answers one command a line.
"""

import queue
import re
import subprocess
import threading
import time
import unittest

import test_wine_one_update_at_a_time as one_update
from wine_window_session import FILES_URL, WineWindowSession, new_program
from wine_support import BUILD_DIR, WINE_TIMEOUT, wine_command
from x_display import UPDATE_BUTTON, find_window, wait_until  # noqa: E402

MSAA_CLIENT = BUILD_DIR / "tests" / "msaa-client.exe"

ROLE_STATICTEXT, ROLE_TEXT, ROLE_PROGRESSBAR, ROLE_PUSHBUTTON, ROLE_ALERT = 0x29, 0x2a, 0x30, 0x2b, 0x8
ROLE_CLIENT, ROLE_WINDOW = 0xa, 0x9
STATE_UNAVAILABLE, STATE_FOCUSED, STATE_READONLY, STATE_FOCUSABLE = 0x1, 0x4, 0x40, 0x100000

FIELDS = re.compile(r"(\w+)=(.*?)(?= \w+=|$)")


def fields(line):
    """The key=value parts of a client line; values may hold blanks."""
    found = {key: value for key, value in FIELDS.findall(line)}
    for key in ("role", "state"):
        if key in found:
            found[key] = int(found[key], 16)
    return found


class MsaaClient:
    """The MSAA client running under Wine, beside the launcher."""

    def __init__(self, test, env):
        self.process = subprocess.Popen(wine_command("wine", MSAA_CLIENT), env=env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)
        self.lines = queue.Queue()
        self.events = []
        threading.Thread(target=self._read, daemon=True).start()

        def stop():
            if self.process.poll() is None:
                self.process.kill()
            self.process.wait(timeout=60)
        test.addCleanup(stop)
        self.test = test
        self.expect("ready")

    def _read(self):
        for raw in self.process.stdout:
            self.lines.put(raw.decode("utf-8", "replace").rstrip("\r\n"))
        self.lines.put(None)

    def _next(self, deadline):
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            return None
        try:
            line = self.lines.get(timeout=remaining)
        except queue.Empty:
            return None
        if line is None:
            self.test.fail("the MSAA client ended")
        if line.startswith("event "):
            event = fields(line)
            event["event"] = line.split()[1]
            event["child"] = int(event["child"])
            self.events.append(event)
        return line

    def expect(self, prefix, timeout=60):
        """The next answer line starting with `prefix` (events are kept on the way)."""
        deadline = time.monotonic() + timeout
        while True:
            line = self._next(deadline)
            if line is None:
                self.test.fail(f"no answer {prefix!r} from the MSAA client within {timeout} s")
            if line.startswith(prefix):
                return line

    def ask(self, command, prefix=None, timeout=60):
        self.process.stdin.write((command + "\n").encode())
        self.process.stdin.flush()
        return self.expect(prefix or command.split()[0], timeout)

    def tree(self):
        """The client object and its children, as dictionaries (child ids from 1)."""
        self.ask("tree", "count")
        self_line = self.expect("self ")
        children = []
        while True:
            line = self.expect("")
            if line == "end":
                return fields(self_line), children
            if line.startswith("child "):
                children.append(fields(line))

    def wait_for_event(self, predicate, timeout=60):
        """The first event, kept or arriving, that `predicate` accepts; it is used up."""
        deadline = time.monotonic() + timeout
        while True:
            for event in self.events:
                if predicate(event):
                    self.events.remove(event)
                    return event
            if self._next(deadline) is None:
                self.test.fail(f"no such event within {timeout} s; events: {self.events}")


@unittest.skipUnless(MSAA_CLIENT.exists(), "the MSAA client is built with the Windows tests")
class WineAccessibilityTest(WineWindowSession):
    def open_offered_window(self, **offer):
        box = self.sandbox()
        box.install_old_program()
        self.offer(b"PK unused package", **offer)
        window = self.open_window(box, "Zelto Update")
        client = MsaaClient(self, self.env())
        self.assertEqual(client.ask("attach Zelto Update", "attached"), "attached")
        return box, window, client

    def test_the_offered_update_reads_as_drawn_and_tab_moves_a_focus_the_reader_follows(self):
        box, window, client = self.open_offered_window()
        me, children = client.tree()
        self.assertEqual(me["role"], ROLE_CLIENT)
        self.assertEqual(me["name"], "Zelto Update")
        self.assertEqual([(c["role"], c["name"]) for c in children], [
            (ROLE_STATICTEXT, "Có bản cập nhật mới cho Zelto"),
            (ROLE_STATICTEXT, "Phiên bản hiện tại: v0.2.3"),
            (ROLE_STATICTEXT, "Mới: v0.2.4"),
            (ROLE_STATICTEXT, "Bản cập nhật này có gì mới:"),
            (ROLE_STATICTEXT, "28/11/2026"),
            (ROLE_TEXT, "Bản cập nhật này có gì mới:"),
            (ROLE_PUSHBUTTON, "Launch Zelto"),
            (ROLE_PUSHBUTTON, "Update  v0.2.4"),
        ])
        notes, launch, update = children[5], children[6], children[7]
        self.assertEqual(notes["value"], "• Nhanh hơn")
        self.assertTrue(notes["state"] & STATE_READONLY and notes["state"] & STATE_FOCUSABLE)
        self.assertEqual(update["description"], "Tải về và cài đặt phiên bản mới cho Zelto")
        self.assertEqual(launch["description"], "Mở Zelto phiên bản hiện tại ngay")
        for button in (launch, update):
            self.assertEqual(button["state"] & (STATE_FOCUSABLE | STATE_UNAVAILABLE), STATE_FOCUSABLE)
        self.assertEqual(client.ask("action 8"), "action 8 hr=0x0 name=Nhấn")
        # The standard window object (Wine's answers no more than the interface).
        self.assertIn("parent hr=0x0 query=0x0", client.ask("parent"))

        # Rectangles where they are drawn: the update button's centre is the
        # point the click tests press; each element under its own centre.
        geometry = self.xdotool("getwindowgeometry", window)
        x, y = map(int, re.search(r"Position: (\d+),(\d+)", geometry).groups())
        left, top, width, height = map(int, update["location"].split(","))
        self.assertAlmostEqual(left - x + width / 2, UPDATE_BUTTON[0], delta=2)
        self.assertAlmostEqual(top - y + height / 2, UPDATE_BUTTON[1], delta=2)
        for index, child in enumerate(children, start=1):
            cl, ct, cw, ch = map(int, child["location"].split(","))
            self.assertGreater(cw * ch, 0, child)
            self.assertEqual(client.ask(f"hit {cl - x + cw // 2} {ct - y + ch // 2}"),
                             f"hit {index} hr=0x0", child)

        # The notes have the keyboard focus; Tab and Shift+Tab move it, and
        # every move is an event on the newly focused element, which the
        # client object's focus and the element's state agree with.
        self.press_keys(window, "Tab")  # the window takes the focus with the first key
        client.wait_for_event(lambda e: e["event"] == "focus" and e["child"] == 8)
        # The window's own focus, should it have come only with that key, is announced too.
        client.events = [e for e in client.events if e["event"] != "focus"]
        for stop, keys in ((7, "Tab"), (6, "Tab"), (7, "shift+Tab"), (8, "shift+Tab"),
                           (6, "shift+Tab")):
            self.press_keys(window, keys)
            event = client.wait_for_event(lambda e: e["event"] == "focus")
            self.assertEqual(event["child"], stop, (keys, event))
            self.assertEqual(event["focus"], str(stop))
            self.assertTrue(event["state"] & STATE_FOCUSED, event)
            self.assertEqual(client.ask("focus"), f"focus {stop}")
            _, now = client.tree()
            self.assertEqual([i for i, c in enumerate(now, start=1) if c["state"] & STATE_FOCUSED],
                             [stop])
        self.close_window(window)
        self.wait_for_exit()

    def test_pressing_update_runs_it_and_a_failure_is_announced(self):
        """A package held back until the running update's elements are read, which
        then fails its digest check."""
        box = self.sandbox()
        box.install_old_program()
        package = b"PK" + bytes(range(256)) * 4096
        held = threading.Event()
        self.addCleanup(held.set)
        self.offer(package, digest="0" * 64, held=held)
        window = self.open_window(box, "Zelto Update")
        client = MsaaClient(self, self.env())
        client.ask("attach Zelto Update", "attached")

        self.assertEqual(client.ask("press 8"), "press 8 hr=0x0")
        client.wait_for_event(lambda e: e["event"] == "reorder")
        _, children = client.tree()
        # Below the notes: the status text, whatever step it has reached, and the bar.
        status, bar = children[6], children[7]
        self.assertEqual(status["role"], ROLE_STATICTEXT, children)
        self.assertTrue(status["name"].startswith("Đang tải"), status)
        self.assertEqual(bar["role"], ROLE_PROGRESSBAR, children)
        self.assertRegex(bar["value"], r"^\d+%$")
        buttons = [c for c in children if c["role"] == ROLE_PUSHBUTTON]
        self.assertEqual([c["name"] for c in buttons], ["Launch Zelto", "Đang cập nhật..."])
        for button in buttons:
            self.assertTrue(button["state"] & STATE_UNAVAILABLE, button)
        self.assertTrue(wait_until(lambda: any(u and u.startswith(FILES_URL) for u in self.asked()),
                                   60))
        # A disabled button cannot be pressed.
        self.assertNotEqual(client.ask(f"press {len(children)}"), f"press {len(children)} hr=0x0")
        held.set()

        alert = client.wait_for_event(lambda e: e["event"] == "alert", timeout=WINE_TIMEOUT)
        self.assertEqual(alert["role"], ROLE_ALERT)
        self.assertTrue(alert["name"])
        _, children = client.tree()
        self.assertEqual(children[alert["child"] - 1]["name"], alert["name"])
        self.assertFalse(any(c["role"] == ROLE_PROGRESSBAR for c in children))
        update = children[-1]
        self.assertEqual(update["name"], "Update  v0.2.4")
        self.assertFalse(update["state"] & STATE_UNAVAILABLE, update)
        client.wait_for_event(lambda e: e["event"] == "state" and e["child"] == len(children))
        self.close_window(window)
        self.wait_for_exit()

    def test_value_changes_follow_the_download(self):
        """A slow download: the bar's value changes as the bytes arrive."""
        box = self.sandbox()
        box.install_old_program()
        package = b"PK" + bytes(range(256)) * 4096
        self.offer(package, rate=200_000)
        window = self.open_window(box, "Zelto Update")
        client = MsaaClient(self, self.env())
        client.ask("attach Zelto Update", "attached")
        self.assertEqual(client.ask("press 8"), "press 8 hr=0x0")
        values = []
        deadline = time.monotonic() + WINE_TIMEOUT
        while len(set(values)) < 3 and time.monotonic() < deadline:
            event = client.wait_for_event(lambda e: e["event"] == "value", timeout=WINE_TIMEOUT)
            self.assertEqual(event["role"], ROLE_PROGRESSBAR)
            values.append(event["value"])
        self.assertGreaterEqual(len(set(values)), 3, values)
        numbers = [int(v.rstrip("%")) for v in values]
        self.assertEqual(numbers, sorted(numbers), "the bar only rises")
        self.close_window(window)
        self.wait_for_exit()

    def test_the_object_after_the_window_closed_fails_every_call(self):
        box, window, client = self.open_offered_window()
        self.assertIn("count=0x0", client.ask("probe"))
        self.close_window(window)
        self.wait_for_exit()
        answer = fields(client.ask("probe", timeout=60))
        for call in ("count", "name", "press", "focus"):
            self.assertTrue(int(answer[call], 16) & 0x80000000, (call, answer))
        self.assertEqual(box.starts(), [])

    def test_a_client_holding_the_object_while_the_window_closes_gets_errors_not_a_wait(self):
        """The window closes while the update is inside its install step, so the
        process lives on after the window has gone: every call fails at once."""
        box = self.sandbox()
        box.install_old_program()
        pause, pausing = self.pause_at_taskkill(box)
        self.offer(one_update.full_package())
        log = open(box.root / "launcher.log", "wb")
        self.addCleanup(log.close)
        self.launcher = subprocess.Popen(
            wine_command("wine", box.launcher), cwd=box.root,
            env=self.env(**pausing), stdin=subprocess.DEVNULL,
            stdout=log, stderr=subprocess.STDOUT)
        self.addCleanup(lambda: self.launcher.poll() is None and self.launcher.kill())
        self.box = box
        window = find_window(self.env(), "^Zelto Update$", WINE_TIMEOUT)
        self.assertIsNotNone(window, box.output())
        client = MsaaClient(self, self.env())
        client.ask("attach Zelto Update", "attached")
        self.assertEqual(client.ask("press 8"), "press 8 hr=0x0")
        self.assertTrue(wait_until(lambda: (pause / "reached").exists(), WINE_TIMEOUT),
                        "the update never reached its install step")

        self.close_window(window)
        gone = lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                       "^Zelto Update$"], env=self.env(), capture_output=True,
                                      timeout=30).returncode != 0
        self.assertTrue(wait_until(gone, 60), "the window stayed")
        self.assertIsNone(self.launcher.poll(), "the launcher waits for its install step")
        started = time.monotonic()
        answer = fields(client.ask("probe", timeout=30))
        for call in ("count", "name", "press", "focus"):
            self.assertTrue(int(answer[call], 16) & 0x80000000, (call, answer))
        self.assertLess(time.monotonic() - started, 20)

        (pause / "go").write_bytes(b"")
        self.wait_for_exit()
        self.assertEqual(box.program.read_bytes(), new_program())


if __name__ == "__main__":
    unittest.main()
