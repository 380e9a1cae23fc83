#!/usr/bin/env bash
# The folders under src/ are layers: a folder includes headers only of the
# folders below it. This prints which folder includes which (from the
# '#include "folder/File.h"' lines of its .cpp and .h files) and the layers
# from the lowest up, and fails when a folder includes one that includes it
# back (directly or round a longer loop), or when any folder but app/ itself
# includes app/, which alone knows every form.
#
#   scripts/check-layers.sh [SRC]      (SRC defaults to the project's src/)
set -euo pipefail
src=${1:-"$(dirname "$0")/../src"}
[[ -d $src ]] || { echo "check-layers: no folder $src" >&2; exit 2; }
cd "$src"

# "includer included" for every include that crosses from one folder into
# another; a file's folder is its path's directory (update/gtk is a folder of
# its own), and an include without a folder stays inside the file's folder.
edges=$(
  find . -type f \( -name '*.cpp' -o -name '*.h' \) -printf '%P\n' | LC_ALL=C sort |
    while IFS= read -r file; do
      from=$(dirname "$file")
      sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" |
        while IFS= read -r inc; do
          to=$(dirname "$inc")
          if [[ $to != . && $to != "$from" ]]; then printf '%s %s %s\n' "$from" "$to" "$file"; fi
        done
    done
)

echo "Folder includes (folder: the folders it includes, with the number of include lines):"
if [[ -n $edges ]]; then
  awk '{ n[$1 " " $2]++ } END { for (k in n) { split(k, p, " "); print p[1], p[2], n[k] } }' <<<"$edges" |
    LC_ALL=C sort | awk '
      NR == 1 || $1 != last { if (NR > 1) print line; line = "  " $1 ":"; last = $1 }
      { line = line " " $2 " (" $3 ")" }
      END { if (NR) print line }'
fi

status=0
loop=$(mktemp)
trap 'rm -f "$loop"' EXIT
# tsort orders the includers before what they include; on a loop it names the
# folders of the loop (on stderr) and fails.
if [[ -z $edges ]]; then
  echo "Layers: none (no include crosses a folder)"
elif order=$(awk '{ print $1, $2 }' <<<"$edges" | LC_ALL=C sort -u | tsort 2>"$loop"); then
  # A folder's layer: one above the highest of those it includes.
  echo "Layers, lowest first:"
  { tac <<<"$order"; echo "--"; awk '{ print $1, $2 }' <<<"$edges"; } | awk '
    $0 == "--" { edges = 1; next }
    !edges { order[++n] = $1; next }
    { below[$1] = below[$1] " " $2 }
    END {
      for (i = 1; i <= n; i++) {
        f = order[i]; level[f] = 0; k = split(below[f], b, " ")
        for (j = 1; j <= k; j++) if (level[b[j]] + 1 > level[f]) level[f] = level[b[j]] + 1
        print level[f], f
      }
    }' | LC_ALL=C sort -k1,1n -k2,2 | awk '
    NR == 1 || $1 != last { if (line != "") print line; line = "  " $1 ":"; last = $1 }
    { line = line " " $2 }
    END { if (line != "") print line }'
else
  echo "FAIL: folders include each other round a loop; the includes between them:" >&2
  # tsort's report: "tsort: -: input contains a loop:", then one folder a line.
  folders=$(sed -n '/contains a loop/!s/^tsort: //p' "$loop" | paste -sd' ')
  awk -v folders="$folders" 'BEGIN { n = split(folders, f, " "); for (i = 1; i <= n; i++) in_loop[f[i]] = 1 }
    ($1 in in_loop) && ($2 in in_loop) { printf "  %s -> %s  (%s)\n", $1, $2, $3 }' <<<"$edges" | LC_ALL=C sort -u >&2
  status=1
fi

# Whatever includes app/ from outside it runs back up to the top.
up=$(awk '$2 == "app" && $1 != "app" { print "  " $3 " includes app/" }' <<<"$edges" | LC_ALL=C sort -u)
if [[ -n $up ]]; then
  echo "FAIL: only app/ may include app/:" >&2
  echo "$up" >&2
  status=1
fi
exit $status
