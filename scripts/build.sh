#!/usr/bin/env bash
# Configures and builds the kit into a build folder.
#   scripts/build.sh [release|asan]    (default release; folder build/<kind>)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}
bash "$root/scripts/install_deps.sh"

case "$kind" in
  release) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  asan)    flags=(-DCMAKE_BUILD_TYPE=Debug -DKIT_SANITIZE=ON) ;;
  *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac

jobs=$(nproc)
cmake -S "$root" -B "$root/build/$kind" -DKIT_WERROR=ON "${flags[@]}" >/dev/null
cmake --build "$root/build/$kind" -j "$jobs"
