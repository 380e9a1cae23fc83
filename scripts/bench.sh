#!/usr/bin/env bash
# Speed and memory of quillmark-batch, whole process, next to
# bench/reference_pangocairo: a bare pangocairo program that makes the same
# 9 mm label pages with the least work possible (one shaping per label, no
# layout width, centred by hand; its pages are pixel-identical to ours).
#
# Targets (medians of paired runs; the two programs take turns, so that a
# busy machine slows both alike):
#   10,000 and 100,000 simple 9 mm labels to PDF   <= 1.10 x the reference
#   one fibre job (3m-drawer, 4 labels) to PDF     <= 1.20 x the reference's one label
#   peak memory, 100,000 labels to PDF             <= 1.5 x the reference's
#   peak memory, 100,000 labels to JSON            <= 40 MB
#   10,000 labels to PNG (300 dpi)                 <= 0.5 x the wall time of the
#     reference writing them one by one with cairo_surface_write_to_png; <= 40 MB
# Prints a table and one PASS/FAIL line per target; exits 1 when one is
# missed. ICOUNT=1 adds instruction counts (callgrind) for the 10,000 labels,
# which a loaded machine does not disturb.
#
#   scripts/bench.sh        (BUILD_DIR=build-bench RUNS=5 JOBS=4 ICOUNT=0)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build-bench}
RUNS=${RUNS:-5}
JOBS=${JOBS:-4}

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_BENCH=ON >/dev/null
targets="quillmark-batch reference_pangocairo"
# (The list is read whole: grep -q would stop reading and, under pipefail,
# ninja's SIGPIPE would fail the pipeline at random.)
all_targets=$(ninja -C "$BUILD" -t targets all 2>/dev/null || true)
case $'\n'$all_targets in *$'\n'bench_simple_labels:*) targets="$targets bench_simple_labels" ;; esac
cmake --build "$BUILD" -j "$JOBS" --target $targets >/dev/null
BATCH=$BUILD/quillmark-batch
REF=$BUILD/bench/reference_pangocairo

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seq -f 'CBG-KBTX OFSO %04g (24)' 1 10000 >"$work/10k.txt"
seq -f 'CBG-KBTX OFSO %04g (24)' 1 100000 >"$work/100k.txt"
echo 'CBG-KBTX OFSO 0001 (24)' >"$work/1.txt"
FIBRE=(3m-drawer StacA=CBG StacB=KBTX CableID=1 Fibers=24 Distance=12.5 DrawerNo=2 RemStac=ABC RemStartFib=1
       RemFibers=12 --pdf "$work/fibre.pdf")

# A first pass of each warms the font caches and checks the output.
"$BATCH" simple --size 9mm --pdf "$work/b.pdf" <"$work/10k.txt"
"$REF" "$work/r.pdf" <"$work/10k.txt" 2>/dev/null
"$BATCH" "${FIBRE[@]}" 2>/dev/null
if command -v pdfinfo >/dev/null; then
  for f in b r; do
    pages=$(pdfinfo "$work/$f.pdf" | awk '/^Pages:/ {print $2}')
    [ "$pages" = 10000 ] || { echo "$f.pdf has $pages pages, not 10000" >&2; exit 1; }
  done
fi
# The yardstick makes the same pages, pixel for pixel (the first 50 at 600 dpi).
if command -v pdftoppm >/dev/null; then
  mkdir "$work/px"
  pdftoppm -r 600 -gray -l 50 "$work/b.pdf" "$work/px/b"
  pdftoppm -r 600 -gray -l 50 "$work/r.pdf" "$work/px/r"
  for f in "$work"/px/b-*.pgm; do
    cmp -s "$f" "${f/\/b-//r-}" || { echo "the reference's page ${f##*-} differs from ours" >&2; exit 1; }
  done
  rm -r "$work/px"
fi

