"""Shared pieces of the end-to-end tests.

ReleaseServer plays the release service (the API host), the web host
github.com (whose address of the latest release's "zelto-release.json"
redirects to the file host) and the file host over real HTTPS on one
address, 127.0.0.1; the web host shows a certificate of its own, chosen by
the name the client asks for (SNI). The launcher's curl reaches it through a
curl configuration file (CURL_HOME) that trusts the test certificate
authorities and maps the service's host names to the local port, so the
launcher runs unchanged; the Windows lane under Wine does the same with its
own build of curl.exe. With tls=False
it serves plain HTTP instead: the place a redirect to plain HTTP would lead.

Sandbox is a throw-away folder with the built launcher copied in and the
environment (APPDATA, LOCALAPPDATA, TMPDIR, CURL_HOME, HOME) pointing into it.

The launcher runs as Zelto's users run it, as an ordinary user: the current
user, or, when the tests run as root (as CI does), the test account that
scripts/install-deps.sh adds, entered with setpriv. The sandbox is handed to
that account before each run.
"""

import hashlib
import io
import json
import os
import pwd
import re
import shutil
import socket
import ssl
import stat
import subprocess
import tempfile
import threading
import time
import unittest
import zipfile
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

from made_once import made_once

API_HOST = "api.github.com"
FILES_HOST = "downloads.zelto.test"
WEB_HOST = "github.com"
LATEST_PATH = "/repos/pellam27/Zelto-Releases/releases/latest"
RECORD_NAME = "zelto-release.json"
RECORD_PATH = "/pellam27/Zelto-Releases/releases/latest/download/" + RECORD_NAME
RECORD_FILE_PATH = "/record/" + RECORD_NAME  # where the web host's address leads, on the file host

# The API's answer to an address that has spent its 60 requests of the hour.
RATE_LIMIT_BODY = json.dumps({
    "message": "API rate limit exceeded for 127.0.0.1. (But here's the good news: Authenticated "
               "requests get a higher rate limit. Check out the documentation for more details.)",
    "documentation_url": "https://docs.github.com/rest/overview/resources-in-the-rest-api"
                         "#rate-limiting"})


def rate_limit_headers():
    return {"Content-Type": "application/json; charset=utf-8", "x-ratelimit-limit": "60",
            "x-ratelimit-remaining": "0", "x-ratelimit-used": "60",
            "x-ratelimit-reset": str(int(time.time()) + 3600), "x-ratelimit-resource": "core"}

BUILD_DIR = Path(os.environ.get("ZELTO_BUILD_DIR", Path(__file__).resolve().parents[2] / "build" / "linux"))
SOURCE_DIR = Path(os.environ.get("ZELTO_SOURCE_DIR", Path(__file__).resolve().parents[2]))

STANDIN_TOOLS = ("certutil", "powershell", "taskkill")

TEST_USER = "zelto-tester"
# Found once: some runs give the launcher a PATH without the system's tools.
SETPRIV = shutil.which("setpriv") or "setpriv"


def ordinary_user():
    """(uid, gid) of the account the launcher runs as when the tests run as
    root; None when they already run as an ordinary user."""
    if os.geteuid() != 0:
        return None
    try:
        account = pwd.getpwnam(TEST_USER)
    except KeyError:
        raise RuntimeError(f"the test account {TEST_USER} is missing: "
                           "run scripts/install-deps.sh as root") from None
    return account.pw_uid, account.pw_gid


def as_ordinary_user(command):
    """`command` run as the ordinary user (unchanged when that is us)."""
    user = ordinary_user()
    if user is None:
        return [str(part) for part in command]
    uid, gid = user
    return [SETPRIV, f"--reuid={uid}", f"--regid={gid}", "--clear-groups", "--",
            *[str(part) for part in command]]


def give_to_ordinary_user(path):
    """Makes `path` and everything under it the ordinary user's (nothing to
    do when that is us). Modes stay: a folder made read-only stays so."""
    user = ordinary_user()
    if user is None:
        return
    os.chown(path, *user, follow_symlinks=False)
    for folder, folders, files in os.walk(path):
        for name in folders + files:
            os.chown(os.path.join(folder, name), *user, follow_symlinks=False)

