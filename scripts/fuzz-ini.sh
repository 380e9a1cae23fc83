#!/usr/bin/env bash
# Fuzzes the update manifest's INI reader with libFuzzer (clang), under
# AddressSanitizer and UndefinedBehaviorSanitizer, starting from the corpus
# in tests/update/fuzz/corpus. Needs clang (Debian: clang, libclang-rt-dev).
#   scripts/fuzz-ini.sh            (SECONDS_TO_RUN=60 BUILD_DIR=build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build-fuzz}
command -v clang++ >/dev/null || { echo "fuzz-ini.sh needs clang++ (apt-get install clang libclang-rt-dev)" >&2; exit 1; }
mkdir -p "$BUILD/corpus"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -Isrc \
  src/update/IniFile.cpp tests/update/fuzz/fuzz_ini.cpp -o "$BUILD/fuzz_ini"
cp -n tests/update/fuzz/corpus/* "$BUILD/corpus/" 2>/dev/null || true
"$BUILD/fuzz_ini" -max_total_time="${SECONDS_TO_RUN:-60}" -max_len=65536 -print_final_stats=1 "$BUILD/corpus"
