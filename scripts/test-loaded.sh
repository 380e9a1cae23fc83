#!/usr/bin/env bash
# Runs the whole test suite (scripts/test.sh) RUNS times in a row on two cores
# only, with a busy loop on each of them, as a small and loaded machine would
# run it: no test may depend on the machine's speed. Prints each run's result
# and wall time; exits 1 when a run failed.
#
#   scripts/test-loaded.sh          (RUNS=3 CORES=0,1)
set -uo pipefail
cd "$(dirname "$0")/.."
RUNS=${RUNS:-3}
CORES=${CORES:-0,1}
burners=()
for c in ${CORES//,/ }; do
  taskset -c "$c" sh -c 'while :; do :; done' &
  burners+=($!)
done
trap 'kill "${burners[@]}" 2>/dev/null' EXIT
log=$(mktemp -d)
failed=0
for i in $(seq "$RUNS"); do
  start=$(date +%s)
  taskset -c "$CORES" scripts/test.sh >"$log/run$i.log" 2>&1
  rc=$?
  [ $rc = 0 ] || failed=1
  echo "run $i: exit $rc, $(( $(date +%s) - start )) s; $(grep -h 'tests passed' "$log/run$i.log" | tr '\n' ' ')(log: $log/run$i.log)"
done
exit $failed
