#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build/fuzz) and runs each for a bounded time.
#   scripts/fuzz.sh [seconds per target, default 60] [target...]   (default: every target)
# Each target starts from its seed corpus in fuzz/corpus/<target> (with the tokens of
# fuzz/<target>.dict, where there is one) and keeps what it finds in
# build/fuzz/corpus/<target>; a crash or leak is written to build/fuzz/artifacts/<target>/
# and makes the script fail. One line per target tells its executions.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=($(cd "$root/fuzz/corpus" && ls))
fi

bash "$root/scripts/build.sh" fuzz "${targets[@]}"

build="$root/build/fuzz"
# An allocation beyond any the kit makes fails as it would on the robot (malloc gives null):
# OpenCV allocates the shape a matrix node declares before reading it, and a damaged header
# must end in the reader's refusal, not in the sanitizer's out-of-memory report.
export ASAN_OPTIONS=${ASAN_OPTIONS:-allocator_may_return_null=1:max_allocation_size_mb=512}
# The file fuzzers write their inputs to files; in memory, a busy disk cannot stall them.
if [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
# One target: its line, and what the fuzzer found when it failed.
fuzz_one() {
  local t=$1 work="$build/corpus/$1" artifacts="$build/artifacts/$1" log="$build/$1.log" dict=() result runs corpus
  mkdir -p "$work" "$artifacts"
  [ -f "$root/fuzz/$t.dict" ] && dict=(-dict="$root/fuzz/$t.dict")
  # close_fd_mask silences the readers' own error lines; the fuzzer's report goes on.
  if "$build/fuzz/$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -close_fd_mask=3 \
       -print_final_stats=1 -artifact_prefix="$artifacts/" "${dict[@]}" "$work" "$root/fuzz/corpus/$t" >"$log" 2>&1; then
    result=ok
  else
    result=FAILED
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  corpus=$(ls "$work" | wc -l)
  echo "$t: $result, ${runs:-0} executions in ${seconds} s, corpus $corpus inputs"
  if [ "$result" = FAILED ]; then
    grep -E "ERROR|SUMMARY|Test unit written" "$log" | head -20 || true
    return 1
  fi
}

# Each target is one process on one core: as many run at once as there are cores, and each
# prints its lines whole when it has ended.
failed=0
pids=()
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || failed=1; done
  fuzz_one "$t" > "$build/$t.summary" &
  pids+=($!)
done
for i in "${!targets[@]}"; do
  wait "${pids[$i]}" || failed=1
  cat "$build/${targets[$i]}.summary"
done
exit $failed