def _certificates():
    """Test CA and a server certificate for both host names, made once per
    build folder (made_once.py: safe when many tests start together)."""
    folder = made_once(BUILD_DIR / "e2e-certs", _make_certificates)
    return folder / "ca.pem", folder / "server.pem", folder / "server.key"


def _make_certificates(tmp):
    """Writes the test CA, the server's certificate and key, and a CA that
    signed nothing the service shows, into the folder `tmp`."""
    def openssl(*args):
        subprocess.run(["openssl", *args], check=True, cwd=tmp,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "3650",
            "-subj", "/CN=Zelto Test CA", "-keyout", "ca.key", "-out", "ca.pem",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", f"/CN={API_HOST}",
            "-keyout", "server.key", "-out", "server.csr")
    (tmp / "ext.cnf").write_text(
        f"subjectAltName=DNS:{API_HOST},DNS:{FILES_HOST},IP:127.0.0.1\n"
        "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
            "-CAcreateserial", "-days", "3650", "-extfile", "ext.cnf", "-out", "server.pem")
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "3650",
            "-subj", "/CN=Unrelated Test CA", "-keyout", "unrelated-ca.key", "-out", "unrelated-ca.pem",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")


def unrelated_ca():
    """A certificate authority that signed nothing the test service shows."""
    return made_once(BUILD_DIR / "e2e-certs", _make_certificates) / "unrelated-ca.pem"


def _web_host_certificate():
    """(CA, certificate, key) for the web host's name, made once per build
    folder: in a folder of its own that is renamed into place whole, so that
    of processes making it at once the first to rename wins and the others
    take its files."""
    folder = BUILD_DIR / "e2e-certs-web"
    files = tuple(folder / name for name in ("ca.pem", "server.pem", "server.key"))
    if all(path.exists() for path in files):
        return files
    BUILD_DIR.mkdir(parents=True, exist_ok=True)
    tmp = Path(tempfile.mkdtemp(dir=BUILD_DIR, prefix=".e2e-certs-web-"))

    def openssl(*args):
        subprocess.run(["openssl", *args], check=True, cwd=tmp,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "3650",
            "-subj", "/CN=Zelto Test Web Host CA", "-keyout", "ca.key", "-out", "ca.pem",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", f"/CN={WEB_HOST}",
            "-keyout", "server.key", "-out", "server.csr")
    (tmp / "ext.cnf").write_text(f"subjectAltName=DNS:{WEB_HOST}\n"
                                 "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
            "-CAcreateserial", "-days", "3650", "-extfile", "ext.cnf", "-out", "server.pem")
    (tmp / "ca.key").unlink()
    tmp.chmod(0o755)
    try:
        os.rename(tmp, folder)
    except OSError:  # another process was first
        shutil.rmtree(tmp, ignore_errors=True)
    return files


class Route:
    def __init__(self, body=b"", status=200, cut_after=None, location=None, delay=0.0,
                 rate=None, stall_after=None, ranges=True, faulty=None, then_status=None,
                 then_unreachable=False, headers=None, allowed=None, held=None):
        self.body = body.encode() if isinstance(body, str) else body
        self.status = status
        self.cut_after = cut_after  # bytes of an answer's body sent before the connection is dropped
        self.location = location    # redirect target
        self.delay = delay          # seconds before the answer starts
        self.rate = rate            # bytes per second for the body; None for all at once
        self.stall_after = stall_after  # bytes sent before the server stops sending, connection open
        self.ranges = ranges        # honour "Range: bytes=N-" with 206 (or 416 past the end)
        # How many answers are cut or stalled (None: every one); the answers
        # after them are whole, or carry `then_status`.
        self.faulty = faulty
        self.then_status = then_status
        # After the first faulty answer the whole server stops listening, so
        # that every later connection is refused, until listen_again().
        self.then_unreachable = then_unreachable
        self.headers = headers or {}  # sent with every answer
        # How many answers the API gives before it refuses the address for
        # its request limit (None: no limit).
        self.allowed = allowed
        # A threading.Event: the body waits, headers sent, until the test sets
        # it, so a test can look at the launcher mid-download without racing it.
        self.held = held
        self.before_answer = None  # called on arrival, before any delay and the answer
        self.answers = 0


