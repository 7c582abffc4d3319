"""The curl.exe the Windows lane runs (built from Debian's curl sources by
scripts/build-test-curl.sh): it must be built the way Windows' own curl.exe
is, or the launcher's tests under Wine would show another program's
behaviour. What the launcher relies on it for (the release query, both
downloads, their failures and messages) is tested through the launcher.
"""

import unittest

from wine_support import HAVE_WINE, TEST_CURL, prepare_prefix, run_wine_bounded, wine_env


@unittest.skipUnless(HAVE_WINE and TEST_CURL.exists(), "Wine and the test curl.exe are needed")
class WineCurlTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        prepare_prefix()

    def test_it_is_built_like_windows_own_curl(self):
        run = run_wine_bounded(["wine", str(TEST_CURL), "-V"], wine_env())
        self.assertEqual(run.returncode, 0, run.stderr)
        lines = {line.split(":")[0]: line.split(":", 1)[1].split()
                 for line in run.stdout.decode().splitlines()[1:] if ":" in line}
        first = run.stdout.decode().splitlines()[0]
        self.assertTrue(first.startswith("curl 7.88.1 (Windows) libcurl/7.88.1 Schannel "), first)
        self.assertIn("Schannel", first)
        self.assertIn("zlib/", first)
        self.assertIn("WinIDN", first)
        self.assertEqual(lines["Protocols"], ["http", "https"])
        for feature in ("SSL", "SSPI", "Unicode", "IDN", "libz", "Largefile"):
            self.assertIn(feature, lines["Features"])


if __name__ == "__main__":
    unittest.main()
