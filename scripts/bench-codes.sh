#!/usr/bin/env bash
# Labels with QR codes: N simple labels on 9 mm tape with a QR code of each
# text, to one PDF, against a bare C program (bench/reference_codes.c) that
# encodes the same data with libzint and draws the same codes and texts with
# cairo and Pango. Whole processes, paired runs in turn, ROUNDS of each; the
# medians; target: quillmark-batch within 1.2 times the bare program's time.
# Prints the figures and a PASS/FAIL line; exits 1 when the target is missed.
#
#   scripts/bench-codes.sh     (BUILD_DIR=build-bench LABELS=1000 ROUNDS=11 JOBS=4)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build-bench}
N=${LABELS:-1000}
ROUNDS=${ROUNDS:-11}
JOBS=${JOBS:-4}
MAX_TIME_RATIO=1.2

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_BENCH=ON >/dev/null
. scripts/bench-batch.sh
cmake --build "$BUILD" -j "$JOBS" --target reference_codes >/dev/null
REFERENCE=$(realpath "$BUILD/bench/reference_codes")
seq -f 'CBG-KBTX OFSO %04g (24)' 1 "$N" >"$work/in.txt"
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

"$BATCH" simple --code qr --pdf "$work/warm.pdf" <<<"warm up the font caches"
: >"$work/batch.t"; : >"$work/ref.t"; : >"$work/ratio"
for ((i = 1; i <= ROUNDS; i++)); do
  read -r b _ rc < <(timed "$work/in.txt" "$BATCH" simple --code qr --pdf "$work/batch.pdf")
  [ "$rc" = 0 ] || { echo "quillmark-batch failed: $(head -c 300 "$work/err")" >&2; exit 1; }
  read -r r _ rc < <(timed "$work/in.txt" "$REFERENCE" "$work/ref.pdf")
  [ "$rc" = 0 ] || { echo "the reference failed: $(head -c 300 "$work/err")" >&2; exit 1; }
  echo "$b" >>"$work/batch.t"; echo "$r" >>"$work/ref.t"
  awk -v b="$b" -v r="$r" 'BEGIN { print (r > 0 ? b / r : 0) }' >>"$work/ratio"
done
batch_s=$(median <"$work/batch.t"); ref_s=$(median <"$work/ref.t"); ratio=$(median <"$work/ratio")
pages=$(pdfinfo "$work/batch.pdf" 2>/dev/null | awk '/^Pages:/ { print $2 }')

printf '%d simple 9 mm labels with QR codes to one PDF (%s pages), median of %d paired runs\n' "$N" "${pages:-?}" "$ROUNDS"
printf '  %-34s %8.3f s\n' "quillmark-batch simple --code qr" "$batch_s" "bare libzint + cairo + Pango" "$ref_s"
printf '  %-34s %8.2f (target <= %s)\n' "median of the paired ratios" "$ratio" "$MAX_TIME_RATIO"
if awk "BEGIN { exit !($ratio <= $MAX_TIME_RATIO) }"; then echo PASS; else echo FAIL; exit 1; fi
