#!/usr/bin/env bash
# Runs a command with an X display: the one there is, or a private Xvfb. With neither,
# the command is not run: its tests would skip everything that needs a window.
set -euo pipefail

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec "$@"
fi

fail() {
    echo "with-display.sh: no X display: $1, and DISPLAY names no working display." >&2
    exit 1
}

command -v Xvfb >/dev/null 2>&1 || fail "Xvfb is not installed"

display=
for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
done
[ -n "$display" ] || fail "no free display number for Xvfb (:90 to :120 are taken)"

# Without GLX, as scripts/private-display.sh starts its servers: nothing draws with OpenGL.
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp -extension GLX >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    DISPLAY="$display" xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done
DISPLAY="$display" xdpyinfo >/dev/null 2>&1 || fail "Xvfb failed to start on $display"

DISPLAY="$display" "$@"
