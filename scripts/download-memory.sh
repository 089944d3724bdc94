#!/usr/bin/env bash
# Builds the download benchmark in the Release tree and prints how much the process's
# resident memory grows while a 400 MB installer downloads from a loopback server:
# streamed into its file as the program does it, and held whole in memory (the
# reference), each in a process of its own, with their ratio.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build-release.sh download_memory_bench

growth()
{
    scripts/with-display.sh build/release/bench/download_memory_bench --benchmark_filter="^$1/" \
        --benchmark_format=json 2>/dev/null \
        | python3 -c 'import json, sys; r = json.load(sys.stdin)["benchmarks"][0]; print(r.get("error_message") or r["rss_growth_MB"])'
}

streamed=$(growth download_streamed_to_file)
held=$(growth download_held_in_memory)

python3 - "$streamed" "$held" <<'PY'
import sys

streamed, held = sys.argv[1], sys.argv[2]
print()
print("peak resident memory over the idle process during a 400 MB download (MB)")
for name, value in (("streamed to its file", streamed), ("held in memory (reference)", held)):
    try:
        print(f"{name:<30}{float(value):>10.1f}")
    except ValueError:
        print(f"{name:<30}  {value}")
try:
    print(f"{'streamed / held':<30}{float(streamed) / float(held):>10.3f}")
except (ValueError, ZeroDivisionError):
    pass
PY
