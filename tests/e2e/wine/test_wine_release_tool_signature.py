"""zelto-release.exe under Wine checks a digest list's signature with
--public-key, on local copies of the list and the signature: a list signed
for the release's tag passes with the signing key's id; every other signature
gives exit code 1 and a problem, as on Linux."""

import json
import unittest

from wine_support import windows_path
from test_wine_release_tool import WineReleaseToolTest
from e2e_support import release_json  # noqa: E402 (found through wine_support's path)
from signing_support import (LIST_NAME, PACKAGE_NAME, SIGNATURE_NAME,  # noqa: E402
                             digest_list_for, public_key_line, refused_signatures, sign)

PACKAGE = b"PK signed package bytes"
FILES = "https://downloads.zelto.test/files/"


class WineReleaseToolSignatureTest(WineReleaseToolTest):
    def check(self, signature):
        listed = digest_list_for(PACKAGE)
        release, list_file, signature_file = (self.box.root / name for name in
                                              ("release.json", LIST_NAME, SIGNATURE_NAME))
        release.write_text(json.dumps(release_json("v0.2.4", [
            (name, 1, FILES + name) for name in (PACKAGE_NAME, LIST_NAME, SIGNATURE_NAME)])))
        list_file.write_bytes(listed)
        signature_file.write_bytes(signature)
        run = self.run_tool("check", windows_path(release), "--json",
                            "--public-key", public_key_line(),
                            "--digest-list", windows_path(list_file),
                            "--signature", windows_path(signature_file))
        return run.returncode, json.loads(run.stdout)

    def test_the_signature_decides_as_on_linux(self):
        code, report = self.check(sign(digest_list_for(PACKAGE), "tag:v0.2.4"))
        self.assertEqual(code, 0, report["problems"])
        self.assertEqual(report["signature"]["key_id"], "34221FF9C56BCC6B")
        self.assertTrue(report["signature"]["tag_bound"])
        for case, signature in refused_signatures(digest_list_for(PACKAGE)).items():
            if signature is None:
                continue  # the release above always lists a signature asset
            with self.subTest(case):
                code, report = self.check(signature)
                self.assertEqual(code, 1, report)
                self.assertFalse(report["signature"]["verified"])
                self.assertEqual(len(report["problems"]), 1, report["problems"])


def load_tests(loader, standard_tests, pattern):
    """Only this file's case: the others run in test_wine_release_tool."""
    return unittest.TestSuite([WineReleaseToolSignatureTest("test_the_signature_decides_as_on_linux")])


if __name__ == "__main__":
    unittest.main()
