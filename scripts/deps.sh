#!/usr/bin/env bash
# Installs the Debian 12 packages Quillmark needs: "deps.sh run" for building
# and running the program, "deps.sh test" for the test suite as well.
set -euo pipefail
RUN_PKGS="build-essential cmake ninja-build pkg-config libgtkmm-3.0-dev libpango1.0-dev libharfbuzz-dev libcairo2-dev libpng-dev
  libcurl4-openssl-dev libssl-dev libcups2-dev libglib2.0-dev-bin fonts-urw-base35 p7zip-full ca-certificates time
  help2man dpkg-dev file nlohmann-json3-dev libcsv-dev libzint-dev"
TEST_PKGS="shared-mime-info googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth dbus at-spi2-core git
  python3-pyatspi gir1.2-atspi-2.0 python3-gi cups cups-client cups-filters ghostscript poppler-utils
  printer-driver-ptouch zbar-tools dmtx-utils python3-zxing-cpp python3-numpy python3-cairo openssl python3 curl iproute2
  desktop-file-utils appstream man-db lintian librsvg2-common gir1.2-gdkpixbuf-2.0"

want=$RUN_PKGS
[ "${1:-run}" = test ] && want="$RUN_PKGS $TEST_PKGS"

missing=()
for p in $want; do
  [ "$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null)" = installed ] || missing+=("$p")
done
[ ${#missing[@]} = 0 ] && exit 0

SUDO=""
[ "$(id -u)" = 0 ] || SUDO=sudo
echo "Installing: ${missing[*]}"
guard=0
# Keep package scripts from starting a system-wide CUPS scheduler; the tests run their own.
if [ "$(id -u)" = 0 ] && [ ! -e /usr/sbin/policy-rc.d ]; then
  printf '#!/bin/sh\nexit 101\n' >/usr/sbin/policy-rc.d; chmod 755 /usr/sbin/policy-rc.d; guard=1
fi
rc=0
{ $SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"; } || rc=$?
[ $guard = 1 ] && rm -f /usr/sbin/policy-rc.d
exit $rc
