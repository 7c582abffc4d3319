#!/usr/bin/env bash
# Builds both targets and runs every test: natively (with sanitizers), the
# Windows build under Wine, and a few seconds of each fuzz target.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
jobs="$(nproc)"

cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs"
ctest --test-dir build/linux --output-on-failure -j "$jobs"

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
ctest --test-dir build/windows --output-on-failure

# The fuzz targets, briefly: each replays its corpus, then fuzzes for 3 s.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
ctest --test-dir build/fuzz --output-on-failure -j "$jobs"
