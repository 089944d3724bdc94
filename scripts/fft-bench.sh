#!/usr/bin/env bash
# Builds and runs the FFT benchmark (ours, on the path it chooses and on its 4-wide SSE
# path, against FFTW and juce::dsp::FFT), then prints the ratio table: time ours/FFTW,
# 4-wide/FFTW and ours/JUCE per size, and each engine's error against a
# double-precision DFT. Extra arguments go to the benchmark program, e.g.
# --benchmark_min_time=2 for steadier numbers on a busy machine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build-release.sh fft_bench

log=$(mktemp)
trap 'rm -f "$log"' EXIT
build/release/bench/fft_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@" >"$log" 2>/dev/null
sed -n '/^N  /,$p' "$log"
