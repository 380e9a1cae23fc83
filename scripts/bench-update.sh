#!/usr/bin/env bash
# Speed and memory of the update download, against the tests' loopback
# HTTPS server (tests/fixtures/https-rig.sh) with a 64 MiB archive:
#   - the download of `quillmark --check-for-updates` (bench_update) and of
#     the download dialog (bench_update_gui, under Xvfb), each at most 2x the
#     time of `curl -o` from the same server, memory growth under 8 MB;
#   - Cancel while the server sends nothing: Ctrl+C of the command line,
#     the dialog's Cancel button, and SIGINT to a real
#     `quillmark --check-for-updates`, each at most 1 s.
# Prints the figures and one PASS/FAIL line per target; exits 1 when a
# target is missed.
#
#   scripts/bench-update.sh        (BUILD_DIR=build-bench RUNS=5 MIB=64 JOBS=4)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build-bench}
RUNS=${RUNS:-5}
MIB=${MIB:-64}
JOBS=${JOBS:-4}
MAX_RATIO=2
MAX_GROWTH_MB=8
MAX_CANCEL_S=1
export NO_PROXY=127.0.0.1,localhost no_proxy=127.0.0.1,localhost
unset http_proxy https_proxy HTTPS_PROXY all_proxy ALL_PROXY

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_BENCH=ON >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target bench_update bench_update_gui quillmark >/dev/null

work=$(mktemp -d)
rig=$work/rig
cleanup() { tests/fixtures/https-rig.sh down "$rig" >/dev/null 2>&1 || true; rm -rf "$work"; }
trap cleanup EXIT
tests/fixtures/https-rig.sh up "$rig" >/dev/null
# shellcheck disable=SC1091
. "$rig/rig.env"
name=quillmark-bench.7z
mkdir -p "$rig/www/WebUpdates/.UpdateInfo" "$rig/www/WebUpdates/Quillmark" "$rig/www/stall"
head -c $((MIB * 1024 * 1024)) /dev/urandom >"$rig/www/WebUpdates/Quillmark/$name"
sum=$(sha256sum "$rig/www/WebUpdates/Quillmark/$name" | cut -d' ' -f1)
printf '[VersInfo]\nRevision=999\n[Linux]\nFileName=%s\nChecksum=%s\n' "$name" "$sum" \
  >"$rig/www/WebUpdates/.UpdateInfo/QuillmarkVersion.ini"
url=$BASE/WebUpdates/Quillmark/$name
export TEMP=$work
mkdir -p "$work/prog"

# median of a file of numbers
median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
max() { sort -g "$1" | tail -n 1; }

# The three take turns, so a busy machine slows them alike.
for ((r = 0; r < RUNS; r++)); do
  s=$(date +%s%N)
  curl -sS --cacert "$CA" -o "$work/curl.out" "$url"
  e=$(date +%s%N)
  echo "$(( e - s ))" | awk '{ printf "%.4f\n", $1 / 1e9 }' >>"$work/curl"
  "$BUILD/bench/bench_update" download "$BASE" "$CA" "$work/prog" >"$work/out"
  sed -n 's/^seconds=\([0-9.]*\) growth_kb=\([0-9-]*\)$/\1/p' "$work/out" >>"$work/core"
  sed -n 's/^seconds=\([0-9.]*\) growth_kb=\([0-9-]*\)$/\2/p' "$work/out" >>"$work/core-kb"
  tests/fixtures/with_xvfb.sh "$BUILD/bench/bench_update_gui" download "$BASE" "$CA" "$work/prog" >"$work/out" 2>/dev/null
  sed -n 's/^seconds=\([0-9.]*\) growth_kb=\([0-9-]*\)$/\1/p' "$work/out" >>"$work/gui"
  sed -n 's/^seconds=\([0-9.]*\) growth_kb=\([0-9-]*\)$/\2/p' "$work/out" >>"$work/gui-kb"
