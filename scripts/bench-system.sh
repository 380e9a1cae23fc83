#!/usr/bin/env bash
# Speed and memory of the system shelf kinds. A 7-page SAS-D job to JSON on
# stdout: median whole-process time of quillmark-batch (target < 100 ms) and
# its peak memory (target < 40 MB, from /usr/bin/time -v); and OK in the
# SAS-D dialog to the preview shown on a private X server (median, target
# < 0.5 s). Prints the figures and one PASS/FAIL line per target; exits 1
# when a target is missed.
#
#   scripts/bench-system.sh     (BUILD_DIR=build-bench RUNS=21 JOBS=4)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build-bench}
RUNS=${RUNS:-21}
JOBS=${JOBS:-4}
MAX_MS=100
MAX_RSS_MB=40
MAX_PREVIEW_MS=500

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_BENCH=ON >/dev/null
targets=quillmark-batch
ninja -C "$BUILD" -t targets all 2>/dev/null | grep -q '^bench_system_kinds:' && targets="$targets bench_system_kinds"
cmake --build "$BUILD" -j "$JOBS" --target $targets >/dev/null
BATCH=$BUILD/quillmark-batch

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
job=(sas-d Shelf=3 NodeID=SKN+001 NodeIP=192.168.1.91 VLAN=2 Circuit=TML1005635 Serial=WS2637997
     Faults=10214 --json)
# A first run warms the font caches and checks the job.
"$BATCH" "${job[@]}" >"$work/out.json"
pages=$(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))["pages"]))' "$work/out.json")
[ "$pages" = 7 ] || { echo "the job made $pages pages, not 7" >&2; exit 1; }

for ((r = 0; r < RUNS; r++)); do
  s=$(date +%s%N)
  /usr/bin/time -v -o "$work/time" "$BATCH" "${job[@]}" >/dev/null
  e=$(date +%s%N)
  echo "$(((e - s) / 1000)) $(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time")" >>"$work/runs"
done
read -r median_us peak_kb < <(sort -n "$work/runs" |
  awk '{ t[NR] = $1; if ($2 > m) m = $2 } END { print t[int((NR + 1) / 2)], m }')

preview_ms=
if [ -x "$BUILD/bench/bench_system_kinds" ]; then
  preview_ms=$(NO_AT_BRIDGE=1 tests/fixtures/with_xvfb.sh "$BUILD/bench/bench_system_kinds" \
      --benchmark_format=csv 2>/dev/null | awk -F, '/_median"?,/ { print $3 }')
fi

awk -v runs="$RUNS" -v t="$median_us" -v m="$peak_kb" -v p="$preview_ms" \
    -v maxt="$MAX_MS" -v maxm="$MAX_RSS_MB" -v maxp="$MAX_PREVIEW_MS" '
BEGIN {
  ok = 1
  printf "sas-d, 7 labels, --json: median of %d runs %.1f ms, peak memory %.1f MB\n", runs, t / 1000, m / 1024
  if (t / 1000 < maxt) printf "PASS time: %.1f ms, target < %d ms\n", t / 1000, maxt
  else { printf "FAIL time: %.1f ms, target < %d ms\n", t / 1000, maxt; ok = 0 }
  if (m / 1024 < maxm) printf "PASS memory: %.1f MB, target < %d MB\n", m / 1024, maxm
  else { printf "FAIL memory: %.1f MB, target < %d MB\n", m / 1024, maxm; ok = 0 }
  if (p == "") { print "SKIP OK to preview: bench_system_kinds not built (Google Benchmark missing?)" }
  else if (p < maxp) printf "PASS OK to preview shown: median %.1f ms, target < %d ms\n", p, maxp
  else { printf "FAIL OK to preview shown: median %.1f ms, target < %d ms\n", p, maxp; ok = 0 }
  exit !ok
}'
