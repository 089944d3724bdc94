#!/usr/bin/env bash
# Builds Kestrelon (release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

[ "${KESTRELON_SKIP_DEPS:-0}" = 1 ] || scripts/install-deps.sh

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Kestrelon needs a graphical display: no DISPLAY is set." >&2
    exit 1
fi

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DKESTRELON_BUILD_TESTS=OFF -DKESTRELON_BUILD_BENCH=OFF
cmake --build build/release -j "$(nproc)"
exec build/release/src/kestrelon "$@"
