#!/usr/bin/env bash
# Installs what is needed, builds Quillmark and makes its Debian package,
# build/quillmark_<version>_amd64.deb; prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_TESTS=OFF -DQM_BENCH=OFF >/dev/null
cmake --build build --target quillmark quillmark-batch qm_install_data
rm -f build/quillmark_*.deb
cpack --config build/CPackConfig.cmake -G DEB -B build >/dev/null
ls build/quillmark_*_amd64.deb
