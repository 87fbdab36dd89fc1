#!/usr/bin/env bash
# The kit's main job: build it and run its end-to-end check.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh" release
cd "$root/build/release" && ctest --output-on-failure -L end_to_end
