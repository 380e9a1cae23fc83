#!/usr/bin/env bash
# Installs what is needed, builds everything and runs the whole test suite:
# the normal build (core, GUI under Xvfb, printing against a private CUPS
# server, the batch tool, accessibility tests), then the core tests again
# (and the update core's) under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
unset LPDEST PRINTER
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_TESTS=ON -DQM_BENCH=ON -DQM_CORE_ONLY=OFF >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 300 --no-tests=error

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQM_CORE_ONLY=ON -DQM_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" >/dev/null
cmake --build build-asan -j "$jobs" --target core_tests update_tests
# fontconfig and Pango keep caches for the life of the process: not leaks of ours.
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 300 --no-tests=error
