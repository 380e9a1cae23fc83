#!/usr/bin/env bash
# Speed and memory of quillmark-batch on 10,000 simple 9 mm labels to one PDF,
# next to bench/reference_pangocairo, a bare pangocairo program doing the same
# work. Targets: at most 1.5 times the reference's time, peak memory at most
# 40 MB. Prints the figures and one PASS/FAIL line per target; exits 1 when a
# target is missed.
#
#   scripts/bench.sh            (BUILD_DIR=build-bench RUNS=5 LABELS=10000 JOBS=4)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build-bench}
RUNS=${RUNS:-5}
N=${LABELS:-10000}
JOBS=${JOBS:-4}
MAX_RATIO=1.5
MAX_RSS_MB=40

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_BENCH=ON >/dev/null
targets="quillmark-batch reference_pangocairo"
ninja -C "$BUILD" -t targets all 2>/dev/null | grep -q '^bench_simple_labels:' && targets="$targets bench_simple_labels"
cmake --build "$BUILD" -j "$JOBS" --target $targets >/dev/null
BATCH=$BUILD/quillmark-batch
REF=$BUILD/bench/reference_pangocairo

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seq -f 'CBG-KBTX OFSO %04g (24)' 1 "$N" >"$work/in.txt"
# A first pass of each warms the font caches and checks the output.
for prog in batch ref; do
  if [ $prog = batch ]; then "$BATCH" simple --size 9mm --pdf "$work/out.pdf" <"$work/in.txt"
  else "$REF" "$work/out.pdf" <"$work/in.txt" 2>/dev/null; fi
  if command -v pdfinfo >/dev/null; then
    pages=$(pdfinfo "$work/out.pdf" | awk '/^Pages:/ {print $2}')
    [ "$pages" = "$N" ] || { echo "$prog made $pages pages, not $N" >&2; exit 1; }
  fi
done

# once NAME INPUT CMD...: one timed run; prints "nanoseconds peak_rss_kb".
once() {
  local name=$1 input=$2 s e; shift 2
  s=$(date +%s%N)
  /usr/bin/time -f %M -o "$work/rss" "$@" <"$input" >/dev/null 2>"$work/err" ||
    { echo "$name failed:" >&2; cat "$work/err" >&2; exit 1; }
  e=$(date +%s%N)
  echo "$((e - s)) $(tail -n 1 "$work/rss")"
}
# The programs take turns, so a busy machine slows both alike.
for ((r = 0; r < RUNS; r++)); do
  once quillmark-batch "$work/in.txt" "$BATCH" simple --size 9mm --pdf "$work/out.pdf" >>"$work/batch"
  once reference "$work/in.txt" "$REF" "$work/out.pdf" >>"$work/ref"
  once "quillmark-batch --version" /dev/null "$BATCH" --version >>"$work/batch-start"
  once "reference without labels" /dev/null "$REF" "$work/empty.pdf" >>"$work/ref-start"
done
# median seconds and the highest peak of a series
summary() { sort -n "$1" | awk '{ t[NR] = $1; if ($2 > m) m = $2 } END { printf "%.6f %d\n", t[int((NR + 1) / 2)] / 1e9, m }'; }
read -r b_total b_rss < <(summary "$work/batch")
read -r r_total r_rss < <(summary "$work/ref")
read -r b_start _ < <(summary "$work/batch-start")
read -r r_start _ < <(summary "$work/ref-start")

awk -v n="$N" -v runs="$RUNS" -v bt="$b_total" -v br="$b_rss" -v bs="$b_start" \
    -v rt="$r_total" -v rr="$r_rss" -v rs="$r_start" -v maxr="$MAX_RATIO" -v maxm="$MAX_RSS_MB" '
BEGIN {
  printf "%d simple 9 mm labels to one PDF, median of %d runs\n", n, runs
  printf "  %-22s %9s %14s %10s %10s\n", "", "total s", "per label us", "start-up s", "peak MB"
  printf "  %-22s %9.3f %14.1f %10.4f %10.1f\n", "quillmark-batch", bt, (bt - bs) / n * 1e6, bs, br / 1024
  printf "  %-22s %9.3f %14.1f %10.4f %10.1f\n", "reference_pangocairo", rt, (rt - rs) / n * 1e6, rs, rr / 1024
  ratio = bt / rt
  printf "  ratio (total time): %.2fx (per label: %.2fx)\n", ratio, (bt - bs) / (rt - rs)
  printf "%s time: %.2fx the reference, target <= %.1fx\n", ratio <= maxr ? "PASS" : "FAIL", ratio, maxr
  printf "%s memory: peak %.1f MB, target <= %d MB\n", br / 1024 <= maxm ? "PASS" : "FAIL", br / 1024, maxm
  exit !(ratio <= maxr && br / 1024 <= maxm)
}' && ok=0 || ok=1

if [ -x "$BUILD/bench/bench_simple_labels" ] && [ "${SKIP_GBENCH:-0}" != 1 ]; then
  echo
  echo "Core library, per label (bench_simple_labels):"
  "$BUILD/bench/bench_simple_labels" --benchmark_filter='/10000$' 2>/dev/null | sed -n '/^BM_/p'
fi
exit $ok
