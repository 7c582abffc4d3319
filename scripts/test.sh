#!/usr/bin/env bash
# Builds both targets and runs every test: natively (with sanitizers), the
# Windows build under Wine, and a few seconds of each fuzz target.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
jobs="$(nproc)"

# The Windows tests' curl.exe takes minutes to build the first time (later
# runs find it cached): built meanwhile, on one core, while the Linux side runs.
mkdir -p build
bash scripts/build-test-curl.sh --jobs 1 >build/test-curl.log 2>&1 &
curl_build=$!
# Should a step below fail, the build still ends before this script does.
trap 'wait "$curl_build" 2>/dev/null || true' EXIT

cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs"
ctest --test-dir build/linux --output-on-failure -j "$jobs"

if ! wait "$curl_build"; then
  cat build/test-curl.log >&2
  exit 1
fi
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
ctest --test-dir build/windows --output-on-failure

# The fuzz targets, briefly: each replays its corpus, then fuzzes for 3 s.
cmake --preset fuzz -DZELTO_FUZZ_SECONDS=3 >/dev/null
cmake --build --preset fuzz -j "$jobs"
ctest --test-dir build/fuzz --output-on-failure -j "$jobs"