done
cmp -s "$work/curl.out" "$work/prog/update/$name" || { echo "the downloaded archive differs from curl's" >&2; exit 1; }

# Cancel while the server stalls after 1 KiB
printf '{"/WebUpdates/Quillmark/%s": {"kind": "stall", "bytes": 1024, "seconds": 30}}\n' "$name" >"$rig/routes.json"
for ((r = 0; r < 3; r++)); do
  "$BUILD/bench/bench_update" cancel "$BASE" "$CA" "$work/prog" | sed -n 's/^cancel_seconds=//p' >>"$work/cancel-core"
  tests/fixtures/with_xvfb.sh "$BUILD/bench/bench_update_gui" cancel "$BASE" "$CA" "$work/prog" 2>/dev/null |
    sed -n 's/^cancel_seconds=//p' >>"$work/cancel-gui"
  # the real program: SIGINT once its first progress line is out, then wait for it to end
  cp "$BUILD/quillmark" "$work/prog/quillmark"
  coproc QM { exec "$work/prog/quillmark" --check-for-updates --update-server "$BASE" --update-cafile "$CA" 2>&1; }
  while IFS= read -r line <&"${QM[0]}"; do [[ $line == "Download @ "* ]] && break; done
  s=$(date +%s%N); kill -INT "$QM_PID"; wait "$QM_PID" || true; e=$(date +%s%N)
  echo "$(( e - s ))" | awk '{ printf "%.4f\n", $1 / 1e9 }' >>"$work/cancel-cli"
done

awk -v mib="$MIB" -v runs="$RUNS" -v curl="$(median "$work/curl")" \
    -v core="$(median "$work/core")" -v corekb="$(max "$work/core-kb")" \
    -v gui="$(median "$work/gui")" -v guikb="$(max "$work/gui-kb")" \
    -v cc="$(max "$work/cancel-core")" -v cg="$(max "$work/cancel-gui")" -v cl="$(max "$work/cancel-cli")" \
    -v maxr="$MAX_RATIO" -v maxm="$MAX_GROWTH_MB" -v maxc="$MAX_CANCEL_S" '
BEGIN {
  printf "%d MiB archive from the loopback HTTPS server, median of %d runs\n", mib, runs
  printf "  %-34s %8s %8s %12s\n", "", "s", "x curl", "growth MB"
  printf "  %-34s %8.3f %8s %12s\n", "curl -o", curl, "1.00", "-"
  printf "  %-34s %8.3f %8.2f %12.1f\n", "quillmark --check-for-updates", core, core / curl, corekb / 1024
  printf "  %-34s %8.3f %8.2f %12.1f\n", "download dialog", gui, gui / curl, guikb / 1024
  printf "Cancel while the server stalls (slowest of 3):\n"
  printf "  %-34s %8.3f s\n", "Ctrl+C (bench_update)", cc
  printf "  %-34s %8.3f s\n", "Cancel button (download dialog)", cg
  printf "  %-34s %8.3f s\n", "SIGINT to quillmark, until it ends", cl
  ok = 1
  ok = check(core / curl <= maxr, sprintf("command-line download: %.2fx curl, target <= %dx", core / curl, maxr)) && ok
  ok = check(gui / curl <= maxr, sprintf("dialog download: %.2fx curl, target <= %dx", gui / curl, maxr)) && ok
  ok = check(corekb / 1024 < maxm, sprintf("command-line memory growth: %.1f MB, target < %d MB", corekb / 1024, maxm)) && ok
  ok = check(guikb / 1024 < maxm, sprintf("dialog memory growth: %.1f MB, target < %d MB", guikb / 1024, maxm)) && ok
  ok = check(cc <= maxc && cg <= maxc && cl <= maxc, sprintf("cancel during a stall: at most %.3f s, target <= %d s", \
             (cc > cg ? (cc > cl ? cc : cl) : (cg > cl ? cg : cl)), maxc)) && ok
  exit !ok
}
function check(pass, text) { printf "%s %s\n", pass ? "PASS" : "FAIL", text; return pass }'
