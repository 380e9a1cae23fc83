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

# Every process this run starts carries this mark in its environment. At the
# end no fixture (Xvfb, a session bus, a CUPS rig's cupsd, the HTTPS rig's
# server, a program under test) may be left: the run fails, names them and
# stops them. They are given a while to end (an update test's script ends
# on its own); that wait is a hang guard, not a measure.
export QM_TEST_RUN="$$-$(date +%s%N)"
leftovers() {
  local f pid found=()
  for f in $(env -u QM_TEST_RUN grep -lzsx "QM_TEST_RUN=$QM_TEST_RUN" /proc/[0-9]*/environ); do
    pid=${f#/proc/}; pid=${pid%/environ}
    { [ "$pid" = $$ ] || [ "$pid" = "$BASHPID" ]; } && continue
    found+=("$pid")
  done
  echo "${found[@]}"
}
check_leftovers() {
  local rc=$? left i
  trap - EXIT
  for i in $(seq 1200); do   # up to 2 min for what is still ending
    left=$(leftovers)
    [ -z "$left" ] && break
    sleep 0.1
  done
  if [ -n "$left" ]; then
    echo "test.sh: these processes of the test run were left running:" >&2
    # shellcheck disable=SC2086
    ps -o pid=,args= -p "${left// /,}" >&2 || true
    # shellcheck disable=SC2086
    kill $left 2>/dev/null || true
    [ $rc = 0 ] && rc=1
  fi
  exit $rc
}
trap check_leftovers EXIT

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_TESTS=ON -DQM_BENCH=ON -DQM_CORE_ONLY=OFF >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 300 --no-tests=error

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQM_CORE_ONLY=ON -DQM_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" >/dev/null
cmake --build build-asan -j "$jobs" --target core_tests update_tests
# fontconfig and Pango keep caches for the life of the process: not leaks of ours.
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 300 --no-tests=error
