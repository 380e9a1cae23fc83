#!/usr/bin/env bash
# Speed and memory of saved reports: a report of 100,000 simple 9 mm labels
# written by quillmark-batch --json, opened as the preview's Open does
# (median time, target < 1.5 s; peak memory of the whole process, target
# < 100 MB) and saved again (median, target < 1 s); and a 1 GB file refused
# by its size (median, target < 1 ms). Prints the figures and one PASS/FAIL
# line per target; exits 1 when a target is missed.
#
#   scripts/bench-report.sh     (BUILD_DIR=build-bench RUNS=5 LABELS=100000 JOBS=4)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build-bench}
RUNS=${RUNS:-5}
N=${LABELS:-100000}
JOBS=${JOBS:-4}
MAX_OPEN_MS=1500
MAX_RSS_MB=100
MAX_SAVE_MS=1000
MAX_REFUSE_US=1000

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_BENCH=ON >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target quillmark-batch bench_report_open >/dev/null
OPEN=$BUILD/bench/bench_report_open

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seq -f 'CBG-KBTX OFSO %06g (24)' 1 "$N" | "$BUILD/quillmark-batch" simple --json >"$work/labels.qmreport"
truncate -s 1G "$work/huge.qmreport"   # sparse: no room taken on the disk

open_line=$("$OPEN" "$work/labels.qmreport" "$RUNS" --save "$work")
/usr/bin/time -v -o "$work/time" "$OPEN" "$work/labels.qmreport" 1 >/dev/null
peak_kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time")
refuse_line=$("$OPEN" "$work/huge.qmreport" 101)
size_mb=$(du -m --apparent-size "$work/labels.qmreport" | cut -f1)

echo "$N labels, $size_mb MB: $open_line"
echo "1 GB file: $refuse_line"
awk -v o="$open_line" -v r="$refuse_line" -v m="$peak_kb" \
    -v maxo="$MAX_OPEN_MS" -v maxm="$MAX_RSS_MB" -v maxs="$MAX_SAVE_MS" -v maxr="$MAX_REFUSE_US" '
function after(s, key,   i) { i = index(s, key); return i ? substr(s, i + length(key)) + 0 : -1 }
function check(what, v, max, unit) {
  if (v >= 0 && v < max) printf "PASS %s: %.1f %s, target < %d %s\n", what, v, unit, max, unit
  else { printf "FAIL %s: %.1f %s, target < %d %s\n", what, v, unit, max, unit; ok = 0 }
}
BEGIN {
  ok = 1
  check("open", after(o, "cells in "), maxo, "ms")
  check("peak memory of an open", m / 1024, maxm, "MB")
  check("save", after(o, "saved in "), maxs, "ms")
  check("1 GB refused", after(r, "refused in "), maxr, "us")
  exit !ok
}'
