#!/usr/bin/env bash
# Configures and builds the kit into a build folder.
#   scripts/build.sh [release|asan|tsan] [target...]   (default release; folder build/<kind>)
# tsan builds with ThreadSanitizer for the threading tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}
shift || true
bash "$root/scripts/install_deps.sh"

case "$kind" in
  release) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  asan)    flags=(-DCMAKE_BUILD_TYPE=Debug -DKIT_SANITIZE=ON -DKIT_BENCH=OFF) ;;
  tsan)    flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIT_TSAN=ON -DKIT_BENCH=OFF) ;;
  *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac

jobs=$(nproc)
cmake -S "$root" -B "$root/build/$kind" -DKIT_WERROR=ON "${flags[@]}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$root/build/$kind" -j "$jobs" "${targets[@]}"
