#!/usr/bin/env bash
# lintian on the package: no errors and no warnings. A warning that has to
# stay goes into an override file shipped with the package, with its reason,
# and into the README's packaging notes.
. "$(dirname "$0")/common.sh"
out=$(lintian --fail-on error,warning --display-info "$DEB" 2>&1) || { echo "$out"; fail "lintian"; }
# lintian warns about root itself; anything else it says is shown for the log
grep -v 'running with root privileges' <<<"$out" || true
echo "lintian: no errors, no warnings"
