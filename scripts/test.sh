#!/usr/bin/env bash
# Builds both targets and runs every test: natively (with sanitizers), the
# Windows build under Wine, and a few seconds of each fuzz target. Prints how
# long each phase took, at the end (also when a phase fails).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

phases=()
phase_start=$SECONDS
# Ends the phase named $1: keeps its time for the summary and shows it now.
phase_done() {
  local took=$((SECONDS - phase_start))
  phases+=("$(printf '%-34s %3d min %02d s' "$1" $((took / 60)) $((took % 60)))")
  echo "test.sh: $1 took ${took} s" >&2
  phase_start=$SECONDS
}
summary() {
  local line
  echo "test.sh: time per phase" >&2
  for line in "${phases[@]}"; do echo "  $line" >&2; done
  printf '  %-34s %3d min %02d s\n' "all" $((SECONDS / 60)) $((SECONDS % 60)) >&2
}

bash scripts/install-deps.sh
phase_done "deps"

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
jobs="$(nproc)"

# The Windows tests' curl.exe takes minutes to build the first time (later
# runs find it cached): built meanwhile, on one core, while the Linux side runs.
mkdir -p build
curl_seconds=build/test-curl.seconds
rm -f "$curl_seconds"
(
  started=$SECONDS
  bash scripts/build-test-curl.sh --jobs 1 >build/test-curl.log 2>&1
  echo $((SECONDS - started)) >"$curl_seconds"
) &
curl_build=$!
# Should a step below fail, the build still ends before this script does.
trap 'wait "$curl_build" 2>/dev/null || true; summary' EXIT

cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs"
phase_done "Linux build"
ctest --test-dir build/linux --output-on-failure -j "$jobs"
phase_done "Linux tests"

if ! wait "$curl_build"; then
  cat build/test-curl.log >&2
  exit 1
fi
phase_done "waiting for curl.exe"
phases+=("$(printf '%-34s %3d min %02d s' "  (curl.exe, beside the Linux phase)" \
  $(($(cat "$curl_seconds") / 60)) $(($(cat "$curl_seconds") % 60)))")

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
phase_done "Windows build"
# In parallel too: each Wine entry runs in a prefix of its own (wine_support.py).
ctest --test-dir build/windows --output-on-failure -j "$jobs"
phase_done "Windows tests (Wine)"

# The fuzz targets, briefly: each replays its corpus, then fuzzes for 3 s.
cmake --preset fuzz -DZELTO_FUZZ_SECONDS=3 >/dev/null
cmake --build --preset fuzz -j "$jobs"
ctest --test-dir build/fuzz --output-on-failure -j "$jobs"
phase_done "fuzz build and smoke"
