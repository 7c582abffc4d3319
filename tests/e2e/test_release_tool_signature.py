"""zelto-release check with publisher keys: it tells a release signed for its
tag from every release a launcher with those keys refuses, by exit code and a
problem line, and reports the signing key's id and whether the tag is bound.
The digest list and the signature are downloaded as the launcher downloads
them (the local HTTPS service), or read from local copies."""

import json
import tempfile
import unittest

from e2e_support import LATEST_PATH, Sandbox, ServerTestCase
from signing_support import (digest_list_for, offer_signed, other_key, public_key_line,
                             refused_signatures, sign)
from test_release_tool import ToolTestCase, run_tool

TEST_KEY_ID = "34221FF9C56BCC6B"
PACKAGE = b"PK signed package bytes"


class CheckSignatures(ToolTestCase, ServerTestCase):
    def setUp(self):
        super().setUp()
        self.box = Sandbox(self.server)
        self.addCleanup(self.box.cleanup)
        self.key = public_key_line()

    def check(self, signature, *args):
        """Offers the release with `signature` and checks it; (exit code, JSON report, text report)."""
        offer_signed(self.server, PACKAGE, signature)
        release = self.box.root / "release.json"
        release.write_bytes(self.server.routes[LATEST_PATH].body)
        run = run_tool("check", release, "--json", *args, env=self.box.env())
        text = run_tool("check", release, *args, env=self.box.env())
        self.assertEqual(text.returncode, run.returncode)
        return run.returncode, json.loads(run.stdout), text.stdout.decode()

    def test_a_release_signed_for_its_tag_passes_with_the_key_among_others(self):
        with tempfile.TemporaryDirectory() as folder:
            other = public_key_line(other_key(folder)[1])
        code, report, text = self.check(sign(digest_list_for(PACKAGE), "tag:v0.2.4"),
                                        "--public-key", other, "--public-key", self.key)
        self.assertEqual(code, 0, report["problems"])
        self.assertEqual(report["signature"]["key_id"], TEST_KEY_ID)
        self.assertTrue(report["signature"]["tag_bound"])
        self.assertTrue(report["signature"]["verified"])
        self.assertIn(f"  key id: {TEST_KEY_ID}\n  tag bound: yes\n  verified: yes\n", text)
        self.assertIn("/files/SHA256SUMS.txt.minisig", [p for p, _ in self.server.requests])

    def test_every_release_the_launcher_refuses_gives_1_and_a_problem(self):
        for case, signature in refused_signatures(digest_list_for(PACKAGE)).items():
            with self.subTest(case):
                code, report, text = self.check(signature, "--public-key", self.key)
                self.assertEqual(code, 1, report)
                self.assertFalse(report["signature"]["verified"])
                self.assertFalse(report["signature"]["tag_bound"])
                self.assertEqual(len(report["problems"]), 1, report["problems"])
                self.assertIn("\nproblem: ", text)
                # The key id is reported whenever a signature could be read.
                expected_id = {"no signature": None, "another key": report["signature"]["key_id"]}
                self.assertEqual(report["signature"]["key_id"], expected_id.get(case, TEST_KEY_ID))
                if case == "another key":
                    self.assertNotIn(report["signature"]["key_id"], (None, TEST_KEY_ID))

    def test_local_copies_are_checked_instead_of_the_published_files(self):
        listed = digest_list_for(PACKAGE)
        local_list, local_signature = self.box.root / "SHA256SUMS.txt", self.box.root / "sig"
        local_list.write_bytes(listed)
        local_signature.write_bytes(sign(listed, "tag:v0.2.4"))
        published_badly = sign(listed, "tag:v0.2.3")
        code, report, _ = self.check(published_badly, "--public-key", self.key,
                                     "--digest-list", local_list, "--signature", local_signature)
        self.assertEqual(code, 0, report["problems"])
        self.assertEqual([p for p, _ in self.server.requests if p.startswith("/files/")], [])

    def test_without_keys_no_signature_is_asked_for_and_a_wrong_key_is_a_usage_error(self):
        code, report, _ = self.check(None)
        self.assertEqual(code, 0, report["problems"])
        self.assertIsNone(report["signature"])
        code = run_tool("check", "release.json", "--public-key", "RWQnotakey").returncode
        self.assertEqual(code, 2)


if __name__ == "__main__":
    unittest.main()
