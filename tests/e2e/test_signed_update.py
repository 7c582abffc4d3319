"""Signed releases through the update worker (zelto-update-driver, given the
keys a launcher would be built with): a digest list signed with the real
minisign installs; every other signature fails the run with the one message,
before the package is downloaded and with nothing installed changed. The
signed list vouches for the package only on a line that names it. A build
without keys never takes the signature for the digest list.
"""

import tempfile
import unittest
from pathlib import Path

import test_update
from signing_support import (BAD_SIGNATURE, UNSIGNED, other_key, public_key_line,
                             refused_signatures, sign)
from e2e_support import sha256_hex

PACKAGE = "Zelto-Windows-x64.zip"
LIST = "SHA256SUMS.txt"
SIGNATURE = "SHA256SUMS.txt.minisig"

CERTUTIL_RECORDER = """#!/bin/sh
echo "$@" >> "{log}"
exec "{real}" "$@"
"""


class SignedUpdateRun(test_update.UpdateRun):
    def setUp(self):
        super().setUp()
        # certutil keeps working and records each run.
        app_dir = self.sandbox.app_dir
        (app_dir / "certutil").rename(app_dir / "certutil-real")
        self.certutil_log = self.sandbox.root / "certutil.log"
        recorder = app_dir / "certutil"
        recorder.write_text(CERTUTIL_RECORDER.format(log=self.certutil_log,
                                                     real=app_dir / "certutil-real"))
        recorder.chmod(0o755)
        self.digest_list_bytes = f"{sha256_hex(test_update.FULL_PACKAGE)}  {PACKAGE}\n".encode()
        self.keys = ["--public-key", public_key_line()]

    def assets(self, signature, signature_first=False):
        package = self.serve(PACKAGE, test_update.FULL_PACKAGE)
        listed = self.serve(LIST, self.digest_list_bytes)
        if signature is None:
            return [package, listed]
        signed = self.serve(SIGNATURE, signature)
        return [package, signed, listed] if signature_first else [package, listed, signed]

    def requested(self):
        return [path.removeprefix("/files/") for path, _ in self.server.requests]

    def check_installs(self, assets, keys, downloads):
        self.install_old_program()
        events = self.run_update("v0.2.4", assets, extra=keys)
        self.assertEqual(len(events), 4, events)
        self.assert_progress(events, 3)
        self.assertEqual(events[3]["event"], "finished", events)
        self.assertEqual(self.sandbox.program.read_bytes(), test_update.NEW_PROGRAM)
        self.assertEqual(self.requested(), downloads)
        self.assertEqual(len(self.certutil_log.read_text().splitlines()), 1)

    def test_a_list_signed_for_its_tag_installs_with_any_trusted_key(self):
        with tempfile.TemporaryDirectory() as folder:
            _, other_public = other_key(folder)
            # A launcher carrying an old and a new key, as during a key change.
            keys = ["--public-key", public_key_line(other_public), *self.keys]
        signature = sign(self.digest_list_bytes, "tag:v0.2.4 zelto 0.2.4 by the publishing job")
        self.assertEqual(signature.split(b"\n")[1][:2], b"RU")  # "ED": prehashed
        self.check_installs(self.assets(signature), keys, [LIST, SIGNATURE, PACKAGE])

    def test_a_legacy_signature_installs(self):
        signature = sign(self.digest_list_bytes, "tag:v0.2.4", legacy=True)
        self.assertEqual(signature.split(b"\n")[1][:2], b"RW")  # "Ed": over the list itself
        self.check_installs(self.assets(signature), self.keys, [LIST, SIGNATURE, PACKAGE])

    def test_every_other_signature_is_refused_before_the_package_and_changes_nothing(self):
        for case, signature in refused_signatures(self.digest_list_bytes).items():
            with self.subTest(case):
                self.server.requests.clear()
                self.certutil_log.unlink(missing_ok=True)
                assets = self.assets(signature)
                if signature is None:
                    # Refused when the package is chosen: nothing is downloaded.
                    self.check_failure(assets, 0, UNSIGNED, extra=self.keys)
                    self.assertEqual(self.requested(), [])
                else:
                    self.check_failure(assets, 1, BAD_SIGNATURE, extra=self.keys)
                    self.assertEqual(self.requested(), [LIST, SIGNATURE])
                self.assertFalse(self.certutil_log.exists())
                self.assertFalse((self.tmpdir / "zelto_update_stage" / PACKAGE).exists())

    def test_a_signature_that_cannot_be_downloaded_is_refused(self):
        signature = sign(self.digest_list_bytes, "tag:v0.2.4")
        assets = self.assets(signature)
        self.server.add_file(SIGNATURE, signature, status=404)
        self.check_failure(assets, 1, BAD_SIGNATURE, extra=self.keys)
        self.assertEqual(self.requested(), [LIST, SIGNATURE])
        self.assertFalse(self.certutil_log.exists())

    def test_a_signed_list_vouches_for_the_package_only_on_the_line_naming_it(self):
        # Another file of the release (here a Linux build) uploaded under the
        # Windows package's name: the list vouches for its digest, but not as
        # the package's.
        self.digest_list_bytes = (f"{sha256_hex(b'the Windows build')}  {PACKAGE}\n"
                                  f"{sha256_hex(test_update.FULL_PACKAGE)}  zelto-linux-x64.zip\n"
                                  ).encode()
        signature = sign(self.digest_list_bytes, "tag:v0.2.4")
        self.check_failure(self.assets(signature), 2, test_update.MISMATCH, extra=self.keys)
        self.assertEqual(self.requested(), [LIST, SIGNATURE, PACKAGE])
        # A build without keys keeps finding the digest anywhere in the list.
        self.server.requests.clear()
        self.certutil_log.unlink()
        self.check_installs(self.assets(signature), [], [PACKAGE, LIST])

    def test_a_build_without_keys_installs_and_never_takes_the_signature_for_the_list(self):
        # The signature stands first and its name holds "sha256" as well.
        signature = sign(self.digest_list_bytes, "tag:v0.2.4")
        self.check_installs(self.assets(signature, signature_first=True), [], [PACKAGE, LIST])


def load_tests(loader, standard_tests, pattern):
    """Only this file's cases: the unsigned ones run in test_update."""
    names = [n for n in loader.getTestCaseNames(SignedUpdateRun) if n in vars(SignedUpdateRun)]
    return unittest.TestSuite(SignedUpdateRun(name) for name in names)


if __name__ == "__main__":
    unittest.main()
