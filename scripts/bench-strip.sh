#!/usr/bin/env bash
# The label dialogs' preview strip: from a typed character to the strip drawn
# with the new labels, for an ordinary job (3M drawer, target <= 16 ms, one
# frame, at the worst) and typing over a 100,000-tie job (the main loop never
# held up for a frame by the build; the totals follow). Prints median and
# worst and one PASS/FAIL line; exits 1 when the target is missed.
#
#   scripts/bench-strip.sh            (BUILD_DIR=build-bench JOBS=4)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build-bench}
JOBS=${JOBS:-4}
MAX_MS=16

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_BENCH=ON >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target bench_preview_strip >/dev/null
out=$(tests/fixtures/with_xvfb.sh "$BUILD/bench/bench_preview_strip")
echo "$out"
worst=$(awk '/3M drawer, 4 labels/ {print $(NF-2)}' <<<"$out")
stall=$(awk '/main loop stall/ {print $(NF-2)}' <<<"$out")
ok=0
awk -v w="$worst" -v m="$MAX_MS" 'BEGIN { exit !(w <= m) }' && echo "PASS keystroke to drawn, worst $worst ms <= $MAX_MS ms" ||
  { echo "FAIL keystroke to drawn, worst $worst ms > $MAX_MS ms"; ok=1; }
awk -v w="$stall" -v m="$MAX_MS" 'BEGIN { exit !(w <= m) }' && echo "PASS 100,000 ties: main loop stall $stall ms <= $MAX_MS ms" ||
  { echo "FAIL 100,000 ties: main loop stall $stall ms > $MAX_MS ms"; ok=1; }
exit $ok
