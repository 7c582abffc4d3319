"""The program the real Windows launcher starts under Wine opens as the
launcher itself was asked to open: a launcher started minimised (a shortcut
set to "Minimised", here `start /min`) starts Zelto minimised, one started
maximised starts it maximised. The stand-in program records the show state
its start gave it; the same stand-in started the same way by hand gives the
expected one.
"""

import unittest

from wine_support import (WineTestCase, run_wine_bounded, wait_for_wine_to_end, wine_command,
                          wine_env)


class WineProgramStartTest(WineTestCase):
    def start_by_shell(self, program, how):
        """Starts `program` as Explorer's shortcuts would, and waits for it."""
        run = run_wine_bounded(wine_command("wine", "start", "/wait", how, "/unix", program),
                               wine_env(), cwd=self.box.root)
        wait_for_wine_to_end()
        return run

    def show_state(self):
        """What the stand-in recorded, and a fresh record for its next start."""
        path = self.box.app_dir / "show-state.txt"
        state = path.read_text()
        path.write_text("")
        self.box.starts_log().unlink()
        return state

    def test_the_program_gets_the_launchers_own_show_state(self):
        self.box.install_program()
        # The stand-in records its show state only when asked to.
        (self.box.app_dir / "show-state.txt").write_text("")
        for how in ("/min", "/max"):
            with self.subTest(how):
                self.start_by_shell(self.box.program, how)
                expected = self.show_state()
                self.assertNotEqual(expected, "none")

                run = self.start_by_shell(self.box.launcher, how)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(self.show_state(), expected)


if __name__ == "__main__":
    unittest.main()
