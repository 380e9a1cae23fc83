#!/usr/bin/env bash
# check-runs.sh prefix|unpacked: the installed programs (cmake --install into
# a prefix, or the package unpacked with dpkg-deb -x) run label jobs from
# there, away from the build tree.
. "$(dirname "$0")/common.sh"
scratch
case ${1:?} in
prefix) bin=$PREFIX/bin ;;
unpacked)
  dpkg-deb -x "$DEB" "$SCRATCH/root" || fail "dpkg-deb -x"
  bin=$SCRATCH/root/usr/bin ;;
*) fail "unknown place $1" ;;
esac
cd "$SCRATCH"

# Nothing points back into the build tree: no run path, only system libraries
for exe in quillmark quillmark-batch; do
  [ -x "$bin/$exe" ] || fail "$bin/$exe missing"
  if readelf -d "$bin/$exe" | grep -E 'R(UN)?PATH'; then fail "$exe has a run path"; fi
  if ldd "$bin/$exe" | grep -F "$QM_BUILD"; then fail "$exe loads libraries from the build tree"; fi
done

v=$("$bin/quillmark-batch" --version) || fail "--version failed"
[ "$v" = "quillmark-batch $QM_VERSION" ] || fail "--version says \"$v\""

# Free texts on 12 mm tape: two pages 12 mm high, in the labels' face
"$bin/quillmark-batch" simple --size 12mm --pdf simple.pdf "RACK A01" "RACK A02" || fail "simple job"
[ "$(pdf_pages simple.pdf)" = 2 ] || fail "simple.pdf has $(pdf_pages simple.pdf) pages, not 2"
pdfinfo simple.pdf | grep -qE '^Page size: +[0-9.]+ x 34\.01[0-9]* pts' || fail "not 12 mm high: $(pdfinfo simple.pdf | grep 'Page size')"
pdffonts simple.pdf | grep -q NimbusSans || fail "not set in Nimbus Sans: $(pdffonts simple.pdf)"

# A dialog kind with its checks: a full 3M drawer job is four 9 mm labels ...
"$bin/quillmark-batch" 3m-drawer StacA=KBTX StacB=CBG CableID=1 Fibers=24 RemStac=CBG RemStartFib=1 \
  RemFibers=24 Distance=1.5 DrawerNo=2 --pdf drawer.pdf || fail "3m-drawer job"
[ "$(pdf_pages drawer.pdf)" = 4 ] || fail "drawer.pdf has $(pdf_pages drawer.pdf) pages, not 4"
# ... and a refused one says why, with exit status 2 and nothing written
rc=0; err=$("$bin/quillmark-batch" 3m-drawer StacA=KBTX --pdf refused.pdf 2>&1) || rc=$?
[ "$rc" = 2 ] || fail "a refused job exits $rc, not 2 ($err)"
[ -n "$err" ] && [ ! -e refused.pdf ] || fail "a refused job: message \"$err\", file written: $([ -e refused.pdf ] && echo yes || echo no)"
echo "$1: quillmark-batch $QM_VERSION ran its jobs from $bin"
