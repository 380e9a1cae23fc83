#!/usr/bin/env bash
# Runs every command of the README's "Examples" section as it stands, from a
# copy of the project folder's layout (build/ is the build tree, examples/ a
# copy of the shipped files), printing to the private CUPS server's PT-P700
# and PT-P900W queues; then judges what each wrote: PDF page counts, the JSON report, the
# P-touch raster that reached the queue. Also: every file in examples/ is
# used by an example, and each kind that takes CSV has its file.
# Needs QM_SOURCE, QM_BUILD, RIG_DIR and CUPS_SERVER (the rig's socket).
set -euo pipefail
: "${QM_SOURCE:?}" "${QM_BUILD:?}" "${RIG_DIR:?}" "${CUPS_SERVER:?}"
fail() { echo "README example: $*" >&2; exit 1; }

work=$(mktemp -d /tmp/qm-readme.XXXXXX)
trap 'rm -rf "$work"' EXIT
ln -s "$QM_BUILD" "$work/build"
cp -r "$QM_SOURCE/examples" "$work/examples"

# The lines of the section's sh blocks, comments and blank lines left out.
mapfile -t lines < <(awk '/^## /{inside = ($0 == "## Examples")} inside && /^```/{block = !block; next}
                          inside && block && !/^[ \t]*(#|$)/' "$QM_SOURCE/README.md")
[ ${#lines[@]} -gt 0 ] || fail "no commands found in the README's Examples section"

queue_out=$RIG_DIR/out/PT-P700
jobs_before=$(find "$queue_out" -type f 2>/dev/null | wc -l)
cut_out=$RIG_DIR/out/PT-P900W
cut_before=$(find "$cut_out" -type f 2>/dev/null | wc -l)
printed=0 printed_cut=0
cd "$work"
for line in "${lines[@]}"; do
  echo "\$ $line"
  out=$(bash -euo pipefail -c "$line" 2>"$work/stderr") || fail "failed: $line: $(cat "$work/stderr")"
  case $line in
    *"--printer PT-P900W"*) printed_cut=$((printed_cut + 1)) ;;
    *--print*) printed=$((printed + 1)) ;;
    *--json) python3 -c 'import json, sys; r = json.loads(sys.stdin.read()); assert len(r["pages"]) == 2, r' \
               <<<"$out" || fail "not a report of two pages: $line" ;;
  esac
done

# The PDFs: each one's page count.
pages() { pdfinfo "$1" 2>/dev/null | awk '/^Pages:/{print $2}'; }
while read -r file want; do
  [ -s "$file" ] || fail "$file was not written"
  got=$(pages "$file")
  [ "$got" = "$want" ] || fail "$file has $got pages, not $want"
done <<'TABLE'
labels.pdf 2
shelf.pdf 6
strips.pdf 1
rack.pdf 3
drawers.pdf 12
tails.pdf 20
ifc.pdf 12
atn.pdf 6
ng.pdf 5
sas-d.pdf 12
e1.pdf 1
ties.pdf 2
martis.pdf 1
flags.pdf 3
simple.pdf 3
TABLE
cmp -s rack.qmreport <("$QM_BUILD/quillmark-batch" simple --size 9mm --json "RACK A01" "RACK A02") ||
  fail "rack.qmreport is not the report of its line"

# The printed jobs reached the queue as P-touch raster (ESC @ after the
# invalidate run, then 9 mm tape in the media information).
[ "$printed" -gt 0 ] || fail "no example prints"
# wait_jobs QUEUE FOLDER BEFORE COUNT: waits until the queue's folder holds
# COUNT files more than BEFORE (the limit, 4 min, only guards a hang).
wait_jobs() {
  local n _
  for _ in $(seq 2400); do
    n=$(find "$2" -type f -size +0 2>/dev/null | wc -l)
    [ "$n" -ge $(($3 + $4)) ] && return 0
    sleep 0.1
  done
  fail "the queue $1 got $((n - $3)) of $4 jobs"
}
wait_jobs PT-P700 "$queue_out" "$jobs_before" "$printed"
wait_jobs PT-P900W "$cut_out" "$cut_before" "$printed_cut"
for f in $(find "$queue_out" -type f -size +0 -newer "$work/examples"); do
  python3 - "$f" <<'PY' || fail "$f is no 9 mm P-touch raster"
import sys
data = open(sys.argv[1], "rb").read()
i = data.index(b"\x1b@")
assert set(data[:i]) <= {0}, "no invalidate run before ESC @"
m = data.index(b"\x1biz")
assert data[m + 5] == 9, "tape width %d" % data[m + 5]
PY
done

# Every shipped file is used, and every kind that takes CSV has one.
for f in "$QM_SOURCE"/examples/*; do
  grep -qF "examples/$(basename "$f")" <<<"$(printf '%s\n' "${lines[@]}")" || fail "examples/$(basename "$f") is used by no example"
done
for kind in $("$QM_BUILD/quillmark-batch" --help | awk '/^Kinds, each/{k=1; next} k && /^[a-z0-9-]+:$/{sub(":", ""); print}'); do
  [ "$kind" = report ] && continue
  printf '%s\n' "${lines[@]}" | grep -qE "^build/quillmark-batch $kind (.* )?--csv examples/" || fail "no CSV example for $kind"
done
echo "all ${#lines[@]} README examples ran"
