"""The user's Windows proxy, for the real Windows launcher under Wine: a
local HTTP proxy that tunnels CONNECT requests, named in the prefix's
Internet settings (the "DefaultConnectionSettings" record that Windows keeps
and WinHttpGetIEProxyConfigForCurrentUser reads), with no proxy variable
set. The release query and every download of the update go through it;
with the service's hosts in its bypass list, none does.

The setting is the prefix's, which other Wine tests share: it is written
only while this case's proxy runs, for as short a time as the case needs,
and the proxy tunnels to whatever a request asks for, so another test's
curl would still reach its own service.
"""

import select
import socket
import socketserver
import struct
import threading
import unittest

from wine_support import import_registry
from wine_window_session import NEW_COMPANION, WineWindowSession, new_program
from e2e_support import make_zip  # noqa: E402 (found through wine_support)
from x_display import UPDATE_BUTTON  # noqa: E402

CONNECTIONS_KEY = (r"HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion"
                   r"\Internet Settings\Connections")


class ConnectProxy:
    """An HTTP proxy that answers CONNECT by tunnelling, and records each target."""

    def __init__(self):
        self.targets = []
        proxy = self

        class Handler(socketserver.BaseRequestHandler):
            def handle(self):
                request = b""
                while b"\r\n\r\n" not in request:
                    chunk = self.request.recv(4096)
                    if not chunk:
                        return
                    request += chunk
                line = request.split(b"\r\n", 1)[0].decode()
                method, target, _ = line.split(" ", 2)
                if method != "CONNECT":
                    self.request.sendall(b"HTTP/1.1 405 Method Not Allowed\r\n\r\n")
                    return
                proxy.targets.append(target)
                host, port = target.rsplit(":", 1)
                with socket.create_connection((host, int(port)), timeout=30) as upstream:
                    self.request.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
                    ends = [self.request, upstream]
                    while True:
                        ready, _, _ = select.select(ends, [], [], 60)
                        if not ready:
                            return
                        for end in ready:
                            data = end.recv(65536)
                            if not data:
                                return
                            (upstream if end is self.request else self.request).sendall(data)

        self.server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def connection_settings(proxy, bypass):
    """The record Windows keeps: a header (version 0x46, a counter, flags:
    direct and a fixed proxy), then the proxy, the bypass list and an empty
    script address, each as a length and its characters."""
    def text(value):
        data = value.encode("ascii")
        return struct.pack("<I", len(data)) + data
    return struct.pack("<III", 0x46, 1, 0x3) + text(proxy) + text(bypass) + text("") + bytes(32)


def write_registry(value):
    """Sets (bytes) or deletes (None) the proxy record of the prefix's user."""
    entry = ("-" if value is None else "hex:" + ",".join(f"{b:02x}" for b in value))
    import_registry(f"[{CONNECTIONS_KEY}]\r\n\"DefaultConnectionSettings\"={entry}\r\n")


class WineProxyTest(WineWindowSession):
    def update_through(self, bypass):
        """A whole update with the proxy set; the proxy's CONNECT targets."""
        proxy = ConnectProxy()
        self.addCleanup(proxy.close)
        write_registry(connection_settings(f"127.0.0.1:{proxy.port}", bypass))
        self.addCleanup(write_registry, None)
        box = self.sandbox()
        box.install_old_program()
        self.offer(make_zip({"zelto-0.2.4/zelto.exe": new_program(),
                             "zelto-0.2.4/zelto-cli.exe": NEW_COMPANION}))
        window = self.open_window(box, "Zelto Update")
        self.click_update(window, UPDATE_BUTTON)
        self.wait_for_exit()
        write_registry(None)
        self.assertEqual(box.program.read_bytes(), new_program())
        return proxy.targets

    def test_the_query_and_every_download_go_through_the_users_proxy(self):
        targets = self.update_through(bypass="<local>")
        # The query, the package and the digest list: each its own run of curl.
        self.assertEqual(len(targets), 3, targets)

    def test_hosts_in_the_bypass_list_are_reached_directly(self):
        targets = self.update_through(bypass="api.github.com;*.zelto.test")
        self.assertEqual(targets, [])


if __name__ == "__main__":
    unittest.main()
