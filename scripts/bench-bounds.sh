#!/usr/bin/env bash
# Bad input and big jobs for quillmark-batch, with figures:
# - N simple 9 mm labels to one PDF and to PNG files (into an empty folder,
#   then again over that run's files); target: PNG at most 4 times the PDF;
# - stdin that must be refused early: one 100 MB line, /dev/zero, an endless
#   stream of labels (stops at the page limit); time and peak memory each;
# - report files of the largest pages to PNG (drawn in bands): one page of
#   2770 x 2770 mm, ten of them, and one of 5080 x 5080 mm, the largest the
#   reader accepts; target: <= 300 MB each.
# Prints the figures and one PASS/FAIL line per target; exits 1 when a
# target is missed.
#
#   scripts/bench-bounds.sh     (BUILD_DIR=build-bench LABELS=100000 JOBS=4)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build-bench}
N=${LABELS:-100000}
JOBS=${JOBS:-4}
MAX_PNG_RATIO=4
MAX_REFUSAL_S=5
MAX_REFUSAL_MB=100
MAX_BIG_PAGE_MB=300

. scripts/bench-batch.sh
seq -f 'CBG-KBTX OFSO %06g (24)' 1 "$N" >"$work/in.txt"
head -c $((100 << 20)) /dev/zero | tr '\0' W >"$work/line.txt"

# run NAME INPUT CMD...: a timed run (the name only says which).
run() { shift; timed "$@"; }

"$BATCH" simple --pdf "$work/warm.pdf" <<<"warm up the font caches"
read -r pdf_s pdf_mb _ < <(run pdf "$work/in.txt" "$BATCH" simple --pdf "$work/out.pdf")
read -r png_s png_mb _ < <(run png "$work/in.txt" "$BATCH" simple --png "$work/png")
files=$(find "$work/png" -name 'label-*.png' | wc -l)
[ "$files" = "$N" ] || { echo "the PNG export made $files files, not $N" >&2; exit 1; }
read -r again_s again_mb _ < <(run png-again "$work/in.txt" "$BATCH" simple --png "$work/png")
rm -rf "$work/png" "$work/out.pdf"

read -r line_s line_mb line_rc < <(run line "$work/line.txt" "$BATCH" simple --json)
line_err=$(head -c 200 "$work/err")
read -r zero_s zero_mb zero_rc < <(run zero /dev/zero timeout -s KILL 60 "$BATCH" simple --json)
zero_err=$(head -c 200 "$work/err")
read -r yes_s yes_mb yes_rc < <(run endless /dev/null sh -c "yes A | exec '$BATCH' simple --json")
yes_err=$(head -c 200 "$work/err")

# bigpages MM N: a report of N pages of MM x MM mm, a framed text on each.
bigpages() {
  local page cells='{"left":0.0000,"top":0.0000,"width":400.0000,"height":100.0000,"text":"BIG PAGE","fontSize":40.0000,"bold":false,"hAlign":"left","vAlign":"center","gapX":2.0000,"wordWrap":true,"align":"none","frame":true}'
  page=$(printf '{"orientation":"portrait","paperWidth":%s.0000,"paperHeight":%s.0000,"margins":{"left":10.0000,"right":10.0000,"top":10.0000,"bottom":10.0000},"cells":[%s]}' "$1" "$1" "$cells")
  printf '{"quillmarkReport":1,"pages":[%s' "$page"
  for ((i = 1; i < $2; i++)); do printf ',%s' "$page"; done
  printf ']}\n'
}
big=()
for b in "2770 1" "2770 10" "5080 1"; do
  set -- $b
  bigpages "$1" "$2" >"$work/big.qmreport"
  read -r s m rc < <(run big /dev/null "$BATCH" report "$work/big.qmreport" --png "$work/bigpng")
  [ "$rc" = 0 ] || { echo "the report of $2 pages of $1 mm failed: $(head -c 300 "$work/err")" >&2; exit 1; }
  rm -rf "$work/bigpng"
  big+=("$1 $2 $s $m")
done

ok=0
# verdict CONDITION TEXT: "PASS TEXT" or "FAIL TEXT", the latter failing the run.
verdict() { if awk "BEGIN { exit !($1) }"; then echo "PASS $2"; else echo "FAIL $2"; ok=1; fi; }
printf '%d simple 9 mm labels\n' "$N"
printf '  %-34s %9s %9s\n' "" "seconds" "peak MB"
printf '  %-34s %9.2f %9.1f\n' "to one PDF" "$pdf_s" "$pdf_mb"
printf '  %-34s %9.2f %9.1f\n' "to PNG files, empty folder" "$png_s" "$png_mb"
printf '  %-34s %9.2f %9.1f\n' "to PNG files over the earlier run" "$again_s" "$again_mb"
ratio=$(awk -v a="$png_s" -v b="$pdf_s" 'BEGIN { printf "%.2f", a / b }')
ratio_again=$(awk -v a="$again_s" -v b="$pdf_s" 'BEGIN { printf "%.2f", a / b }')
verdict "$ratio <= $MAX_PNG_RATIO" "PNG time: ${ratio}x the PDF (${ratio_again}x over an earlier run), target <= ${MAX_PNG_RATIO}x"
echo
echo "stdin refused early (exit code, first words of the message)"
printf '  %-34s %9s %9s\n' "" "seconds" "peak MB"
printf '  %-34s %9.2f %9.1f  exit %d: %s\n' "one 100 MB line" "$line_s" "$line_mb" "$line_rc" "${line_err:0:60}"
printf '  %-34s %9.2f %9.1f  exit %d: %s\n' "/dev/zero" "$zero_s" "$zero_mb" "$zero_rc" "${zero_err:0:60}"
printf '  %-34s %9.2f %9.1f  exit %d: %s\n' "endless 'yes A'" "$yes_s" "$yes_mb" "$yes_rc" "${yes_err:0:60}"
for c in "line $line_s $line_mb $line_rc" "zero $zero_s $zero_mb $zero_rc" "endless $yes_s $yes_mb $yes_rc"; do
  set -- $c
  verdict "$2 <= $MAX_REFUSAL_S && $3 <= $MAX_REFUSAL_MB && $4 == 1" "$1: refused (exit 1) in ${2} s, ${3} MB; target <= ${MAX_REFUSAL_S} s, <= ${MAX_REFUSAL_MB} MB"
done
echo
echo "report files of the largest pages to PNG"
printf '  %-34s %9s %9s\n' "" "seconds" "peak MB"
for b in "${big[@]}"; do
  set -- $b
  printf '  %-34s %9.2f %9.1f\n' "$2 page(s) of $1 x $1 mm" "$3" "$4"
done
for b in "${big[@]}"; do
  set -- $b
  verdict "$4 <= $MAX_BIG_PAGE_MB" "$2 page(s) of $1 mm to PNG: ${4} MB, target <= ${MAX_BIG_PAGE_MB} MB"
done
exit $ok
