"""A package download that breaks goes on from where it stopped: within one
run (curl continues the file), across runs (the partial file and its record
stay in the stage folder), and once from zero on a server that cannot
continue. The real worker through the driver, real curl against the local
HTTPS release service, which honours byte ranges and breaks its answers as
each test says.
"""

import random
import unittest

from e2e_support import make_zip, sha256_hex
from test_update import DOWNLOAD_FAILED, MISMATCH, NEW_PROGRAM, UpdateRunCase

NAME = "Zelto-Windows-x64.zip"
PATH = "/files/" + NAME
RECORD = "partial-download.txt"


def package(seed=1, size=400_000):
    """A package with enough data that a cut leaves a real partial file."""
    return make_zip({"zelto-0.2.4/bin/zelto.exe": NEW_PROGRAM,
                     "zelto-0.2.4/data.bin": random.Random(seed).randbytes(size)})


class ResumedDownload(UpdateRunCase):
    @property
    def stage(self):
        return self.tmpdir / "zelto_update_stage"

    def offer(self, data, **faults):
        """The package and a digest list with its digest; the package served as `faults` say."""
        return [self.serve(NAME, data, **faults),
                self.digest_list((sha256_hex(data), NAME))]

    def assert_installed(self, events, data):
        self.assertEqual(events[-1]["event"], "finished", events)
        self.assertEqual(self.sandbox.program.read_bytes(), NEW_PROGRAM)
        self.assertEqual((self.stage / NAME).read_bytes(), data)
        self.assertFalse((self.stage / RECORD).exists(), "the record goes with the whole file")

    def fail_half_way(self, data, **faults):
        """A first run whose download breaks half-way and cannot go on:
        the partial file and its record stay."""
        half = len(data) // 2
        events = self.run_update("v0.2.4", self.offer(data, cut_after=half, faulty=1, **faults))
        self.assert_failed(events, 1, DOWNLOAD_FAILED)
        self.assertEqual((self.stage / NAME).read_bytes(), data[:half])
        self.assertTrue((self.stage / RECORD).is_file())
        self.server.listen_again()
        self.server.requests.clear()
        self.server.sent.clear()
        return events

    def test_a_cut_at_40_percent_completes_in_one_run(self):
        # About a second of download at 1 MB a second, so the bar moves.
        data = package(size=1_000_000)
        cut = len(data) * 4 // 10
        events = self.run_update("v0.2.4",
                                 self.offer(data, cut_after=cut, faulty=1, rate=1_000_000),
                                 keep_download_progress=True)
        self.assert_installed(events, data)
        self.assertEqual(self.server.ranges_asked(PATH), [None, f"bytes={cut}-"])
        self.assertLessEqual(self.server.sent[PATH], 1.1 * len(data))
        # The bar went on from the bytes already there to near the next step;
        # run_update has checked that it never went back.
        during = self.download_progress(events)
        self.assertTrue(during and during[-1]["fraction"] > 0.5, during)

    def test_a_run_that_fails_for_good_is_continued_by_the_next(self):
        # After the cut the service is out of reach: every continuation of
        # the first run is refused, and the run fails with curl's words.
        data = package()
        half = len(data) // 2
        events = self.fail_half_way(data, then_unreachable=True)
        self.assertIn("curl: (7) ", events[-1]["message"])

        events = self.run_update("v0.2.4", self.offer(data))
        self.assert_installed(events, data)
        self.assertEqual(self.server.ranges_asked(PATH), [f"bytes={half}-"])
        self.assertEqual(self.server.sent[PATH], len(data) - half)

    def test_a_server_without_ranges_gets_one_download_from_zero(self):
        data = package()
        cut = len(data) * 4 // 10
        events = self.run_update("v0.2.4",
                                 self.offer(data, cut_after=cut, faulty=1, ranges=False))
        self.assert_installed(events, data)
        self.assertEqual(self.server.ranges_asked(PATH), [None, f"bytes={cut}-", None])

    def test_a_changed_asset_starts_from_zero(self):
        changes = {
            "new size": lambda: (package(seed=2, size=300_000), NAME),
            "new address": lambda: (package(), "moved/" + NAME),
        }
        for what, change in changes.items():
            with self.subTest(what):
                self.setUp()
                self.fail_half_way(package(), then_status=503)
                data, served_as = change()
                url = self.server.add_file(served_as, data)
                events = self.run_update("v0.2.4", [
                    (NAME, len(data), url),
                    self.digest_list((sha256_hex(data), NAME)),
                ])
                self.assert_installed(events, data)
                self.assertEqual(self.server.ranges_asked("/files/" + served_as), [None])
                self.assertEqual(self.server.sent["/files/" + served_as], len(data))

    def test_a_partial_file_changed_on_disk_fails_the_check_and_is_deleted(self):
        data = package()
        self.fail_half_way(data, then_status=503)
        partial = self.stage / NAME
        changed = bytearray(partial.read_bytes())
        changed[len(changed) // 3] ^= 0x01
        partial.write_bytes(bytes(changed))

        events = self.run_update("v0.2.4", self.offer(data))
        self.assert_failed(events, 2, MISMATCH)
        self.assertEqual(self.server.ranges_asked(PATH), [f"bytes={len(data) // 2}-"])
        self.assertFalse(partial.exists())
        self.assertFalse(self.sandbox.program.exists(), "nothing was installed")

        # The next run starts from zero and completes.
        self.server.requests.clear()
        events = self.run_update("v0.2.4", self.offer(data))
        self.assert_installed(events, data)
        self.assertEqual(self.server.ranges_asked(PATH), [None])


if __name__ == "__main__":
    unittest.main()
