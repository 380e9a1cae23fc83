#!/usr/bin/env bash
# The installed manual pages render without a warning from man, carry this
# version, and quillmark-batch(1) says what the installed program's --help says.
. "$(dirname "$0")/common.sh"
export MANWIDTH=100
man1=$PREFIX/share/man/man1

render() {  # render PAGE -> plain text on stdout; any warning fails
  local f=$man1/$1.1.gz err
  [ -f "$f" ] || fail "not installed: $f"
  err=$(man --warnings -l "$f" 2>&1 >/dev/null) || fail "man -l $1: $err"
  [ -z "$err" ] || fail "man -l $1 warns: $err"
  man -l "$f"
}

text=$(render quillmark)
grep -q '^ *quillmark - print labels' <<<"$text" || fail "quillmark(1) has no NAME line: $text"
grep -q 'quillmark-batch(1)' <<<"$text" || fail "quillmark(1) does not point to quillmark-batch(1)"
grep -qF "Quillmark $QM_VERSION" <<<"$text" || fail "quillmark(1) is not of version $QM_VERSION"

text=$(render quillmark-batch)
grep -q '^ *quillmark-batch - ' <<<"$text" || fail "quillmark-batch(1) has no NAME line"
grep -qF "quillmark-batch $QM_VERSION" <<<"$text" || fail "quillmark-batch(1) is not of version $QM_VERSION"
grep -q '^EXAMPLES' <<<"$text" || fail "quillmark-batch(1) has no examples"
help=$("$PREFIX/bin/quillmark-batch" --help)
# every option and every kind of --help is in the page
for opt in $(grep -oE -- '--[a-z][a-z0-9-]*' <<<"$help" | sort -u); do
  grep -qF -- "$opt" <<<"$text" || fail "quillmark-batch(1) lacks $opt of --help"
done
kinds=$(sed -n '/^Kinds/,$ s/^\([a-z0-9][a-z0-9-]*\):$/\1/p' <<<"$help")
[ -n "$kinds" ] || fail "found no kinds in --help"
for k in $kinds; do
  grep -qE -- "(^|[^a-z0-9-])$k([^a-z0-9-]|$)" <<<"$text" || fail "quillmark-batch(1) lacks the kind $k"
done
echo "manual pages: ok ($(wc -w <<<"$kinds") kinds)"
