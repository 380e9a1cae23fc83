#!/usr/bin/env bash
# Speed of block strips whose name is one long unbroken text, in the strips'
# narrow wrapping cells: a general 2 Mbps job of 320 ports (32 strips, 3 A4
# pages), median of RUNS runs of quillmark-batch:
#   - SysName of 100,000 characters to PDF      target <= 2 s
#   - the same to PNG (300 dpi)                 target <= 3 s
# with 1,000 and 16,000 characters for comparison, then the core library's
# share per page and text (bench/bench_long_text). Prints the figures and one
# PASS/FAIL line per target; exits 1 when a target is missed.
#
#   scripts/bench-long-text.sh        (BUILD_DIR=build-bench RUNS=3 JOBS=4)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build-bench}
RUNS=${RUNS:-3}
JOBS=${JOBS:-4}

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_BENCH=ON >/dev/null
targets=quillmark-batch
all_targets=$(ninja -C "$BUILD" -t targets all 2>/dev/null || true)
case $'\n'$all_targets in *$'\n'bench_long_text:*) targets="$targets bench_long_text" ;; esac
cmake --build "$BUILD" -j "$JOBS" --target $targets >/dev/null
BATCH=$BUILD/quillmark-batch

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name() { head -c "$1" /dev/zero | tr '\0' A; }

# seconds NAME OUTPUT...: median wall time of RUNS runs of the job.
seconds() {
  local chars=$1 s e; shift
  local text; text=$(name "$chars")
  : >"$work/times"
  for ((r = 0; r < RUNS; r++)); do
    rm -rf "$work/png"
    s=$(date +%s%N)
    "$BATCH" general-2mbps "SysName=$text" SysPos=X TotalPorts=320 "$@" >/dev/null 2>"$work/err" ||
      { echo "the job failed:" >&2; cat "$work/err" >&2; exit 1; }
    e=$(date +%s%N)
    echo "$((e - s))" >>"$work/times"
  done
  sort -n "$work/times" | awk '{ t[NR] = $1 } END { printf "%.3f\n", t[int((NR + 1) / 2)] / 1e9 }'
}

echo "General 2 Mbps, 320 ports (32 strips), SysName of N characters A, median of $RUNS runs"
printf "  %-12s %9s %9s\n" "N" "PDF s" "PNG s"
for n in 1000 16000 100000; do
  pdf=$(seconds $n --pdf "$work/out.pdf")
  png=$(seconds $n --png "$work/png")
  printf "  %-12s %9s %9s\n" "$n" "$pdf" "$png"
done
pages=$(pdfinfo "$work/out.pdf" | awk '/^Pages:/ {print $2}')
[ "$pages" = 3 ] || { echo "out.pdf has $pages pages, not 3" >&2; exit 1; }

ok=0
awk -v p="$pdf" -v g="$png" 'BEGIN {
  printf "%s 100,000 characters to PDF: %.2f s, target <= 2 s\n", p <= 2 ? "PASS" : "FAIL", p
  printf "%s 100,000 characters to PNG: %.2f s, target <= 3 s\n", g <= 3 ? "PASS" : "FAIL", g
  exit !(p <= 2 && g <= 3)
}' || ok=1

if [ -x "$BUILD/bench/bench_long_text" ]; then
  echo
  echo "Core library, one strip page (bench_long_text; kind 0 one word, 1 words, 2 lines not wrapped):"
  "$BUILD/bench/bench_long_text" 2>/dev/null | sed -n '/^BM_/p'
fi
exit $ok
