"""Signed releases for the end-to-end tests: digest lists signed with the real
minisign and the test-only key in tests/keys (public in this repository, never
used for a real release), and the signatures a launcher must refuse.
"""

import hashlib
import subprocess
import tempfile
from pathlib import Path

from e2e_support import release_json

KEYS_DIR = Path(__file__).resolve().parents[1] / "keys"
TEST_SECRET_KEY = KEYS_DIR / "test-only.key"
TEST_PUBLIC_KEY = KEYS_DIR / "test-only.pub"

UNSIGNED = "Bản cập nhật chưa được ký số, không thể cài đặt."
BAD_SIGNATURE = "Chữ ký số của bản cập nhật không hợp lệ."


def public_key_line(public_key_file=TEST_PUBLIC_KEY):
    """The key as a build setting holds it: the second line of minisign.pub."""
    return Path(public_key_file).read_text().splitlines()[1]


def sign(data, trusted_comment, secret_key=TEST_SECRET_KEY, legacy=False):
    """The .minisig file minisign writes for `data` (bytes)."""
    with tempfile.TemporaryDirectory() as folder:
        listed = Path(folder) / "SHA256SUMS"
        listed.write_bytes(data)
        subprocess.run(["minisign", "-S", *(["-l"] if legacy else []), "-s", str(secret_key),
                        "-m", str(listed), "-t", trusted_comment],
                       check=True, capture_output=True, stdin=subprocess.DEVNULL)
        return (Path(folder) / "SHA256SUMS.minisig").read_bytes()


def other_key(folder):
    """A fresh key pair that no launcher trusts: (secret key file, public key file)."""
    secret, public = Path(folder) / "other.key", Path(folder) / "other.pub"
    subprocess.run(["minisign", "-G", "-W", "-s", str(secret), "-p", str(public)],
                   check=True, capture_output=True, stdin=subprocess.DEVNULL)
    return secret, public


def tamper_trusted_comment(signature, new_comment):
    """The signature file with its trusted comment replaced and nothing re-signed."""
    lines = signature.split(b"\n")
    lines[2] = b"trusted comment: " + new_comment.encode()
    return b"\n".join(lines)


def refused_signatures(digest_list, tag="v0.2.4"):
    """{case: signature bytes, or None for no signature asset}: every kind of
    signature a launcher built with the test key refuses for `digest_list`."""
    with tempfile.TemporaryDirectory() as folder:
        other_secret, _ = other_key(folder)
        good = sign(digest_list, f"tag:{tag} signed by the publishing job")
        return {
            "no signature": None,
            "another key": sign(digest_list, f"tag:{tag}", secret_key=other_secret),
            "a different list": sign(digest_list + b"0" * 64 + b"  other.zip\n", f"tag:{tag}"),
            "a tampered trusted comment": tamper_trusted_comment(good, f"tag:{tag} trusted"),
            "an older tag": sign(digest_list, "tag:v0.2.3"),
        }


PACKAGE_NAME = "Zelto-Windows-x64.zip"
LIST_NAME = "SHA256SUMS.txt"
SIGNATURE_NAME = "SHA256SUMS.txt.minisig"


def digest_list_for(package):
    return f"{hashlib.sha256(package).hexdigest()}  {PACKAGE_NAME}\n".encode()


def offer_signed(server, package, signature, tag="v0.2.4", listed=None):
    """Has `server` (an e2e_support.ReleaseServer) offer `tag` with the package,
    its digest list (`listed`, else the package's own line) and, unless
    `signature` is None, the list's signature."""
    listed = listed or digest_list_for(package)
    assets = [(PACKAGE_NAME, len(package), server.add_file(PACKAGE_NAME, package)),
              (LIST_NAME, len(listed), server.add_file(LIST_NAME, listed))]
    if signature is not None:
        assets.append((SIGNATURE_NAME, len(signature), server.add_file(SIGNATURE_NAME, signature)))
    server.set_latest(release_json(tag, body="- Ký số", assets=assets))
