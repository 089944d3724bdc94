#!/usr/bin/env bash
# Builds Kestrelon under AddressSanitizer + UndefinedBehaviorSanitizer and
# under ThreadSanitizer, then runs every test in the first, and every test but the
# end-to-end ones (which run the program in processes of its own) in the second.
# KESTRELON_JOBS: compile jobs and tests run at once (default: the number of CPUs).
set -euo pipefail
cd "$(dirname "$0")/.."

[ "${KESTRELON_SKIP_DEPS:-0}" = 1 ] || scripts/install-deps.sh

jobs=${KESTRELON_JOBS:-$(nproc)}
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp"

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DKESTRELON_SANITIZERS=address,undefined
cmake --build build/asan -j "$jobs"

cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DKESTRELON_SANITIZERS=thread -DKESTRELON_ONLY_THREADED_TESTS=OFF \
      -DKESTRELON_E2E_TESTS=OFF -DKESTRELON_BUILD_BENCH=OFF
cmake --build build/tsan -j "$jobs"

scripts/with-display.sh ctest --test-dir build/asan --output-on-failure -j "$jobs"
scripts/with-display.sh ctest --test-dir build/tsan --output-on-failure -j "$jobs"
