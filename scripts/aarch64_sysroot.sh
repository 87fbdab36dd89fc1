#!/usr/bin/env bash
# Makes the folder of the robot boards' libraries that the AArch64 build links and its tests run
# with: Debian's arm64 packages of OpenCV, GStreamer (with the plugins the stream tests use),
# libyaml, libudev and GoogleTest, and everything they need, unpacked into a folder, whose path
# it prints.
# They are unpacked, never installed: Debian's arm64 OpenCV cannot be installed beside the host's
# (its image codecs need GDAL's arm64 build, whose libraries are not multiarch), so apt works
# here with a state of its own that holds no installed package and leaves the host's untouched.
# The folder is kept outside the work tree, as ccache keeps objects, under a name made from this
# script's own text: every clone and build folder uses it while the script stays the same, and
# a changed script (another package list) makes a folder of its own. KIT_CACHE_DIR moves it.
#   scripts/aarch64_sysroot.sh [folder]
set -euo pipefail
# Standard output carries the folder's path alone: everything else goes to standard error.
exec 3>&1 1>&2
made_by="$(sha256sum < "$0" | cut -c1-16)"
cache=${KIT_CACHE_DIR:-${XDG_CACHE_HOME:-${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}/.cache}/korvell-kit}
sysroot=${1:-$cache/aarch64-sysroot-$made_by}
packages=(libopencv-dev libopencv-contrib-dev libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
          gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-ugly
          gstreamer1.0-libav libyaml-dev libudev-dev libgtest-dev)
stamp=$sysroot/.made-by
made() { [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$made_by" ]; }
if made; then
  # The stamp's time is the folder's last use, which the clean-up below goes by.
  touch "$stamp"
  echo "$sysroot" >&3
  exit 0
fi

work=$(mktemp -d)
# apt fetches as its own unprivileged user, which must reach the folder.
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/cache/archives/partial" "$work/debs"
: > "$work/status"
# The host's package lists (scripts/install_deps.sh adds arm64 to them); an empty state, so the
# whole closure is taken, down to the C library.
apt_arm64=(-o Dir::State::status="$work/status" -o Dir::Cache="$work/cache" -o Debug::NoLocking=1
           -o APT::Architecture=arm64 -o APT::Architectures::=arm64)

# The C and C++ libraries' headers and link files are the cross toolchain's own (its packages
# named <package>-arm64-cross); a second copy beside them would mix two sets of headers.
closure() {
  apt-get -s "${apt_arm64[@]}" install --no-install-recommends "${packages[@]}" |
    awk '$1 == "Inst" { gsub(/[()]/, "", $3); print $2, $3 }' |
    while read -r name version; do
      case "$name" in
        *-dev) dpkg-query -W -f='${Status}' "$name-arm64-cross" 2>/dev/null | grep -q "install ok installed" &&
                 continue ;;
      esac
      echo "$name=$version"
    done
}
fetch() {
  (cd "$work/debs" && closure | xargs apt-get "${apt_arm64[@]}" download -q >/dev/null)
}
# Lists older than the archive name versions it no longer holds: refresh them once.
if ! fetch; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  rm -f "$work/debs"/*
  fetch
fi

# Unpacked beside its place and moved there whole, so that a run that stops half-way, or two
# runs at once, never leave a half-made folder under the name.
mkdir -p "$(dirname "$sysroot")"
part=$(mktemp -d "$sysroot.part.XXXXXX")
trap 'rm -rf "$work" "$part"' EXIT
for deb in "$work/debs"/*.deb; do
  dpkg-deb -x "$deb" "$part"
done
# Links that point at the running system's root would leave the folder: point them inside it,
# at the place it is moved to.
find "$part" -type l -lname '/*' | while read -r link; do
  ln -sfn "$sysroot$(readlink "$link")" "$link"
done
# BLAS and LAPACK are chosen by the alternatives system when installed; take the reference ones.
lib=$part/usr/lib/aarch64-linux-gnu
for so in blas/libblas.so.3 lapack/liblapack.so.3; do
  [ -e "$lib/$so" ] && ln -sfn "$so" "$lib/$(basename "$so")"
done
echo "$made_by" > "$part/.made-by"
chmod 755 "$part"
# Another run may have made the same folder meanwhile: then its folder stays, in use, and this
# one goes.
if ! made; then
  rm -rf "$sysroot"
  mv -T "$part" "$sysroot" 2>/dev/null || made
fi
# Folders of other versions of this script that no build has used for a week are of no
# further use.
if [ $# -eq 0 ]; then
  find "$cache" -mindepth 2 -maxdepth 2 -path "$cache/aarch64-sysroot-*/.made-by" \
    ! -path "$cache/aarch64-sysroot-$made_by/*" -mtime +7 -printf '%h\0' | xargs -0r rm -rf
fi
echo "$sysroot" >&3
