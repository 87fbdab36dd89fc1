#!/bin/sh
# The emulated camera runner, itself started with SIGPIPE ignored, still starts its program
# with SIGPIPE at its default action: the program that sends itself SIGPIPE ends by it, and
# the runner reports 128 + 13.
#   default_signals_check.sh EMULATED_CAMERA_RUN
trap '' PIPE
"$1" --node 0 -- sh -c 'kill -PIPE $$; exit 0'
status=$?
[ "$status" -eq 141 ] || { echo "the program ended with $status, not by SIGPIPE (141)" >&2; exit 1; }
