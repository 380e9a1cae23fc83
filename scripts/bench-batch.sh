# Shared by the benchmarks of quillmark-batch (sourced, not run): builds
# the tool into $BUILD with $JOBS jobs and sets BATCH; makes the folder
# $work, removed at exit; timed runs.

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target quillmark-batch >/dev/null
BATCH=$(realpath "$BUILD/quillmark-batch")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# timed INPUT CMD...: one run with stdin from INPUT, stdout dropped, stderr
# kept in $work/err; prints "seconds peak_MB exit_code".
timed() {
  local input=$1 rc=0; shift
  /usr/bin/time -f '%e %M' -o "$work/time" "$@" <"$input" >/dev/null 2>"$work/err" || rc=$?
  read -r secs kb < <(tail -n 1 "$work/time") || true
  kb=${kb:-0}
  printf '%s %d.%d %d\n' "$secs" "$((kb / 1024))" "$(((kb % 1024) * 10 / 1024))" "$rc"
}
