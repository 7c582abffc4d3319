"""Files dropped beside the launcher never run: the real Windows launcher
under Wine, in a folder that also holds a curl.exe, certutil.exe,
taskkill.exe and powershell.exe of the test's own, and a dwmapi.dll,
d3d11.dll and d3dcompiler_47.dll (tests/helpers/planted_marker.cpp and
planted_dll.cpp), as a web page can leave them in the Downloads folder the
launcher was saved to. Each leaves a marker beside itself if it runs or is
loaded. Wine is told to prefer such native copies of those DLLs, as Windows
does for a library it does not always take from its own folder.

The window opens, the update installs through the system's tools, and the
next start hands over to the new program: no marker appears at any point.
"""

import unittest

from wine_support import BUILD_DIR, wine_env, windows_path_of
from wine_window_session import (NEW_COMPANION, WineWindowSession, new_launcher, new_program)
from e2e_support import make_zip  # noqa: E402 (found through wine_support)
from x_display import UPDATE_BUTTON, wait_until  # noqa: E402

PLANTED_TOOL = BUILD_DIR / "tests" / "planted-marker.exe"
PLANTED_DLL = BUILD_DIR / "tests" / "planted-dll.dll"
TOOLS = ("curl.exe", "certutil.exe", "taskkill.exe", "powershell.exe")
DLLS = ("dwmapi.dll", "d3d11.dll", "d3dcompiler_47.dll")
LATEST_URL = "https://api.github.com/repos/pellam27/Zelto-Releases/releases/latest"


def full_package():
    return make_zip({
        "zelto-0.2.4/zelto-launcher.exe": new_launcher(),
        "zelto-0.2.4/bin/zelto-cli.exe": NEW_COMPANION,
        "zelto-0.2.4/bin/zelto.exe": new_program(),
    })


class WinePlantedFilesTest(WineWindowSession):
    @classmethod
    def env(cls, **changes):
        overrides = wine_env()["WINEDLLOVERRIDES"] + ";" + ",".join(
            name[:-4] for name in DLLS) + "=n,b"
        return super().env(WINEDLLOVERRIDES=overrides, **changes)

    def markers(self, box):
        return sorted(p.name for p in box.app_dir.iterdir()
                      if p.name.endswith((".ran", ".loaded")))

    def test_nothing_planted_beside_the_launcher_runs_and_the_update_goes_through(self):
        box = self.sandbox()
        box.install_old_program()
        for name in TOOLS:
            (box.app_dir / name).write_bytes(PLANTED_TOOL.read_bytes())
        for name in DLLS:
            (box.app_dir / name).write_bytes(PLANTED_DLL.read_bytes())
        self.offer(full_package())

        window = self.open_window(box, "Zelto Update")
        self.assertEqual(self.markers(box), [])
        self.click_update(window, UPDATE_BUTTON)
        self.wait_for_exit()

        self.assertEqual(self.markers(box), [])
        self.assertEqual(box.program.read_bytes(), new_program())
        self.assertEqual(box.companion.read_bytes(), NEW_COMPANION)
        self.assertEqual(box.launcher.read_bytes(), new_launcher())
        self.assertTrue(wait_until(lambda: box.starts(), 30), box.output())
        self.assertEqual(box.starts(), [windows_path_of(box.app_dir)])

        # The next start finds nothing newer and hands over at once.
        (box.app_dir / "version-answer.txt").write_text("0.2.4")
        box.starts_log().unlink()
        run = self.run_launcher(box)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertTrue(wait_until(lambda: box.starts(), 30))
        self.assertEqual(self.markers(box), [])
        self.assertEqual(self.asked().count(LATEST_URL), 2)
        for name in TOOLS + DLLS:
            self.assertTrue((box.app_dir / name).exists(), name)


if __name__ == "__main__":
    unittest.main()
