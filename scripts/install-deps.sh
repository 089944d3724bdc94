#!/usr/bin/env bash
# Installs what Kestrelon needs to build, run and test on Debian 12.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ pkg-config ccache juce-modules-source libexpat1-dev
    # the linker of the sanitizer and fuzz trees
    lld
    # the JSON parser of the version document (header-only)
    nlohmann-json3-dev
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev libfftw3-dev
    # fuzz targets: clang with libFuzzer and the sanitizer runtimes
    clang libclang-rt-14-dev
    # fonts the look is drawn with
    fonts-dejavu-core
    # audio at run time (JACK is loaded when the program starts)
    libjack-jackd2-0 jackd2 libjack-jackd2-dev alsa-utils
    # windows without a screen, screenshots, synthesised input
    xvfb xauth x11-utils imagemagick xdotool
    # the tests' mouse and keys through the X server (XTest)
    libxtst-dev
    # a window manager for the minimised-window benchmark (scripts/gui-bench.sh)
    twm
    # the loopback server of the update-check tests
    python3
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
