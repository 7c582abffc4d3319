#!/usr/bin/env bash
# Start-up benchmark: the optimised Linux launcher on the path where nothing
# newer is known (probe, release query, start of the program, exit 0), with
# stand-in children that take a fixed time, against the same two children
# run side by side by a shell. Prints the ratio of the mean wall times for
# each child duration, then the launcher's peak resident memory.
#
#   bash bench/startup/run.sh [DURATION_MS ...]     (default: 0 200)
#
# Not a test: nothing here runs in CI.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
durations=("$@")
[ "${#durations[@]}" -eq 0 ] && durations=(0 200)

for tool in hyperfine /usr/bin/time python3; do
  command -v "$tool" >/dev/null || { echo "bench: $tool missing (bash scripts/install-deps.sh)" >&2; exit 1; }
done

cmake --preset linux-release >/dev/null
cmake --build --preset linux-release --target zelto-launcher linux-tools >/dev/null

box="$(mktemp -d "${TMPDIR:-/tmp}/zelto-bench.XXXXXX")"
trap 'rm -rf "$box"' EXIT
app="$box/app"
mkdir -p "$app" "$box/appdata/Zelto" "$box/localappdata" "$box/tmp"
cp build/linux-release/zelto-launcher "$app/"
# The launcher finds "curl.exe" as "curl" in its own folder before PATH, and
# the installed program beside itself.
cp bench/startup/standin-zelto "$app/zelto.exe"
cp bench/startup/standin-curl "$app/curl"
chmod 755 "$app/zelto.exe" "$app/curl"
# The stored version equals the probe's answer: nothing is written.
printf '{\n  "installed_version": "0.2.3"\n}' >"$box/appdata/Zelto/launcher_config.json"
export APPDATA="$box/appdata" LOCALAPPDATA="$box/localappdata" TMPDIR="$box/tmp"

launcher="$app/zelto-launcher"
# The launcher's own query arguments are irrelevant to the stand-in; the shell
# runs the same two programs, side by side, and waits for both.
children="$app/zelto.exe --version >/dev/null & $app/curl >/dev/null & wait"

# A quick check that the launcher takes the path being measured.
ZELTO_BENCH_DELAY_MS=0 "$launcher" || { echo "bench: the launcher did not end with 0" >&2; exit 1; }

# Other work on the machine lengthens every wait for a processor, and the
# launcher has more of them (a thread, the program start) than the shell.
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"

for ms in "${durations[@]}"; do
  export ZELTO_BENCH_DELAY_MS="$ms"
  runs=$(( ms >= 100 ? 30 : 200 ))
  echo "== children of $ms ms each, $runs runs"
  hyperfine -N --warmup 5 --runs "$runs" --export-json "$box/result-$ms.json" \
    -n launcher "$launcher" \
    -n "children side by side (sh)" "sh -c '$children'"
  python3 - "$box/result-$ms.json" "$ms" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
launcher = results["launcher"]["mean"]
children = results["children side by side (sh)"]["mean"]
print(f"ratio at {sys.argv[2]} ms: launcher {launcher * 1000:.1f} ms / children {children * 1000:.1f} ms"
      f" = {launcher / children:.3f}")
PY
done

echo "== peak resident memory of the launcher (children of 0 ms)"
export ZELTO_BENCH_DELAY_MS=0
peak=0
for _ in 1 2 3 4 5; do
  kb=$(/usr/bin/time -v "$launcher" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ {print $2}')
  [ "$kb" -gt "$peak" ] && peak=$kb
done
awk -v kb="$peak" 'BEGIN { printf "peak RSS: %d kB (%.1f MB); goal <= 8 MB\n", kb, kb / 1024 }'
