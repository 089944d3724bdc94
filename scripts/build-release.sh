#!/usr/bin/env bash
# Installs the packages and builds the given targets in the Release tree (build/release)
# with the benchmarks configured and the tests left out. Shared by the benchmark scripts.
set -euo pipefail
cd "$(dirname "$0")/.."

[ "${KESTRELON_SKIP_DEPS:-0}" = 1 ] || scripts/install-deps.sh

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# The benchmarks are switched on explicitly: scripts/run.sh configures the same tree
# without them, and the cache would otherwise keep that.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DKESTRELON_BUILD_TESTS=OFF -DKESTRELON_BUILD_BENCH=ON >/dev/null
cmake --build build/release -j "${KESTRELON_JOBS:-$(nproc)}" --target "$@"
