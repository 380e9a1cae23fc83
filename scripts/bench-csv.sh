#!/usr/bin/env bash
# quillmark-batch --csv against the same labels on stdin, with figures:
# - N rows of simple (a Text column) to one PDF against the same N texts on
#   stdin: paired runs, in turn, ROUNDS of each; the medians of time and
#   peak memory; target: the CSV within 1.2 times stdin's time and memory,
#   to PDF and to JSON;
# - peak memory of the CSV job at N/4, N/2 and N rows: it grows with the
#   labels, and by no more than the stdin job's does;
# - a kind of several labels per row: N/4 rows of 3m-drawer (N labels) to
#   one PDF, time and peak memory (no target);
# - files refused early: one over the page limit (1,000,000 rows) and one
#   10 MB cell; time and peak memory each.
# Prints the figures and one PASS/FAIL line per target; exits 1 when a
# target is missed.
#
#   scripts/bench-csv.sh     (BUILD_DIR=build-bench ROWS=100000 ROUNDS=5 JOBS=4)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build-bench}
N=${ROWS:-100000}
ROUNDS=${ROUNDS:-5}
JOBS=${JOBS:-4}
MAX_TIME_RATIO=1.2
MAX_MEMORY_RATIO=1.2
MAX_REFUSAL_S=5
MAX_REFUSAL_MB=100

. scripts/bench-batch.sh
texts() { seq -f 'CBG-KBTX OFSO %06g (24)' 1 "$1"; }
texts "$N" >"$work/in.txt"
for n in $((N / 4)) $((N / 2)) "$N"; do { echo Text; texts "$n"; } >"$work/rows-$n.csv"; done
{ echo StacA,StacB,RemStac,Distance; seq -f 'A%g,B,C,1' 1 $((N / 4)); } >"$work/drawers.csv"
{ echo Text; texts 1000000; } >"$work/over.csv"   # ten times the page limit
{ echo Text; head -c $((10 << 20)) /dev/zero | tr '\0' W; echo; } >"$work/cell.csv"
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

"$BATCH" simple --pdf "$work/warm.pdf" <<<"warm up the font caches"
: >"$work/stdin.t"; : >"$work/csv.t"; : >"$work/stdin.m"; : >"$work/csv.m"; : >"$work/stdinj.m"; : >"$work/csvj.m"
for ((i = 1; i <= ROUNDS; i++)); do
  read -r s m rc < <(timed "$work/in.txt" "$BATCH" simple --pdf "$work/stdin.pdf")
  [ "$rc" = 0 ] || { echo "the stdin job failed: $(head -c 300 "$work/err")" >&2; exit 1; }
  echo "$s" >>"$work/stdin.t"; echo "$m" >>"$work/stdin.m"
  read -r s m rc < <(timed /dev/null "$BATCH" simple --pdf "$work/csv.pdf" --csv "$work/rows-$N.csv")
  [ "$rc" = 0 ] || { echo "the CSV job failed: $(head -c 300 "$work/err")" >&2; exit 1; }
  echo "$s" >>"$work/csv.t"; echo "$m" >>"$work/csv.m"
  read -r s m rc < <(timed "$work/in.txt" "$BATCH" simple --json)
  [ "$rc" = 0 ] || { echo "the stdin JSON job failed: $(head -c 300 "$work/err")" >&2; exit 1; }
  echo "$m" >>"$work/stdinj.m"
  read -r s m rc < <(timed /dev/null "$BATCH" simple --json --csv "$work/rows-$N.csv")
  [ "$rc" = 0 ] || { echo "the CSV JSON job failed: $(head -c 300 "$work/err")" >&2; exit 1; }
  echo "$m" >>"$work/csvj.m"
done

stdin_s=$(median <"$work/stdin.t"); csv_s=$(median <"$work/csv.t")
stdin_mb=$(median <"$work/stdin.m"); csv_mb=$(median <"$work/csv.m")
stdinj_mb=$(median <"$work/stdinj.m"); csvj_mb=$(median <"$work/csvj.m")

grow=()
for n in $((N / 4)) $((N / 2)); do
  read -r _ m _ < <(timed /dev/null "$BATCH" simple --pdf "$work/part.pdf" --csv "$work/rows-$n.csv")
  read -r _ sm _ < <(head -n "$n" "$work/in.txt" >"$work/part.txt"; timed "$work/part.txt" "$BATCH" simple --pdf "$work/part.pdf")
  grow+=("$n $m $sm")
