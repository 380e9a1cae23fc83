#!/usr/bin/env bash
# Speed and memory of block strips (A4 pages), medians of RUNS runs, peak
# memory from /usr/bin/time:
#   - tie-cable with 100,000 ties (834 pages) to JSON: <= 2 s, <= 350 MB
#   - the same to PDF: <= 1.2 times bench/reference_blocks_pangocairo, a bare
#     pangocairo program drawing the same pages of framed cells; peak memory
#     <= 1.3 times the same program's for 1,000 ties (pages are streamed)
#   - 1,000 ties to PDF: <= 0.5 s
#   - a refused count (2147483647 ties): < 0.1 s, <= 30 MB
#   - the preview of 100,000 ties: its first page drawn <= 1 s after OK
#     (bench/bench_blocks_preview under a private X server)
# One A4 page (110 ties) is timed for both programs as well. Prints the
# figures and one PASS/FAIL line per target; exits 1 when a target is missed.
#
#   scripts/bench-blocks.sh        (BUILD_DIR=build-bench RUNS=3 JOBS=4)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build-bench}
RUNS=${RUNS:-3}
JOBS=${JOBS:-4}

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_BENCH=ON >/dev/null
targets="quillmark-batch reference_blocks_pangocairo bench_blocks_preview"
ninja -C "$BUILD" -t targets all 2>/dev/null | grep -q '^bench_blocks:' && targets="$targets bench_blocks"
cmake --build "$BUILD" -j "$JOBS" --target $targets >/dev/null
BATCH=$BUILD/quillmark-batch
REF=$BUILD/bench/reference_blocks_pangocairo

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
job() { echo tie-cable RackA=2A4S6V1 RackB=3B1S2V1 CableName=TC-01 "NumTies=$1"; }

# A first pass of each warms the font caches and checks the output.
"$BATCH" $(job 100000) --pdf "$work/out.pdf"
"$REF" "$work/ref.pdf" 100000 2>/dev/null
for f in out ref; do
  pages=$(pdfinfo "$work/$f.pdf" | awk '/^Pages:/ {print $2}')
  [ "$pages" = 834 ] || { echo "$f.pdf has $pages pages, not 834" >&2; exit 1; }
done

# once NAME CMD...: one timed run, stdout discarded; appends "nanoseconds peak_rss_kb" to $work/NAME.
once() {
  local name=$1 s e; shift
  s=$(date +%s%N)
  /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>"$work/err" </dev/null || [ "$name" = refused ] ||
    { echo "$name failed:" >&2; cat "$work/err" >&2; exit 1; }
  e=$(date +%s%N)
  echo "$((e - s)) $(tail -n 1 "$work/rss")" >>"$work/$name"
}
# The programs take turns, so a busy machine slows both alike.
for ((r = 0; r < RUNS; r++)); do
  once json "$BATCH" $(job 100000) --json
  once pdf "$BATCH" $(job 100000) --pdf "$work/out.pdf"
  once ref "$REF" "$work/ref.pdf" 100000
  once small "$BATCH" $(job 1000) --pdf "$work/small.pdf"
  once page "$BATCH" $(job 110) --pdf "$work/page.pdf"
  once refpage "$REF" "$work/refpage.pdf" 110
  once refused "$BATCH" $(job 2147483647) --json
done
grep -q "cannot be more than 100000" "$work/err" || { echo "the count was not refused:" >&2; cat "$work/err" >&2; exit 1; }

preview=$(tests/fixtures/with_xvfb.sh env NO_AT_BRIDGE=1 "$BUILD/bench/bench_blocks_preview" 100000 "$RUNS")
preview_ms=$(echo "$preview" | awk '/^median:/ {print $2}')

# median seconds and the highest peak of a series
summary() { sort -n "$work/$1" | awk '{ t[NR] = $1; if ($2 > m) m = $2 } END { printf "%.4f %.1f\n", t[int((NR + 1) / 2)] / 1e9, m / 1024 }'; }
read -r json_s json_mb < <(summary json)
read -r pdf_s pdf_mb < <(summary pdf)
read -r ref_s ref_mb < <(summary ref)
read -r small_s small_mb < <(summary small)
read -r page_s page_mb < <(summary page)
read -r refpage_s refpage_mb < <(summary refpage)
read -r refused_s refused_mb < <(summary refused)

awk -v runs="$RUNS" -v js="$json_s" -v jm="$json_mb" -v ps="$pdf_s" -v pm="$pdf_mb" -v rs="$ref_s" -v rm="$ref_mb" \
    -v ss="$small_s" -v sm="$small_mb" -v gs="$page_s" -v gm="$page_mb" -v qs="$refpage_s" -v qm="$refpage_mb" \
    -v fs="$refused_s" -v fm="$refused_mb" -v pv="$preview_ms" '
function verdict(ok, what) { printf "%s %s\n", ok ? "PASS" : "FAIL", what; return ok }
BEGIN {
  printf "Block strips, tie-cable, median of %d runs\n", runs
  printf "  %-46s %9s %9s\n", "", "s", "peak MB"
  printf "  %-46s %9.3f %9.1f\n", "100,000 ties (834 pages) to JSON", js, jm
  printf "  %-46s %9.3f %9.1f\n", "100,000 ties (834 pages) to PDF", ps, pm
  printf "  %-46s %9.3f %9.1f\n", "  reference_blocks_pangocairo, same pages", rs, rm
  printf "  %-46s %9.3f %9.1f\n", "1,000 ties (9 pages) to PDF", ss, sm
  printf "  %-46s %9.3f %9.1f\n", "one A4 page (110 ties) to PDF", gs, gm
  printf "  %-46s %9.3f %9.1f\n", "  reference_blocks_pangocairo, same page", qs, qm
  printf "  %-46s %9.3f %9.1f\n", "refused count (2147483647 ties)", fs, fm
  printf "  %-46s %9.3f\n", "preview of 100,000 ties: OK to first page", pv / 1000
  printf "  per page: %.2f ms (reference %.2f ms)\n", ps / 834 * 1000, rs / 834 * 1000
  ok = 1
  ok = verdict(js <= 2, sprintf("JSON time: %.2f s, target <= 2 s", js)) && ok
  ok = verdict(jm <= 350, sprintf("JSON memory: %.1f MB, target <= 350 MB", jm)) && ok
  ok = verdict(ps <= 1.2 * rs, sprintf("PDF time: %.2fx the reference, target <= 1.2x", ps / rs)) && ok
  ok = verdict(pm <= 1.3 * sm, sprintf("PDF memory: %.1f MB, %.2fx that of 1,000 ties, target <= 1.3x", pm, pm / sm)) && ok
  ok = verdict(ss <= 0.5, sprintf("1,000 ties to PDF: %.3f s, target <= 0.5 s", ss)) && ok
  ok = verdict(fs < 0.1, sprintf("refused count: %.3f s, target < 0.1 s", fs)) && ok
  ok = verdict(fm <= 30, sprintf("refused count memory: %.1f MB, target <= 30 MB", fm)) && ok
  ok = verdict(pv <= 1000, sprintf("preview first page: %.0f ms after OK, target <= 1000 ms", pv)) && ok
  exit !ok
}' && ok=0 || ok=1

if [ -x "$BUILD/bench/bench_blocks" ] && [ "${SKIP_GBENCH:-0}" != 1 ]; then
  echo
  echo "Core library (bench_blocks):"
  "$BUILD/bench/bench_blocks" 2>/dev/null | sed -n '/^BM_/p'
fi
exit $ok
