#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz in build/fuzz (clang, libFuzzer,
# AddressSanitizer + UndefinedBehaviorSanitizer) and runs each for SECONDS
# (default 60) over its seeds and regression inputs, KESTRELON_FUZZ_JOBS targets at
# once (each on one thread). New inputs the fuzzer finds stay in
# build/fuzz/corpus/<target>; a crash, a hang or a leak is saved under
# build/fuzz/findings/<target>/ and makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."

[ "${KESTRELON_SKIP_DEPS:-0}" = 1 ] || scripts/install-deps.sh

seconds=${1:-60}
jobs=${KESTRELON_FUZZ_JOBS:-$(nproc)}
tree=build/fuzz
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DKESTRELON_SANITIZERS=address,undefined -DKESTRELON_BUILD_FUZZ=ON \
      -DKESTRELON_BUILD_TESTS=OFF -DKESTRELON_BUILD_BENCH=OFF
cmake --build "$tree" -j "$jobs" --target kestrelon_fuzz_targets

export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Runs one target for $seconds; its output goes to its log and its exit status to a file.
run_target() {
    local program=$1 name corpus findings status=0
    name=$(basename "$program")
    corpus="$tree/corpus/$name"
    findings="$tree/findings/$name"
    mkdir -p "$corpus" "$findings"

    local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
                -artifact_prefix="$findings/")
    if [ -f "tests/fuzz/options/$name" ]; then
        local extra
        mapfile -t extra < "tests/fuzz/options/$name"
        args+=("${extra[@]}")
    fi
    if [ -f "tests/fuzz/dict/$name.dict" ]; then
        args+=(-dict="tests/fuzz/dict/$name.dict")
    fi

    local seeds=("$corpus") dir
    for dir in "tests/fuzz/corpus/$name" "tests/fuzz/regression/$name"; do
        if [ -d "$dir" ]; then
            seeds+=("$dir")
        fi
    done

    "$program" "${args[@]}" "${seeds[@]}" > "$tree/$name.log" 2>&1 || status=$?
    echo "$status" > "$tree/$name.status"
}

# Each target runs single-threaded for its full time; up to $jobs of them at once.
programs=("$tree"/tests/fuzz/*Fuzzer)
running=0
for program in "${programs[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
    rm -f "$tree/$(basename "$program").status"
    run_target "$program" &
    running=$((running + 1))
done
wait

failed=()
for program in "${programs[@]}"; do
    name=$(basename "$program")
    echo "== $name: $seconds s"
    grep -E "^(#[0-9]+ +DONE|stat::number_of_executed_units|==[0-9]+==ERROR|SUMMARY|fuzz check failed|artifact_prefix.*Test unit written)" \
        "$tree/$name.log" || true
    [ "$(cat "$tree/$name.status" 2>/dev/null)" = 0 ] || failed+=("$name")
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "fuzzing found faults in: ${failed[*]} (inputs in $tree/findings/)" >&2
    exit 1
fi
