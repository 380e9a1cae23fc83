# Shared by the install and package checks; ctest sets the QM_* variables
# (tests/install/CMakeLists.txt).
set -euo pipefail
: "${QM_BUILD:?}" "${QM_TEST_DIR:?}" "${QM_VERSION:?}" "${QM_APP_ID:?}"
PREFIX=$QM_TEST_DIR/prefix
PKG_DIR=$QM_TEST_DIR/package
DEB=$PKG_DIR/quillmark_${QM_VERSION}_amd64.deb

fail() { echo "FAIL: $*" >&2; exit 1; }

# A scratch folder outside the build tree, removed when the script ends.
scratch() {
  SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/qm-install-check-XXXXXX")
  trap 'rm -rf "$SCRATCH"' EXIT
}

# pdf_pages FILE -> the page count poppler sees
pdf_pages() { pdfinfo "$1" | sed -n 's/^Pages: *//p'; }
