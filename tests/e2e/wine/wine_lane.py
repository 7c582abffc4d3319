"""The Wine lane behind launcher_windows.Lane: programs start through Wine,
as the user Wine runs as (wine_support), and windows are found by title."""

from wine_support import WINE_TIMEOUT, wine_command
from launcher_windows import Lane  # noqa: E402 (found through wine_support's path)


class WineLane(Lane):
    """Windows programs under Wine; `env(**changes)` gives their environment,
    the test's display among it."""

    timeout = WINE_TIMEOUT

    def __init__(self, env):
        self._env = env

    def command(self, program, *args):
        return wine_command("wine", program, *args)

    def env(self, **changes):
        return self._env(**changes)

    def window_search(self, title):
        return ["--name", f"^{title}$"]
