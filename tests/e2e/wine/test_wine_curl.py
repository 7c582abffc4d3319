"""The Windows curl stand-in, run under Wine on its own with the command
lines the launcher sends, against the plain-HTTP test service: what the
launcher relies on behaves as curl's does, and any other command line is
refused, so that a changed argument fails a test.
"""

import socket
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

from wine_support import (HAVE_WINE, SERVICE_VARIABLE, STANDINS_DIR, WINE_TIMEOUT,
                          keep_wine_running, prepare_prefix, stop_wine, wine_env, windows_path_of)

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from e2e_support import LATEST_PATH, ReleaseServer, Route  # noqa: E402

CURL = STANDINS_DIR / "curl.exe"
LATEST_URL = "https://api.github.com" + LATEST_PATH
USER_AGENT = "User-Agent: Zelto-Launcher"


def query_args(url=LATEST_URL):
    return ["-sS", "-L", "--connect-timeout", "2", "--max-time", "4", "-H",
            "Accept: application/vnd.github+json", "-H", USER_AGENT, "-w", "\n%{http_code}", url]


def package_args(path, url):
    return ["-sS", "-L", "--fail", "--connect-timeout", "15", "-H", USER_AGENT, "-o", path, url]


def digest_list_args(path, url):
    return ["-sS", "-L", "--fail", "-H", USER_AGENT, "-o", path, url]


def closed_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


@unittest.skipUnless(HAVE_WINE and CURL.exists(), "Wine and the Windows curl stand-in are needed")
class WineCurlTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        prepare_prefix()
        keep_wine_running()
        cls.addClassCleanup(stop_wine)
        cls.service = ReleaseServer(tls=False)
        cls.addClassCleanup(cls.service.close)

    def setUp(self):
        self.service.routes.clear()
        self.service.requests.clear()
        self.folder = Path(tempfile.mkdtemp(prefix="zelto curl "))
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", str(self.folder)]))

    def curl(self, *args, service=""):
        """Runs the stand-in against the test service, or `service` (None: no variable)."""
        address = f"127.0.0.1:{self.service.port}" if service == "" else service
        return subprocess.run(["wine", str(CURL), *args],
                              env=wine_env(**{SERVICE_VARIABLE: address}), capture_output=True,
                              timeout=WINE_TIMEOUT, stdin=subprocess.DEVNULL, cwd=self.folder)

    def test_the_release_query_returns_the_body_and_the_final_status(self):
        self.service.routes[LATEST_PATH] = Route(b'{"tag_name":\n"v0.2.4"}')
        self.service.routes["/moved"] = Route(status=302, location=LATEST_URL)
        self.service.routes["/gone"] = Route(b'{"message":"Not Found"}', status=404)
        cases = [("answered", LATEST_URL, b'{"tag_name":\n"v0.2.4"}\n200'),
                 ("redirected", "https://api.github.com/moved", b'{"tag_name":\n"v0.2.4"}\n200'),
                 ("error status, no --fail", "https://api.github.com/gone",
                  b'{"message":"Not Found"}\n404')]
        for name, url, output in cases:
            with self.subTest(name):
                self.service.requests.clear()
                run = self.curl(*query_args(url))
                self.assertEqual((run.returncode, run.stdout, run.stderr), (0, output, b""))
        path, headers = self.service.requests[0]
        self.assertEqual(path, "/gone")
        self.assertEqual(headers["X-Zelto-Test-Url"], "https://api.github.com/gone")
        self.assertEqual(headers["Accept"], "application/vnd.github+json")
        self.assertEqual(headers["User-Agent"], "Zelto-Launcher")

    def test_downloads_write_the_file_under_a_unicode_path(self):
        self.service.routes["/files/pkg.zip"] = Route(b"PK\x03\x04" + bytes(range(256)) * 512)
        target = self.folder / "Nguyễn Văn Ánh's" / "pkg.zip"
        target.parent.mkdir()
        for name, args in (("package", package_args), ("digest list", digest_list_args)):
            with self.subTest(name):
                target.unlink(missing_ok=True)
                run = self.curl(*args(windows_path_of(target), "https://dl.test/files/pkg.zip"))
                self.assertEqual((run.returncode, run.stdout, run.stderr), (0, b"", b""))
                self.assertEqual(target.read_bytes(), b"PK\x03\x04" + bytes(range(256)) * 512)

    def test_failures_end_with_curls_exit_codes_and_messages(self):
        self.service.routes["/files/missing"] = Route(b"Not Found", status=404)
        self.service.routes["/files/cut"] = Route(b"x" * 1000, cut_after=300)
        target = self.folder / "out.bin"
        cases = [
            ("error status with --fail", 22, b"curl: (22) The requested URL returned error: 404\n",
             {}, "https://dl.test/files/missing"),
            ("refused connection", 7, b"curl: (7) Failed to connect to dl.test port 443 after ",
             {"service": f"127.0.0.1:{closed_port()}"}, "https://dl.test/files/missing"),
            ("transfer cut short", 18,
             b"curl: (18) transfer closed with 700 bytes remaining to read\n",
             {}, "https://dl.test/files/cut"),
        ]
        for name, code, message, options, url in cases:
            with self.subTest(name):
                target.unlink(missing_ok=True)
                run = self.curl(*package_args(windows_path_of(target), url), **options)
                self.assertEqual(run.returncode, code, run.stderr)
                self.assertTrue(run.stderr.startswith(message), run.stderr)
                # --fail writes nothing; a cut transfer keeps what arrived.
                expected = b"x" * 300 if code == 18 else None
                self.assertEqual(target.read_bytes() if target.exists() else None, expected)

    def test_the_query_gives_up_after_its_time_limit(self):
        self.service.routes[LATEST_PATH] = Route(b"{}", delay=10)
        started = time.monotonic()
        run = self.curl(*query_args())
        self.assertLess(time.monotonic() - started, 9)
        self.assertEqual(run.returncode, 28, run.stderr)
        self.assertTrue(run.stderr.startswith(b"curl: (28) Operation timed out after "), run.stderr)
        self.assertEqual(run.stdout, b"\n000")

    def test_other_command_lines_are_refused(self):
        cases = {
            "another time limit": ["-sS", "-L", "--connect-timeout", "3", "--max-time", "4", "-H",
                                   "Accept: application/vnd.github+json", "-H", USER_AGENT,
                                   "-w", "\n%{http_code}", LATEST_URL],
            "escaped line feed": query_args()[:11] + ["\\n%{http_code}", LATEST_URL],
            "a header more": ["-H", "Authorization: token x"] + query_args(),
            "no output file": ["-sS", "-L", "--fail", "-H", USER_AGENT, LATEST_URL],
            "nothing": [],
        }
        for name, args in cases.items():
            with self.subTest(name):
                run = self.curl(*args)
                self.assertEqual(run.returncode, 2, run.stderr)
                self.assertTrue(run.stderr.startswith(b"curl stand-in: "), run.stderr)
        self.assertEqual(self.service.requests, [])

    def test_without_a_loopback_service_it_refuses_to_run(self):
        for service in (None, "192.0.2.1:80", "127.0.0.1"):
            with self.subTest(service=service):
                run = self.curl(*query_args(), service=service)
                self.assertEqual(run.returncode, 2, run.stderr)


if __name__ == "__main__":
    unittest.main()
