#!/usr/bin/env bash
# install.sh prefix|package|clean-prefix|clean-package
#   prefix    cmake --install of the build tree into $QM_TEST_DIR/prefix
#   package   cpack -G DEB of the build tree into $QM_TEST_DIR/package
. "$(dirname "$0")/common.sh"
umask 022
case ${1:?} in
prefix)
  rm -rf "$PREFIX"
  mkdir -p "$PREFIX"
  "$CMAKE" --install "$QM_BUILD" --prefix "$PREFIX" >"$QM_TEST_DIR/install.log" ||
    { cat "$QM_TEST_DIR/install.log"; fail "cmake --install"; }
  ;;
package)
  rm -rf "$PKG_DIR"
  mkdir -p "$PKG_DIR"
  "$CPACK" --config "$QM_BUILD/CPackConfig.cmake" -G DEB -B "$PKG_DIR" >"$QM_TEST_DIR/cpack.log" 2>&1 ||
    { cat "$QM_TEST_DIR/cpack.log"; fail "cpack -G DEB"; }
  [ -f "$DEB" ] || { cat "$QM_TEST_DIR/cpack.log"; fail "no $(basename "$DEB"); made: $(ls "$PKG_DIR")"; }
  ;;
clean-prefix) rm -rf "$PREFIX" "$QM_TEST_DIR/install.log" ;;
clean-package) rm -rf "$PKG_DIR" "$QM_TEST_DIR/cpack.log" ;;
*) fail "unknown step $1" ;;
esac
rmdir "$QM_TEST_DIR" "$(dirname "$QM_TEST_DIR")" 2>/dev/null || true
