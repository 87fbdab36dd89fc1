#!/usr/bin/env bash
# Configures and builds the kit into a build folder.
#   scripts/build.sh [release|asan|tsan|fuzz|aarch64] [target...]   (default release; folder build/<kind>)
# tsan builds with ThreadSanitizer for the threading tests; fuzz builds the libFuzzer targets
# with clang (scripts/fuzz.sh runs them); aarch64 cross-builds for the robot's boards.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}
shift || true
bash "$root/scripts/install_deps.sh"

case "$kind" in
  release) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  asan)    flags=(-DCMAKE_BUILD_TYPE=Debug -DKIT_SANITIZE=ON -DKIT_BENCH=OFF) ;;
  tsan)    flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIT_TSAN=ON -DKIT_BENCH=OFF) ;;
  fuzz)    flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
                 -DKIT_FUZZ=ON -DKIT_TESTS=OFF -DKIT_BENCH=OFF) ;;
  # The robot's boards: the libraries and the tests that need neither the emulated camera nor a
  # display, cross-built against Debian's arm64 packages unpacked into a folder of their own
  # (scripts/test.sh runs the tests under emulation).
  aarch64) sysroot=$(bash "$root/scripts/aarch64_sysroot.sh")
           flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake"
                  -DKIT_AARCH64_SYSROOT="$sysroot" -DKIT_CAMERA_SDK=ON -DKIT_DEVICE_TESTS=OFF
                  -DKIT_BENCH=OFF) ;;
  *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac

# KIT_JOBS caps the parallel compiles (several builds sharing one machine).
jobs=${KIT_JOBS:-$(nproc)}
if command -v ccache >/dev/null; then
  flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  # Paths inside the tree count relative to it, so that every clone and work tree (CI clones
  # afresh each time) finds the objects compiled in another.
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
fi
cmake -S "$root" -B "$root/build/$kind" -DKIT_WERROR=ON "${flags[@]}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$root/build/$kind" -j "$jobs" "${targets[@]}"
