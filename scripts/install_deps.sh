#!/usr/bin/env bash
# Installs everything the kit, its tests and its benchmarks need on Debian 12.
# Idempotent: packages already present are left alone, so every entry point calls it.
set -euo pipefail

packages=(
  g++ cmake make pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  libopencv-dev libopencv-contrib-dev libyaml-dev
  libudev-dev umockdev libumockdev-dev
  libgstreamer1.0-dev gstreamer1.0-tools gstreamer1.0-plugins-base
  gstreamer1.0-plugins-good gstreamer1.0-plugins-ugly gstreamer1.0-libav
  libx11-dev libxtst-dev libgl-dev xvfb libgl1-mesa-dri libglx-mesa0 procps
  clang libclang-rt-dev
  # The robot's boards (AArch64): the cross compiler, user-mode emulation for the tests, and
  # the boards' builds of the extension-unit library's libraries through multiarch. Debian's
  # arm64 OpenCV cannot join them (its image codecs need GDAL's arm64 build, whose libraries are
  # not multiarch and would push out the host's own OpenCV): scripts/aarch64_sysroot.sh unpacks
  # it with everything the camera classes need into a folder of the build's own instead.
  g++-aarch64-linux-gnu qemu-user libudev-dev:arm64 libgtest-dev:arm64
)

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  $sudo dpkg --add-architecture arm64
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
