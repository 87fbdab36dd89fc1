#!/usr/bin/env bash
# Builds the kit twice (optimised, then with AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs every test in both builds; then builds the threading tests with ThreadSanitizer
# and runs them there; then each fuzz target runs for 20 seconds; last, the camera classes, the
# extension-unit library and their tests are cross-built for the robot's boards (AArch64) and
# the tests run under user-mode emulation.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

# The programs' tests mostly wait: for a camera to deliver, for a signal to act, for a program to
# end. They run after the others, several to a core.
for kind in release asan; do
  echo "=== $kind build"
  bash "$root/scripts/build.sh" "$kind"
  echo "=== $kind tests"
  (cd "$root/build/$kind" && ctest --output-on-failure -j "$jobs" -LE programs &&
     ctest --output-on-failure -j "$((jobs * 3))" -L programs)
done

echo "=== tsan build"
bash "$root/scripts/build.sh" tsan camera_threads_tests
echo "=== tsan threading tests"
(cd "$root/build/tsan" && ctest --output-on-failure -j "$jobs" -L threads)

echo "=== fuzz targets"
bash "$root/scripts/fuzz.sh" 20

echo "=== aarch64 build"
bash "$root/scripts/build.sh" aarch64
echo "=== aarch64 tests (qemu-aarch64)"
(cd "$root/build/aarch64" && ctest --output-on-failure -j "$jobs")
