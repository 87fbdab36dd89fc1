#!/usr/bin/env bash
# The kit's main job: builds it, plugs in the emulated camera (it films the synthetic scene and
# carries the scene's calibration in its flash) and runs the real depth and point-cloud demos on
# it. With a display their windows show live; without one they run on a virtual X server. Each
# window is kept as a PNG shot; then the job prints where the shots are and the distances the
# kit measures against the scene's true distances.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh" release >/dev/null

build="$root/build/release"
out="$root/build/main"
rm -rf "$out"
mkdir -p "$out"
cp "$build/examples/stereo_camera_config.yaml" "$out/"
camera=("$build/tests/emulated_camera_run" --node 0 --frames scene --)
x_window="$build/tests/x_window"

xvfb=""
stop_xvfb() { if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi; }
trap stop_xvfb EXIT
if [ -n "${DISPLAY:-}" ]; then
  where="on your display"
  seconds=15
else
  Xvfb -displayfd 3 -screen 0 2048x1536x24 -nolisten tcp 3>"$out/display" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$out/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$out/display")"
  where="on a virtual display (Xvfb $DISPLAY)"
  seconds=5
fi

# steer_panorama: the scene window opens on a viewpoint 8 m away from a centre 0.75 m off the
# camera's axis, where the 1 m cloud is a speck. As a user would, with the mouse: the middle
# button drags the centre the view turns about onto the camera's axis (31 pixels up), a left
# drag turns the view a quarter round (377 pixels at a width of 960) so that the next middle
# drag moves the centre 0.8 m along the axis into the cloud, a left drag turns the view back to
# 18 degrees aside and 7 down, and the wheel brings it near, until the cloud fills the window.
steer_panorama() {
  local title="Panorama 3D Scene"
  "$x_window" drag "$title" 2 0 -31
  "$x_window" drag "$title" 1 377 0
  "$x_window" drag "$title" 2 33 0
  "$x_window" drag "$title" 1 -302 30
  "$x_window" wheel "$title" 28
}

# show PROGRAM TITLE SHOT END [STEER]: runs the demo on the emulated camera, steers its view
# (STEER: a command, after a few seconds), keeps a shot of its window, then ends it as its user
# would (END: the Escape key, or Ctrl-C).
show() {
  local program=$1 title=$2 shot=$3 end=$4 steer=${5:-} launcher status
  (cd "$out" && exec "${camera[@]}" "$build/examples/$program") >"$out/$program.log" 2>&1 &
  launcher=$!
  if ! "$x_window" wait "$title" 60; then
    echo "$program did not show its window \"$title\"; see $out/$program.log" >&2
    kill "$launcher" 2>/dev/null || true
    return 1
  fi
  sleep "$seconds"
  if [ -n "$steer" ]; then
    "$steer"
    sleep 1
  fi
  "$x_window" shot "$title" "$out/$shot"
  if [ "$end" = escape ]; then
    "$x_window" key "$title" Escape
  else
    kill -INT "$(pgrep -P "$launcher")"
  fi
  status=0
  wait "$launcher" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "$program ended with status $status; see $out/$program.log" >&2
    return 1
  fi
  echo "  $program: \"$title\" -> $out/$shot"
}

echo "The kit's demos on the emulated camera (synthetic scene, calibration read from the camera's flash),"
echo "each shown ${seconds} s $where:"
show demo_depth_frame "KorvellCamera-Depth" KorvellCamera-Depth.png escape
show demo_point_cloud "Panorama 3D Scene" Panorama-3D-Scene.png ctrl-c steer_panorama
echo "Their console output: $out/demo_depth_frame.log, $out/demo_point_cloud.log"

echo "Distances the kit measures on the same camera, against the scene's true distances:"
(cd "$out" && "${camera[@]}" "$build/tests/scene_depth_report" "$out/depth_report.txt") >"$out/scene_depth_report.log" 2>&1
cat "$out/depth_report.txt"
