#!/usr/bin/env bash
# Builds the kit twice (optimised, then with AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs every test in both builds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

for kind in release asan; do
  echo "=== $kind build"
  bash "$root/scripts/build.sh" "$kind"
  echo "=== $kind tests"
  (cd "$root/build/$kind" && ctest --output-on-failure -j "$jobs")
done
