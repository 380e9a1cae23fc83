#!/usr/bin/env bash
# scripts/check-layers.sh on small source trees: which trees it passes, which
# it refuses, and that a refusal names the includes to mend.
#
#   tests/tools/test_check_layers.sh SCRIPT
set -uo pipefail
script=${1:?usage: test_check_layers.sh path/to/check-layers.sh}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# tree NAME FILE=INCLUDES... : FILE's lines are '#include "X"' for each
# comma-separated X (an empty list gives a file without includes).
tree() {
  local root=$work/$1; shift
  mkdir -p "$root"
  local entry file incs inc
  for entry in "$@"; do
    file=${entry%%=*}; incs=${entry#*=}
    mkdir -p "$root/$(dirname "$file")"
    : >"$root/$file"
    IFS=, read -ra list <<<"$incs"
    for inc in "${list[@]}"; do printf '#include "%s"\n' "$inc" >>"$root/$file"; done
  done
}

# check NAME WANT_RC TEXT... : the script on tree NAME exits WANT_RC and its
# output (stdout and stderr) holds every TEXT.
check() {
  local name=$1 want=$2; shift 2
  local out rc text
  out=$("$script" "$work/$name" 2>&1); rc=$?
  if [[ $rc -ne $want ]]; then
    echo "FAIL $name: exit $rc, want $want"; echo "$out"; failures=$((failures + 1)); return
  fi
  for text in "$@"; do
    if ! grep -qF -- "$text" <<<"$out"; then
      echo "FAIL $name: no \"$text\" in"; echo "$out"; failures=$((failures + 1)); return
    fi
  done
  echo "ok   $name"
}

# Layers that only look down, a file including its own folder's headers with
# and without the folder, a subfolder that includes its parent folder.
tree clean "app/main.cpp=ui/Form.h,core/Model.h,<gtkmm.h>" "ui/Form.h=core/Model.h" \
  "ui/Form.cpp=ui/Form.h,Helper.h" "core/Model.h=" "net/gtk/Box.cpp=net/Fetch.h,ui/Form.h" "net/Fetch.h=core/Model.h"
check clean 0 "app: core (1) ui (1)" "net/gtk: net (1) ui (1)" "0: core" "1: net ui" "2: app net/gtk"
# The last include of the last file stays in its folder; no include crosses.
tree inside "a/A.cpp=a/A.h,A.h" "a/A.h="
check inside 0 "no include crosses a folder"
# Two folders that include each other.
tree pair "app/main.cpp=ui/Form.h" "ui/Form.cpp=dialogs/Base.h" "dialogs/Base.h=ui/Form.h" "dialogs/Kind.cpp=core/M.h" "core/M.h="
check pair 1 "round a loop" "dialogs -> ui  (dialogs/Base.h)" "ui -> dialogs  (ui/Form.cpp)"
# A loop round three folders.
tree ring "a/A.h=b/B.h" "b/B.h=c/C.h" "c/C.h=a/A.h"
check ring 1 "round a loop" "a -> b  (a/A.h)" "b -> c  (b/B.h)" "c -> a  (c/C.h)"
# app/ included from below without a loop back: still the wrong way.
tree up "app/main.cpp=core/M.h" "ui/Form.cpp=app/Forms.h" "core/M.h="
check up 1 "only app/ may include app/" "ui/Form.cpp includes app/"

exit $((failures > 0))
