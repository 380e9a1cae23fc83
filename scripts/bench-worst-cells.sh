#!/usr/bin/env bash
# The costliest cells a report file can hold: a text of 64 KB in a cell three
# pages high on a page of the largest size, at 1 pt, too narrow for more
# than a letter or two a line. Each one in a report of its own, then all on
# one page, to PDF with quillmark-batch report; time and peak memory each.
# Target: each cell <= 1 s. Prints the figures and one PASS/FAIL line per
# cell; exits 1 when a target is missed.
#
#   scripts/bench-worst-cells.sh     (BUILD_DIR=build-bench JOBS=4)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build-bench}
JOBS=${JOBS:-4}
MAX_CELL_S=1

. scripts/bench-batch.sh

most=65536   # the most bytes a text may hold
paper=5080
top=$(awk -v p=$paper 'BEGIN { printf "%.4f", -p * 3.77953 + 1 }')
height=$(awk -v p=$paper 'BEGIN { printf "%.4f", 3 * p * 3.77953 - 2 }')
# text NAME: the cell's text.
text() {
  case $1 in
    W) head -c $most /dev/zero | tr '\0' W ;;
    i) head -c $most /dev/zero | tr '\0' i ;;
    W-blank) head -c $most /dev/zero | tr '\0' W | sed 's/WW/W /g' ;;
    lines) head -c $most /dev/zero | sed 's/\x0/\\n/g' ;;   # written "\n", each a line break
  esac
}
# cell NAME WIDTH WRAP: one cell's JSON.
cell() {
  printf '{"left":0,"top":%s,"width":%s,"height":%s,"text":"%s","fontSize":1,"bold":false,' \
    "$top" "$2" "$height" "$(text "$1")"
  printf '"hAlign":"left","vAlign":"center","gapX":0,"wordWrap":%s,"align":"none","frame":false}' "$3"
}
# report CELLS...: a report of one page with the cells.
report() {
  printf '{"quillmarkReport":1,"pages":[{"orientation":"portrait","paperWidth":%s,"paperHeight":%s,' $paper $paper
  printf '"margins":{"left":0,"right":0,"top":0,"bottom":0},"cells":['
  local first=1
  for c in "$@"; do
    [ $first = 1 ] || printf ','
    first=0
    # shellcheck disable=SC2086
    cell $c
  done
  printf ']}]}\n'
}

cells=("W 3 true" "i 0.5 true" "W-blank 3 true" "lines 3 false")
names=("65,536 W, two a line" "65,536 i, one a line" "W and blanks, one W a line" "65,536 empty lines, not wrapped")
ok=0
printf '%-34s %8s %8s\n' "cell" "s" "MB"
for k in "${!cells[@]}"; do
  report "${cells[$k]}" >"$work/cell$k.qmreport"
  read -r s mb rc < <(timed /dev/null "$BATCH" report "$work/cell$k.qmreport" --pdf "$work/out.pdf")
  [ "$rc" = 0 ] || { echo "${names[$k]}: quillmark-batch failed:" >&2; cat "$work/err" >&2; exit 1; }
  printf '%-34s %8s %8s\n' "${names[$k]}" "$s" "$mb"
  results+=("$(awk -v s="$s" -v m=$MAX_CELL_S -v n="${names[$k]}" 'BEGIN {
    printf "%s %s: %.2f s, target <= %s s", s <= m ? "PASS" : "FAIL", n, s, m }')")
done
report "${cells[@]}" >"$work/all.qmreport"
read -r s mb rc < <(timed /dev/null "$BATCH" report "$work/all.qmreport" --pdf "$work/out.pdf")
[ "$rc" = 0 ] || { echo "all cells: quillmark-batch failed:" >&2; cat "$work/err" >&2; exit 1; }
printf '%-34s %8s %8s\n' "all four on one page" "$s" "$mb"
for r in "${results[@]}"; do
  echo "$r"
  case $r in FAIL*) ok=1 ;; esac
done
exit $ok