# How long a stalled answer keeps its connection open at most, should the
# client never give up.
STALL_HOLD_SECONDS = 300


class ReleaseServer:
    """A local HTTPS server answering for the release service and its file host."""

    def __init__(self, tls=True):
        self.routes = {}
        self.requests = []  # (path, headers) in arrival order
        self.timeline = []  # (time.time(), "arrived" or "answered", path)
        self.sent = {}      # path: body bytes written to the connection, in all
        self.tls = tls
        self.trust_folder = None
        server = self

        class Handler(BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                server.requests.append((self.path, dict(self.headers)))
                server.timeline.append((time.time(), "arrived", self.path))
                route = server.routes.get(self.path)
                if route is None:
                    route = Route(b'{"message":"Not Found"}', 404)
                if route.before_answer:
                    route.before_answer()
                if route.delay:
                    time.sleep(route.delay)
                    server.timeline.append((time.time(), "answered", self.path))
                    try:
                        self.answer(route)
                    except (BrokenPipeError, ConnectionResetError):
                        pass  # the client gave up waiting, as it was meant to
                    return
                server.timeline.append((time.time(), "answered", self.path))
                self.answer(route)

            def answer(self, route):
                faulty = route.faulty is None or route.answers < route.faulty
                route.answers += 1
                status, body, headers = route.status, route.body, dict(route.headers)
                if route.allowed is not None and route.answers > route.allowed:
                    status, body, headers = 403, RATE_LIMIT_BODY.encode(), rate_limit_headers()
                elif not faulty and route.then_status:
                    status = route.then_status
                elif route.ranges and status == 200:
                    status, body, headers = self.range_of(body)
                self.send_response(status)
                if route.location:
                    self.send_header("Location", route.location)
                for name, value in headers.items():
                    self.send_header(name, value)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                if route.held is not None:
                    self.wfile.flush()
                    route.held.wait(STALL_HOLD_SECONDS)
                stall = faulty and route.stall_after is not None
                cut = faulty and route.cut_after is not None and route.cut_after < len(body)
                if stall:
                    body = body[:route.stall_after]
                elif cut:
                    body = body[:route.cut_after]
                if route.rate:
                    self.send_slowly(body, route.rate)
                else:
                    self.send_body(body)
                if stall or cut:
                    self.wfile.flush()
                    self.close_connection = True
                    if route.then_unreachable:
                        server.stop_listening()
                if stall:
                    self.hold_until_the_client_leaves()
                elif cut:
                    self.connection.shutdown(2)

            def range_of(self, body):
                """(status, body, headers) for the request's byte range, if any."""
                asked = re.fullmatch(r"bytes=(\d+)-", self.headers.get("Range", "").strip())
                if not asked:
                    return 200, body, {}
                start = int(asked[1])
                if start >= len(body):
                    return 416, b"", {"Content-Range": f"bytes */{len(body)}"}
                return 206, body[start:], {
                    "Content-Range": f"bytes {start}-{len(body) - 1}/{len(body)}"}

            def send_body(self, data):
                server.sent[self.path] = server.sent.get(self.path, 0) + len(data)
                self.wfile.write(data)

            def hold_until_the_client_leaves(self):
                """Sends nothing more and keeps the connection open until the
                client closes it: a stalled transfer, not a cut one."""
                server.timeline.append((time.time(), "stalled", self.path))
                self.connection.settimeout(1)
                deadline = time.monotonic() + STALL_HOLD_SECONDS
                while time.monotonic() < deadline:
                    try:
                        if not self.connection.recv(1):
                            break
                    except socket.timeout:
                        continue
                    except (OSError, ssl.SSLError):
                        break
                server.timeline.append((time.time(), "left", self.path))

            def send_slowly(self, body, rate):
                step = max(1, rate // 20)  # twenty pieces a second
                for start in range(0, len(body), step):
                    self.send_body(body[start:start + step])
                    self.wfile.flush()
                    time.sleep(step / rate)

        self.handler = Handler
        self.listening = False
        self.listen(0)

    def listen(self, port):
        self.httpd = ThreadingHTTPServer(("127.0.0.1", port), self.handler)
        self.httpd.daemon_threads = True
        if self.tls:
            self.ca, cert, key = _certificates()
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(cert, key)
            self.ca = self.serve_web_host_too(context, self.ca)
            self.httpd.socket = context.wrap_socket(self.httpd.socket, server_side=True)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()
        self.listening = True

    def serve_web_host_too(self, context, ca):
        """Shows the web host's certificate to clients that ask for its name,
        and returns the file of both authorities that curl is to trust."""
        web_ca, web_cert, web_key = _web_host_certificate()
        web = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        web.load_cert_chain(web_cert, web_key)

        def choose(connection, name, _):
            if name == WEB_HOST:
                connection.context = web
        context.sni_callback = choose
        if self.trust_folder is None:
            # Read by the launcher's curl, which may run as the ordinary user.
            self.trust_folder = Path(tempfile.mkdtemp(prefix="zelto-e2e-trust-"))
            self.trust_folder.chmod(0o755)
            bundle = self.trust_folder / "ca-bundle.pem"
            bundle.write_bytes(Path(ca).read_bytes().rstrip(b"\n") + b"\n" + web_ca.read_bytes())
            bundle.chmod(0o644)
        return self.trust_folder / "ca-bundle.pem"

    def stop_listening(self):
        """Closes the listening socket: connections already made go on, new
        ones are refused, as by a service out of reach."""
        if self.listening:
            self.listening = False
            self.httpd.shutdown()
            self.httpd.server_close()

    def listen_again(self):
        """Listens on the same port again (the addresses stay valid), with
        every route answered in full from now on."""
        for route in self.routes.values():
            route.faulty, route.then_status, route.then_unreachable = 0, None, False
        if not self.listening:
            self.listen(self.port)

    def set_latest(self, body, status=200, delay=0.0, allowed=None):
        """The answer to the latest-release query (a dict is sent as JSON), `delay` seconds
        late; after `allowed` answers, if given, the request limit's refusal instead."""
        if isinstance(body, (dict, list)):
            body = json.dumps(body)
        self.routes[LATEST_PATH] = Route(body, status, delay=delay, allowed=allowed)

    def refuse_latest(self):
        """The API refuses the latest-release query for its request limit: 403
        with the limit's headers and body."""
        self.routes[LATEST_PATH] = Route(RATE_LIMIT_BODY, 403, headers=rate_limit_headers())

    def set_record(self, body, status=200):
        """The release record: the web host's address of the latest release's
        record redirects, as GitHub's does, to the file host, which answers with
        `body` (a dict is sent as JSON) and `status`."""
        if isinstance(body, (dict, list)):
            body = json.dumps(body)
        # Apart from the release's own files, which tests count under /files/.
        self.routes[RECORD_FILE_PATH] = Route(body, status)
        self.routes[RECORD_PATH] = Route(status=302,
                                         location=f"https://{FILES_HOST}{RECORD_FILE_PATH}")

    def record_requests(self):
        """How often the web host was asked for the release record."""
        return sum(1 for path, _ in self.requests if path == RECORD_PATH)

    def add_file(self, name, data, status=200, cut_after=None, rate=None, stall_after=None,
                 **faults):
        """Serves `data` on the file host, at `rate` bytes a second if given, or
        only its first `stall_after` bytes before it stops sending; `faults`
        are Route's range and fault settings. Returns its https address."""
        path = "/files/" + name
        self.routes[path] = Route(data, status, cut_after, rate=rate, stall_after=stall_after,
                                  **faults)
        return f"https://{FILES_HOST}{path}"

    def ranges_asked(self, path):
        """The Range header of each request for `path`, in order (None without one)."""
        return [headers.get("Range") for asked, headers in self.requests if asked == path]

    def add_redirect(self, name, location):
        """A file-host address that redirects (302) to `location`; returns the address."""
        path = "/files/" + name
        self.routes[path] = Route(status=302, location=location)
        return f"https://{FILES_HOST}{path}"

    def plain_url(self, name):
        """The plain-HTTP address of a file on a tls=False server."""
        return f"http://127.0.0.1:{self.port}/files/{name}"

    def asked(self):
        """The https addresses asked for, in order, from the Host header and the path."""
        return [f"https://{headers.get('Host')}{path}" for path, headers in self.requests]

    def stall_seconds(self, path, timeout=10):
        """How long the client held on to a stalled answer of `path` before it
        closed the connection, waiting up to `timeout` seconds for it to close;
        None if it never stalled or never closed."""
        def moment(event):
            return next((at for at, kind, where in self.timeline
                         if kind == event and where == path), None)
        deadline = time.monotonic() + timeout
        while moment("left") is None and time.monotonic() < deadline:
            time.sleep(0.1)
        stalled, left = moment("stalled"), moment("left")
        return None if stalled is None or left is None else left - stalled

    def curl_config(self, ca=None):
        """curl's configuration: trust `ca` (the test CA by default; a path
        curl can open) and reach both host names on this server."""
        return (f'cacert = "{ca or self.ca}"\n'
                f'connect-to = "{API_HOST}:443:127.0.0.1:{self.port}"\n'
                f'connect-to = "{FILES_HOST}:443:127.0.0.1:{self.port}"\n'
                f'connect-to = "{WEB_HOST}:443:127.0.0.1:{self.port}"\n')

    def close(self):
        self.stop_listening()
        if self.trust_folder is not None:
            shutil.rmtree(self.trust_folder, ignore_errors=True)


def with_changes(env, changes):
    """`env` with each change applied; a change to None removes the variable."""
    for key, value in changes.items():
        if value is None:
            env.pop(key, None)
        else:
            env[key] = str(value)
    return env


def record_json(release):
    """The release record of an API answer (release_json's dict): the fields
    the launcher reads, and every asset but the record itself."""
    return {"tag_name": release["tag_name"], "body": release["body"],
            "published_at": release["published_at"],
            "assets": [{key: asset[key] for key in ("name", "size", "browser_download_url")}
                       for asset in release["assets"] if asset["name"] != RECORD_NAME]}


def release_json(tag, assets=(), body="", published_at="2026-11-28T07:30:00Z"):
    return {
        "url": "https://api.github.com/repos/pellam27/Zelto-Releases/releases/1",
        "id": 1, "draft": False, "prerelease": False,
        "tag_name": tag, "name": tag, "body": body, "published_at": published_at,
        "author": {"login": "pellam27", "id": 7},
        "assets": [{"name": name, "size": size, "label": None, "id": i,
                    "browser_download_url": url}
                   for i, (name, size, url) in enumerate(assets)],
    }


def _words():
    """Words of release notes, in a fixed pseudo-random order (the same every run)."""
    words = ["Sửa", "lỗi", "đồng", "bộ", "khi", "mạng", "chập", "chờn", "tăng", "tốc", "khởi",
             "động", "Faster", "start-up", "on", "older", "machines", "cache", "(#1234)",
             "Ctrl+K", "tìm", "nhanh.", "update,", "ổn định;"]
    state = 2463534242
    while True:
        state ^= (state << 13) & 0xFFFFFFFF
        state ^= state >> 17
        state ^= (state << 5) & 0xFFFFFFFF
        yield words[state % len(words)]


def long_release_body(characters):
    """A release body of exactly that many characters: many bullet lines under headings."""
    words, lines = _words(), []
    length = 0
    while length < characters:
        line = "- " + " ".join(next(words) for _ in range(6 + len(lines) % 22))
        if len(lines) % 40 == 0:
            line = f"### Bản phát hành {len(lines) // 40}\n"
        lines.append(line)
        length += len(line) + 1
    return "\n".join(lines)[:characters]


def single_paragraph(characters):
    """One line of that many characters, words and punctuation, no line feed."""
    words, text = _words(), []
    length = 0
    while length < characters:
        word = next(words)
        text.append(word)
        length += len(word) + 1
    return " ".join(text)[:characters]


def make_zip(files, mode=0o755):
    """A zip archive in memory from {path inside the archive: bytes}. Every file
    gets `mode`, executable by default, as a Windows build's programs are runnable."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in files.items():
            info = zipfile.ZipInfo(name, date_time=(2026, 11, 28, 7, 30, 0))
            info.external_attr = (stat.S_IFREG | mode) << 16
            if not mode & 0o222:
                info.external_attr |= 0x01  # the DOS read-only attribute, for Windows
            archive.writestr(info, data)
    return buffer.getvalue()


def sha256_hex(data):
    return hashlib.sha256(data).hexdigest()


PROGRAM_SCRIPT = """#!/bin/sh
# Stand-in for the installed program: answers --version, records each start.
if [ "$1" = "--version" ]; then
  {answer}
fi
printf '%s\\n' "$(pwd)" >> "{log}"
exit 0
"""


class Sandbox:
    """A temporary installation: launcher folder, data folders and environment."""

    def __init__(self, server=None, name="zelto e2e "):
        self.root = Path(tempfile.mkdtemp(prefix=name))
        self.app_dir = self.root / "app dir"
        self.appdata = self.root / "appdata"
        self.localappdata = self.root / "localappdata"
        self.tmpdir = self.root / "tmp"
        self.home = self.root / "home"
        self.curl_home = self.root / "curl"
        for folder in (self.app_dir, self.appdata, self.localappdata, self.tmpdir,
                       self.home, self.curl_home):
            folder.mkdir(parents=True)
        self.launcher = self.app_dir / "zelto-launcher"
        shutil.copy2(BUILD_DIR / "zelto-launcher", self.launcher)
        for tool in STANDIN_TOOLS:
            if (BUILD_DIR / tool).exists():
                shutil.copy2(BUILD_DIR / tool, self.app_dir / tool)
        self.start_log = self.root / "started.log"
        self.server = server
        # Without a server, nothing answers on this port: no network.
        config = server.curl_config() if server else (
            f'connect-to = "{API_HOST}:443:127.0.0.1:9"\n'
            f'connect-to = "{FILES_HOST}:443:127.0.0.1:9"\n'
            f'connect-to = "{WEB_HOST}:443:127.0.0.1:9"\n')
        (self.curl_home / ".curlrc").write_text(config)

    @property
    def config_file(self):
        return self.appdata / "Zelto" / "launcher_config.json"

    @property
    def program(self):
        return self.app_dir / "zelto.exe"

    def env(self, **changes):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(APPDATA=str(self.appdata), LOCALAPPDATA=str(self.localappdata),
                   TMPDIR=str(self.tmpdir), HOME=str(self.home), CURL_HOME=str(self.curl_home))
        # The sanitizer build must not fail a run for the detached worker thread.
        env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
        return with_changes(env, changes)

    def install_program(self, version_answer="0.2.3", exit_code=0, path=None, raw_answer=None):
        """Writes a stand-in zelto.exe; `raw_answer` is a shell command replacing the answer."""
        path = Path(path) if path else self.program
        path.parent.mkdir(parents=True, exist_ok=True)
        answer = raw_answer or f"printf '%s\\n' '{version_answer}'; exit {exit_code}"
        path.write_text(PROGRAM_SCRIPT.format(answer=answer, log=self.start_log))
        path.chmod(path.stat().st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)
        return path

    def starts(self):
        """Working folders of every start of a stand-in program, in order."""
        if not self.start_log.exists():
            return []
        return self.start_log.read_text().splitlines()

    def write_config(self, text):
        self.config_file.parent.mkdir(parents=True, exist_ok=True)
        self.config_file.write_bytes(text.encode() if isinstance(text, str) else text)

    def command(self, *command):
        """`command` as the ordinary user, who is given the sandbox first."""
        give_to_ordinary_user(self.root)
        return as_ordinary_user(command)

    def run_launcher(self, *args, timeout=60, cwd=None, **env_changes):
        return subprocess.run(self.command(self.launcher, *args), cwd=cwd or self.root,
                              env=self.env(**env_changes), capture_output=True,
                              timeout=timeout, stdin=subprocess.DEVNULL)

    def cleanup(self):
        shutil.rmtree(self.root, ignore_errors=True)


class ServerTestCase(unittest.TestCase):
    """One release service per test class, emptied before each test."""

    @classmethod
    def setUpClass(cls):
        cls.server = ReleaseServer()

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def setUp(self):
        self.server.listen_again()
        self.server.routes.clear()
        self.server.requests.clear()
        self.server.timeline.clear()
        self.server.sent.clear()
