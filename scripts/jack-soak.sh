#!/usr/bin/env bash
# Many stops and starts of a JACK server under the running program, each with the sound
# checked: ROUNDS stop/start rounds (default 100) and FLAPS flapping runs (default 20;
# five stops and starts, down 0.3-0.5 s, up about a second, then the server stays). A
# tone played into the program must come back after each; prints how many did and how
# long they took, and the program's CPU use in % of one core while it plays with nothing
# happening and while it waits for a stopped server. Run by hand, not in CI: it takes
# 15-30 minutes. Builds the program and the end-to-end tests in build/soak
# (RelWithDebInfo, no sanitizers); the logs and recordings land in
# build/soak/e2e/jack-server-DISABLED_Soak/.
#
# Usage: scripts/jack-soak.sh [ROUNDS [FLAPS]]
# KESTRELON_SOAK_CPU_SECONDS sets the length of each CPU stretch (default 10).
set -euo pipefail
cd "$(dirname "$0")/.."

[ "${KESTRELON_SKIP_DEPS:-0}" = 1 ] || scripts/install-deps.sh

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build/soak -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRELON_BUILD_BENCH=OFF >/dev/null
cmake --build build/soak -j "${KESTRELON_JOBS:-$(nproc)}" --target e2e_tests

export KESTRELON_SOAK_ROUNDS="${1:-100}" KESTRELON_SOAK_FLAPS="${2:-20}"
build/soak/tests/e2e/e2e_tests --gtest_also_run_disabled_tests --gtest_filter='JackServerEndToEnd.DISABLED_Soak'
