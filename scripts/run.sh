#!/usr/bin/env bash
# Builds Kestrelon (release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

# Checked first, so a machine without a screen is told at once, before any install or build.
if [ -z "${DISPLAY:-}" ]; then
    echo "Kestrelon needs a graphical display: DISPLAY is not set (no X server to open its window on)." >&2
    exit 1
fi

[ "${KESTRELON_SKIP_DEPS:-0}" = 1 ] || scripts/install-deps.sh

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DKESTRELON_BUILD_TESTS=OFF -DKESTRELON_BUILD_BENCH=OFF
cmake --build build/release -j "${KESTRELON_JOBS:-$(nproc)}"
exec build/release/src/kestrelon "$@"
