#!/usr/bin/env bash
# Installs the kit from a build folder into a fresh prefix, checks what the prefix holds, then
# configures, builds and runs a separate project against it with find_package.
#   package_consumer_test.sh BUILD_DIR CONSUMER_SOURCE [CMAKE_ARGUMENT...]
set -euo pipefail
build=$1
consumer=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for program in demo_point_cloud demo_raw_frame demo_rect_frame demo_depth_frame demo_calib_export \
               stream_sender demo_transmit demo_shared_memory flash_calibration flash_firmware; do
  [ -x "$work/prefix/bin/$program" ] || { echo "missing program: $program"; exit 1; }
done
for file in lib/libcamera_sdk.a lib/libxu_camera.a include/korvell_stereo_kit/korvell_camera.h \
            include/korvell_stereo_kit/camera_api.h lib/cmake/KorvellStereoKit/KorvellStereoKitConfig.cmake; do
  [ -f "$work/prefix/$file" ] || { echo "missing file: $file"; exit 1; }
done

cmake -S "$consumer" -B "$work/build" -DCMAKE_PREFIX_PATH="$work/prefix" "$@" >/dev/null
cmake --build "$work/build" >/dev/null
"$work/build/kit_consumer"
