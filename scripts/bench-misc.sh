#!/usr/bin/env bash
# Speed and memory of cable flags, simple labels and About, and what the
# build's revision history step costs:
#   - 1,000 cable flags built                      target < 1 s
#   - About opens with 1,000 history rows          target < 1 s
#   - 10,000 pasted lines shown in the list        target < 1 s, < 20 MB added
#   - the history step on a no-op build           target < 2 s, relinks nothing
# Prints the figures and one PASS/FAIL line per target; exits 1 when a target
# is missed.
#
#   scripts/bench-misc.sh            (BUILD_DIR=build-bench JOBS=4)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build-bench}
JOBS=${JOBS:-4}
XVFB=tests/fixtures/with_xvfb.sh

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_BENCH=ON >/dev/null
cmake --build "$BUILD" -j "$JOBS" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run NAME [with_xvfb] -> JSON in $work/NAME.json
run() {
  local name=$1; shift
  "$@" "$BUILD/bench/$name" --benchmark_format=json --benchmark_out="$work/$name.json" >/dev/null 2>"$work/$name.err" ||
    { echo "$name failed:" >&2; cat "$work/$name.err" >&2; exit 1; }
}
run bench_cable_flags
run bench_about "$XVFB"
run bench_simple_paste "$XVFB"

# The history step: a no-op build runs it and nothing else.
ninja -C "$BUILD" >/dev/null
stamps() { stat -c '%n %.9Y' "$BUILD/quillmark" "$BUILD/quillmark-batch" "$BUILD/resources/GITHIS"; }
before=$(stamps)
s=$(date +%s%N)
ninja -C "$BUILD" >"$work/noop.out"
e=$(date +%s%N)
after=$(stamps)
steps=$(grep '^\[' "$work/noop.out" | grep -vc 'Re-checking globbed directories' || true)
others=$(grep '^\[' "$work/noop.out" | grep -v 'Re-checking globbed directories' | grep -vc 'Reading the revision history' || true)
s2=$(date +%s%N)
"$BUILD/qm-githistory" . "$work/GITHIS" 2>/dev/null
e2=$(date +%s%N)
rows=$(($(wc -l <"$work/GITHIS") - 2))

python3 - "$work" "$(( (e - s) / 1000 ))" "$(( (e2 - s2) / 1000 ))" "$steps" "$others" "$rows" \
    "$([ "$before" = "$after" ] && echo same || echo changed)" <<'PY'
import json, sys
work, noop_us, step_us, steps, others, rows, stamps = sys.argv[1:]
def bench(name):
    return json.load(open(f"{work}/{name}.json"))["benchmarks"][0]
def ms(b):
    scale = {"ms": 1, "us": 1e-3, "ns": 1e-6, "s": 1e3}[b["time_unit"]]
    return b["real_time"] * scale
flags, about, paste = bench("bench_cable_flags"), bench("bench_about"), bench("bench_simple_paste")
ok = True
def target(cond, text):
    global ok
    ok = ok and cond
    print(("PASS " if cond else "FAIL ") + text)
print(f"1,000 cable flags built:           {ms(flags):8.1f} ms")
print(f"About opened ({int(about['rows'])} history rows): {ms(about):8.1f} ms   (history tab drawn {about['history_tab_ms']:.1f} ms later)")
print(f"10,000 lines pasted and shown:     {ms(paste):8.1f} ms   heap +{paste['heap_added_MB']:.1f} MB, resident +{paste['rss_added_MB']:.1f} MB")
print(f"no-op build:                       {int(noop_us) / 1000:8.1f} ms   ({steps} step(s), {others} other than the history; outputs {stamps})")
print(f"history step alone:                {int(step_us) / 1000:8.1f} ms   ({rows} release rows)")
target(ms(flags) < 1000, f"cable flags: {ms(flags):.1f} ms, target < 1000 ms")
target(ms(about) < 1000, f"About opens: {ms(about):.1f} ms, target < 1000 ms")
target(ms(paste) < 1000 and max(paste['heap_added_MB'], paste['rss_added_MB']) < 20,
       f"paste: {ms(paste):.1f} ms and {max(paste['heap_added_MB'], paste['rss_added_MB']):.1f} MB, targets < 1000 ms, < 20 MB")
target(int(noop_us) < 2e6 and int(others) == 0 and stamps == "same",
       f"history step: no-op build {int(noop_us) / 1000:.1f} ms, target < 2000 ms, nothing rebuilt or relinked")
sys.exit(0 if ok else 1)
PY