done
grow+=("$N $csv_mb $stdin_mb")

read -r drawer_s drawer_mb drawer_rc < <(timed /dev/null "$BATCH" 3m-drawer --pdf "$work/x.pdf" --csv "$work/drawers.csv")
[ "$drawer_rc" = 0 ] || { echo "the 3m-drawer job failed: $(head -c 300 "$work/err")" >&2; exit 1; }
read -r over_s over_mb over_rc < <(timed /dev/null "$BATCH" simple --pdf "$work/x.pdf" --csv "$work/over.csv")
over_err=$(head -c 200 "$work/err")
read -r cell_s cell_mb cell_rc < <(timed /dev/null "$BATCH" simple --pdf "$work/x.pdf" --csv "$work/cell.csv")
cell_err=$(head -c 200 "$work/err")

ok=0
# verdict CONDITION TEXT: "PASS TEXT" or "FAIL TEXT", the latter failing the run.
verdict() { if awk "BEGIN { exit !($1) }"; then echo "PASS $2"; else echo "FAIL $2"; ok=1; fi; }
printf '%d simple 9 mm labels to one PDF, median of %d paired runs\n' "$N" "$ROUNDS"
printf '  %-30s %9s %9s\n' "" "seconds" "peak MB"
printf '  %-30s %9.2f %9.1f\n' "texts on stdin" "$stdin_s" "$stdin_mb"
printf '  %-30s %9.2f %9.1f\n' "--csv, a Text column" "$csv_s" "$csv_mb"
printf '  %-30s %9s %9.1f\n' "to JSON, texts on stdin" "" "$stdinj_mb"
printf '  %-30s %9s %9.1f\n' "to JSON, --csv" "" "$csvj_mb"

echo
echo "peak MB as the rows grow"
printf '  %-10s %9s %9s\n' "rows" "--csv" "stdin"
for g in "${grow[@]}"; do set -- $g; printf '  %-10s %9.1f %9.1f\n' "$1" "$2" "$3"; done
printf '%d rows of 3m-drawer (%d labels) to one PDF: %.2f s, %.1f peak MB\n' $((N / 4)) "$N" "$drawer_s" "$drawer_mb"
echo
echo "files refused early (exit code, first words of the message)"
printf '  %-30s %9s %9s\n' "" "seconds" "peak MB"
printf '  %-30s %9.2f %9.1f  exit %d: %s\n' "1000000 rows" "$over_s" "$over_mb" "$over_rc" "${over_err:0:70}"
printf '  %-30s %9.2f %9.1f  exit %d: %s\n' "a 10 MB cell" "$cell_s" "$cell_mb" "$cell_rc" "${cell_err:0:70}"
echo
ratio=$(awk -v a="$csv_s" -v b="$stdin_s" 'BEGIN { printf "%.2f", a / b }')
mratio=$(awk -v a="$csv_mb" -v b="$stdin_mb" 'BEGIN { printf "%.2f", a / b }')
verdict "$ratio <= $MAX_TIME_RATIO" "CSV time: ${ratio}x stdin's, target <= ${MAX_TIME_RATIO}x"
verdict "$mratio <= $MAX_MEMORY_RATIO" "CSV peak memory: ${mratio}x stdin's, target <= ${MAX_MEMORY_RATIO}x"
jratio=$(awk -v a="$csvj_mb" -v b="$stdinj_mb" 'BEGIN { printf "%.2f", a / b }')
verdict "$jratio <= $MAX_MEMORY_RATIO" "CSV peak memory to JSON: ${jratio}x stdin's, target <= ${MAX_MEMORY_RATIO}x"
for c in "over-the-limit $over_s $over_mb $over_rc" "10MB-cell $cell_s $cell_mb $cell_rc"; do
  set -- $c
  verdict "$2 <= $MAX_REFUSAL_S && $3 <= $MAX_REFUSAL_MB && $4 == 1" "$1: refused (exit 1) in ${2} s, ${3} MB; target <= ${MAX_REFUSAL_S} s, <= ${MAX_REFUSAL_MB} MB"
done
exit $ok