# once OUT INPUT CMD...: one timed run; appends "seconds peak_rss_kb" to OUT.
once() {
  local out=$1 input=$2 s e; shift 2
  s=$EPOCHREALTIME
  /usr/bin/time -f %M -o "$work/rss" "$@" <"$input" >/dev/null 2>"$work/err" ||
    { echo "$* failed:" >&2; cat "$work/err" >&2; exit 1; }
  e=$EPOCHREALTIME
  echo "$s $e $(tail -n 1 "$work/rss")" | awk '{ printf "%.6f %d\n", $2 - $1, $3 }' >>"$work/$out"
}
# pair NAME INPUT_B INPUT_R CMD_B... -- CMD_R...: one run of each, in turns.
pair() {
  local name=$1 ib=$2 ir=$3 r; shift 3
  local b=() ref=()
  while [ "$1" != -- ]; do b+=("$1"); shift; done
  shift
  ref=("$@")
  for ((r = 0; r < RUNS; r++)); do
    if ((r % 2)); then once "$name.ref" "$ir" "${ref[@]}"; once "$name.b" "$ib" "${b[@]}"
    else once "$name.b" "$ib" "${b[@]}"; once "$name.ref" "$ir" "${ref[@]}"; fi
  done
}
pair 10k "$work/10k.txt" "$work/10k.txt" "$BATCH" simple --size 9mm --pdf "$work/b.pdf" -- "$REF" "$work/r.pdf"
pair 100k "$work/100k.txt" "$work/100k.txt" "$BATCH" simple --size 9mm --pdf "$work/b.pdf" -- "$REF" "$work/r.pdf"
pair fibre /dev/null "$work/1.txt" "$BATCH" "${FIBRE[@]}" -- "$REF" "$work/r.pdf"
pair start /dev/null /dev/null "$BATCH" --version -- "$REF" "$work/r.pdf"
mkdir -p "$work/rpng"
pair png10k "$work/10k.txt" "$work/10k.txt" "$BATCH" simple --size 9mm --png "$work/bpng" -- "$REF" --png "$work/rpng"
for ((r = 0; r < RUNS; r++)); do
  once json100k "$work/100k.txt" "$BATCH" simple --size 9mm --json
done

# median seconds, highest peak; and the median of the runs' ratios
stat() { sort -n "$1" | awk '{ t[NR] = $1; if ($2 > m) m = $2 } END { printf "%.6f %.1f\n", t[int((NR + 1) / 2)], m / 1024 }'; }
ratio() { paste -d' ' "$work/$1.b" "$work/$1.ref" | awk '{ print $1 / $3 }' | sort -n |
          awk '{ r[NR] = $1 } END { printf "%.3f\n", r[int((NR + 1) / 2)] }'; }

{
  printf '%-34s %10s %10s %10s %9s %9s\n' "whole process, median of $RUNS" "ours s" "floor s" "ratio" "ours MB" "floor MB"
  for t in 10k 100k fibre start png10k; do
    read -r bt bm < <(stat "$work/$t.b")
    read -r rt rm < <(stat "$work/$t.ref")
    case $t in
      10k) what="10,000 labels to PDF" ;;
      100k) what="100,000 labels to PDF" ;;
      fibre) what="fibre job (4) / floor's 1 label" ;;
      start) what="start-up (--version / 0 labels)" ;;
      png10k) what="10,000 labels to PNG" ;;
    esac
    printf '%-34s %10.4f %10.4f %9.3fx %9.1f %9.1f\n' "$what" "$bt" "$rt" "$(ratio $t)" "$bm" "$rm"
    echo "$t $(ratio $t) $bm $(awk -v b="$bm" -v r="$rm" 'BEGIN { printf "%.3f", b / r }')" >>"$work/summary"
  done
  read -r jt jm < <(stat "$work/json100k")
  printf '%-34s %10.4f %10s %10s %9.1f\n' "100,000 labels to JSON" "$jt" "" "" "$jm"
  echo "json $jm" >>"$work/summary"
} | tee "$work/table"

ok=0
check() {   # check WHAT VALUE LIMIT UNIT
  if awk -v v="$2" -v l="$3" 'BEGIN { exit !(v <= l) }'; then echo "PASS $1: $2$4 (target <= $3$4)"
  else echo "FAIL $1: $2$4 (target <= $3$4)"; ok=1; fi
}
get() { awk -v k="$1" -v f="$2" '$1 == k { print $f }' "$work/summary"; }
check "10,000 labels to PDF" "$(get 10k 2)" 1.10 x
check "100,000 labels to PDF" "$(get 100k 2)" 1.10 x
check "one fibre job" "$(get fibre 2)" 1.20 x
check "memory, 100,000 labels to PDF" "$(get 100k 4)" 1.5 "x the floor's"
check "10,000 labels to PNG" "$(get png10k 2)" 0.5 x
check "memory, 10,000 labels to PNG" "$(get png10k 3)" 40 " MB"
check "memory, 100,000 labels to JSON" "$(get json 2)" 40 " MB"

if [ "${ICOUNT:-0}" = 1 ] && command -v valgrind >/dev/null; then
  icount() { valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null <"$work/10k.txt" |
             awk '/Collected/ { print $NF }'; }
  bi=$(icount "$BATCH" simple --size 9mm --pdf "$work/b.pdf")
  ri=$(icount "$REF" "$work/r.pdf")
  awk -v b="$bi" -v r="$ri" 'BEGIN { printf "instructions, 10,000 labels to PDF: ours %.0f M, floor %.0f M, ratio %.3fx\n", b / 1e6, r / 1e6, b / r }'
fi

if [ -x "$BUILD/bench/bench_simple_labels" ] && [ "${SKIP_GBENCH:-0}" != 1 ]; then
  echo
  echo "Core library, per label (bench_simple_labels):"
  "$BUILD/bench/bench_simple_labels" --benchmark_filter='/10000$' 2>/dev/null | sed -n '/^BM_/p'
fi
exit $ok
