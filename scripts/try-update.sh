#!/usr/bin/env bash
# Runs the Linux launcher against a local release service that offers a newer
# release, in a sandbox folder: press the update button and watch it install.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
cmake --preset linux >/dev/null
cmake --build --preset linux --target zelto-launcher linux-tools
export ZELTO_BUILD_DIR="$root/build/linux"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" python3 scripts/try_update.py "$@"
fi
exec python3 scripts/try_update.py "$@"
