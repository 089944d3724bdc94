#!/usr/bin/env bash
# Runs a command on an X server of its own. Keyboard focus belongs to one window per
# X display, so test programs that move the focus and look where it went cannot share
# a display while they run at once: one would take the focus from the other.
set -uo pipefail

command -v Xvfb >/dev/null 2>&1 || exec "$@"

# Xvfb picks a free display number itself and writes it once it takes connections.
coproc XVFB { exec Xvfb -displayfd 1 -screen 0 1600x1000x24 -nolisten tcp 2>/dev/null; }
xvfb_pid=$XVFB_PID
if ! read -r -u "${XVFB[0]}" number; then
    exec "$@"
fi

trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null' EXIT
trap 'exit 143' TERM INT

DISPLAY=":$number" "$@"
