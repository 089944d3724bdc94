#!/usr/bin/env bash
# Builds the benchmarks in a Release tree, runs them and prints, per block size, the
# product processor's cost per sample on the vectorised and on the scalar sound path,
# its real-time factor and its ratio to the floor (a plain copy-and-gain pass over the
# same buffers in the same run), and per case the cost per sample at 64-frame blocks over
# that at 512-frame blocks.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build-release.sh processor_bench

results=$(mktemp)
trap 'rm -f "$results"' EXIT
build/release/bench/processor_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    --benchmark_out="$results" --benchmark_out_format=json "$@"

python3 - "$results" <<'PY'
import json, sys

runs = json.load(open(sys.argv[1]))["benchmarks"]
median = {r["run_name"]: r for r in runs if r.get("aggregate_name") == "median"}

def per_sample_ns(run):
    block = int(run["run_name"].rsplit("/", 1)[1])
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[run["time_unit"]]
    return run["cpu_time"] * scale / block

print()
print("processBlock, stereo, 48 kHz (median of 5, the runs interleaved; per stereo sample; floor = copy and gain;")
print("processBlock_scalar_* = the scalar sound path, the others the vectorised one)")
print(f"{'case':<34}{'ns/sample':>11}{'x real time':>14}{'x floor':>10}")

for block in (64, 512):
    floor = per_sample_ns(median[f"floor_copy_and_gain/{block}"])
    for name in ("floor_copy_and_gain", "processBlock_default", "processBlock_overdrive100",
                 "processBlock_scalar_default", "processBlock_scalar_overdrive100"):
        run = median.get(f"{name}/{block}")
        if run is None or run.get("error_occurred"):
            print(f"{name + '/' + str(block):<34}{'(not run on this CPU)':>35}")
            continue
        ns = per_sample_ns(run)
        realtime = 1e9 / (ns * 48000.0)
        print(f"{name + '/' + str(block):<34}{ns:>11.2f}{realtime:>14.0f}{ns / floor:>10.1f}")

# What a small block costs per sample beyond a large one: the per-block overhead.
print()
print("cost per sample at 64-frame blocks / at 512-frame blocks")
for name in ("processBlock_default", "processBlock_overdrive100",
             "processBlock_scalar_default", "processBlock_scalar_overdrive100"):
    small, large = median.get(f"{name}/64"), median.get(f"{name}/512")
    if small is None or large is None or small.get("error_occurred") or large.get("error_occurred"):
        continue
    print(f"{name:<34}{per_sample_ns(small) / per_sample_ns(large):>11.2f}")
PY
