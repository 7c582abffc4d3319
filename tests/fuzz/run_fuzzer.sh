#!/usr/bin/env bash
# Runs one fuzz target: BINARY SEEDS WORK.
# SEEDS is the checked-in corpus, only read; new inputs go to WORK/corpus and
# a crashing input to WORK/artifacts. ZELTO_FUZZ_SECONDS (default 3) is how
# long it fuzzes after replaying both corpora.
set -euo pipefail
binary="$1" seeds="$2" work="$3"
seconds="${ZELTO_FUZZ_SECONDS:-3}"
mkdir -p "$work/corpus" "$work/artifacts"
options=(-max_total_time="$seconds" -timeout=10 -max_len=4096 -print_final_stats=1
         -artifact_prefix="$work/artifacts/")
dict="$(dirname "$seeds")/../$(basename "$seeds").dict"
if [ -f "$dict" ]; then options+=(-dict="$dict"); fi
if ! "$binary" "${options[@]}" "$work/corpus" "$seeds"; then
  echo "run_fuzzer: $(basename "$binary") failed; keep the input from $work/artifacts/ in $seeds/" >&2
  exit 1
fi
