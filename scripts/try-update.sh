#!/usr/bin/env bash
# Runs the Linux launcher against a local release service that offers a newer
# release, in a sandbox folder: press the update button and watch it install.
# Without a display the script presses the button itself and reports.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
cmake --preset linux >/dev/null
cmake --build --preset linux --target zelto-launcher linux-tools
export ZELTO_BUILD_DIR="$root/build/linux"
if [ -z "${DISPLAY:-}" ]; then
  # Nothing could be seen or clicked: the script presses the button itself
  # under Xvfb, saves screenshots before and after, and reports.
  exec python3 scripts/try_update.py --headless "$root/build/screenshots" "$@"
fi
exec python3 scripts/try_update.py "$@"
