"""The shipped Windows executable: format, subsystem, imports and resources.

The launcher must run on a bare Windows installation, so it may import only
DLLs that Windows itself provides, and the start-up path must not pull in a
graphics library (those are loaded only when the window opens).
"""

import os
import shutil
import subprocess
import unittest
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parents[2]
BUILD_DIR = Path(os.environ.get("ZELTO_WINDOWS_BUILD_DIR", SOURCE_DIR / "build" / "windows"))
LAUNCHER = BUILD_DIR / "zelto-launcher.exe"
RELEASE_TOOL = BUILD_DIR / "tools" / "release" / "zelto-release.exe"
OBJDUMP = shutil.which("x86_64-w64-mingw32-objdump")

SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "dwmapi.dll",
               "msvcrt.dll", "advapi32.dll", "ole32.dll", "shcore.dll"}
# Of those, the ones Windows always takes from its own folder (its known DLLs).
# Any other DLL the launcher imported would be looked for in the launcher's
# folder first, before main runs, where a file dropped beside it would load.
KNOWN_DLLS = SYSTEM_DLLS - {"dwmapi.dll"}


def imported_dlls(headers):
    """The DLL names in `objdump -p` output, in lower case."""
    return {line.split(":", 1)[1].strip().lower()
            for line in headers.splitlines() if "DLL Name:" in line}


@unittest.skipUnless(OBJDUMP, "MinGW binutils are needed")
class WindowsBinary(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.headers = subprocess.run([OBJDUMP, "-p", str(LAUNCHER)], check=True,
                                     capture_output=True, text=True).stdout
        cls.data = LAUNCHER.read_bytes()

    def test_is_a_64_bit_gui_program(self):
        self.assertIn("file format pei-x86-64", self.headers)
        self.assertRegex(self.headers, r"Subsystem\s+00000002\s+\(Windows GUI\)")

    def test_imports_only_known_system_dlls_and_no_graphics_library(self):
        imports = imported_dlls(self.headers)
        self.assertTrue(imports)
        self.assertLessEqual(imports, KNOWN_DLLS, "unexpected DLLs imported")
        self.assertFalse({name for name in imports if name.startswith(("d3d", "dxgi", "opengl"))})

    def test_carries_version_record_and_manifest(self):
        for text in ("CompanyName", "Zelto", "ProductName", "Zelto Launcher", "FileDescription",
                     "Zelto Launcher & Auto-Updater", "FileVersion", "0.2.3", "ProductVersion"):
            self.assertIn(text.encode("utf-16-le"), self.data, text)
        for text in (b'level="asInvoker"', b"PerMonitorV2", b"<activeCodePage", b">UTF-8<"):
            self.assertIn(text, self.data)

    def test_is_stripped_and_its_symbols_lie_beside_it(self):
        self.assertNotIn(".debug_", self.sections(LAUNCHER))
        symbols = subprocess.run([OBJDUMP, "-t", str(LAUNCHER)], check=True, capture_output=True,
                                 text=True, timeout=60).stdout
        self.assertIn("no symbols", symbols)
        debug_file = LAUNCHER.with_name(LAUNCHER.name + ".debug")
        self.assertIn(".debug_info", self.sections(debug_file))
        # The program names the file (then padding and a checksum).
        self.assertIn(b"zelto-launcher.exe.debug\0", self.data)

    @staticmethod
    def sections(path):
        return subprocess.run([OBJDUMP, "-h", str(path)], check=True, capture_output=True,
                              text=True, timeout=60).stdout

    def test_carries_the_icon_in_seven_png_sizes(self):
        # Each image of the icon group is stored as a whole PNG file; read the
        # size from each embedded PNG header.
        sizes = set()
        start = 0
        while (start := self.data.find(b"\x89PNG\r\n\x1a\n", start)) != -1:
            ihdr = self.data[start + 8:start + 8 + 25]
            if ihdr[4:8] == b"IHDR":
                width = int.from_bytes(ihdr[8:12], "big")
                height = int.from_bytes(ihdr[12:16], "big")
                if width == height:
                    sizes.add(width)
            start += 8
        self.assertLessEqual({16, 24, 32, 48, 64, 128, 256}, sizes)


@unittest.skipUnless(OBJDUMP, "MinGW binutils are needed")
class ReleaseToolBinary(unittest.TestCase):
    """Publishers copy zelto-release.exe on its own: zlib and minizip are
    compiled into it, never imported from a DLL that Windows lacks."""

    def test_imports_only_system_dlls(self):
        if not RELEASE_TOOL.exists():
            self.skipTest(f"{RELEASE_TOOL} is not built")
        headers = subprocess.run([OBJDUMP, "-p", str(RELEASE_TOOL)], check=True,
                                 capture_output=True, text=True).stdout
        imports = imported_dlls(headers)
        self.assertIn("kernel32.dll", imports)
        self.assertLessEqual(imports, SYSTEM_DLLS, "unexpected DLLs imported")


if __name__ == "__main__":
    unittest.main()
