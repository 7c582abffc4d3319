#!/usr/bin/env bash
# Builds the Linux launcher and opens its window in preview mode. Without a
# display it draws the window under Xvfb, saves a screenshot, prints where,
# and ends. Extra arguments go to the launcher.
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
  # Nothing could be seen or clicked: draw the window once under Xvfb, save
  # a screenshot and end.
  exec python3 scripts/preview_headless.py build/linux/zelto-launcher \
    "$root/build/screenshots/run-preview.png" "${args[@]}"
fi
exec build/linux/zelto-launcher "${args[@]}"
