#!/usr/bin/env bash
# Builds the Linux launcher and opens its window in preview mode. Without a
# display it runs under Xvfb. Extra arguments go to the launcher.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
cmake --preset linux >/dev/null
cmake --build --preset linux --target zelto-launcher linux-tools
# The graphics driver keeps allocations until exit, which the sanitizer build
# would report as leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
args=("$@")
[ "${#args[@]}" -eq 0 ] && args=(--preview)
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" build/linux/zelto-launcher "${args[@]}"
fi
exec build/linux/zelto-launcher "${args[@]}"
