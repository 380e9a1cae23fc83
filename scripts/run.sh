#!/usr/bin/env bash
# Installs what is needed, builds Quillmark and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_TESTS=OFF -DQM_BENCH=OFF >/dev/null
cmake --build build --target quillmark quillmark-batch
exec build/quillmark "$@"
