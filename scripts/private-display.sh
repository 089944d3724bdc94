#!/usr/bin/env bash
# Runs a command on an X server of its own. Keyboard focus belongs to one window per
# X display, so test programs that move the focus and look where it went cannot share
# a display while they run at once: one would take the focus from the other.
# Without Xvfb the command runs on the display there is; with neither it is not run at
# all, as its tests would skip everything that needs a window and still pass.
set -uo pipefail

# Given why there is no private display, then the command.
shared_display_or_fail() {
    local reason=$1
    shift
    if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
        exec "$@"
    fi
    echo "private-display.sh: no X display for $1: $reason, and DISPLAY names no working display." >&2
    exit 1
}

command -v Xvfb >/dev/null 2>&1 || shared_display_or_fail "Xvfb is not installed" "$@"

# Xvfb picks a free display number itself and writes it once it takes connections.
# Nothing here draws with OpenGL: without GLX the server starts in half the time (it
# loads no GL driver), and one starts for every test of a program that opens windows.
coproc XVFB { exec Xvfb -displayfd 1 -screen 0 1600x1000x24 -nolisten tcp -extension GLX 2>/dev/null; }
xvfb_pid=$XVFB_PID
if ! read -r -u "${XVFB[0]}" number; then
    wait "$xvfb_pid" 2>/dev/null
    shared_display_or_fail "Xvfb failed to start" "$@"
fi

trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null' EXIT
trap 'exit 143' TERM INT

DISPLAY=":$number" "$@"
