#!/usr/bin/env bash
# Builds the libFuzzer targets (preset `fuzz`, clang) and runs each one for
# SECONDS (default 60), one after the other, over its checked-in corpus
# (tests/fuzz/corpus/<target>/) and the inputs earlier runs found
# (build/fuzz/tests/fuzz/work/<target>/corpus/). A crash stops with the input
# in build/fuzz/tests/fuzz/work/<target>/artifacts/: fix the fault, then keep
# that input in the target's corpus.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
seconds="${1:-60}"
case "$seconds" in
  '' | *[!0-9]*) echo "usage: scripts/fuzz.sh [SECONDS]" >&2; exit 2 ;;
esac

bash scripts/install-deps.sh
cmake --preset fuzz -DZELTO_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
ctest --test-dir build/fuzz --output-on-failure
