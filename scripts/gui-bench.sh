#!/usr/bin/env bash
# How much the running program costs while a signal plays through it: starts the Release
# build on a private Xvfb with a JACK dummy server (48 kHz) and a click train feeding its
# input, and prints its CPU use in % of one core over a stretch with the window showing
# (the spectra and meters animating) and over one with the window minimised (by twm,
# a small window manager). Then runs the drawing benchmark: one spectrum frame of the
# editor repainting the curves' strips, the whole plot from the cached images, and
# everything drawn anew.
#
# KESTRELON_GUI_BENCH_SECONDS sets the length of each stretch (default 20);
# KESTRELON_GUI_BENCH_PROGRAM runs another build of the program instead (to compare two).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${KESTRELON_GUI_BENCH_SECONDS:-20}"
program="${KESTRELON_GUI_BENCH_PROGRAM:-build/release/src/kestrelon}"
scripts/build-release.sh kestrelon editor_draw_bench

work=$(mktemp -d)
pids=()
cleanup()
{
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# A private display: Xvfb writes its number once it accepts clients.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1600x1000x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"

# A window manager, so the window can be minimised; it places new windows itself and
# uses the X server's built-in font.
printf 'RandomPlacement\nUsePPosition "on"\n' >"$work/twmrc"
for font in TitleFont ResizeFont MenuFont IconFont IconManagerFont; do echo "$font \"fixed\"" >>"$work/twmrc"; done
twm -f "$work/twmrc" >"$work/twm.log" 2>&1 &
pids+=($!)

export JACK_DEFAULT_SERVER="kestrelon-gui-bench-$$" JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime --name "$JACK_DEFAULT_SERVER" -d dummy --rate 48000 --period 256 \
      --capture 2 --playback 2 >"$work/jackd.log" 2>&1 &
pids+=($!)
jack_wait --wait --timeout 20 >/dev/null

# A click train (a 110 Hz blip four times a second) as the program's input.
jack_metro --name metro --bpm 240 --frequency 110 --duration 60 --amplitude 0.5 >"$work/metro.log" 2>&1 &
pids+=($!)

# A sandboxed user whose settings pick JACK with the click train as input.
for sub in home config data cache runtime; do mkdir -p "$work/$sub"; done
chmod 700 "$work/runtime"
mkdir -p "$work/config/Vexmora"
cat >"$work/config/Vexmora/Vexmora-Kestrelon.settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="metro"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
XML

HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime" \
    "$program" >"$work/kestrelon.log" 2>&1 &
app=$!
pids+=($app)

window=""
for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name '^Vexmora-Kestrelon$' 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && jack_lsp -c 2>/dev/null | grep -q '^   metro:' && break
    sleep 0.1
done

if [ -z "$window" ] || ! jack_lsp -c | grep -q '^   metro:'; then
    echo "The program did not show its window connected to the click train; its log:" >&2
    cat "$work/kestrelon.log" >&2
    exit 1
fi

# CPU time of the program (user and system, all threads) in clock ticks.
cpu_ticks()
{
    awk '{ print $14 + $15 }' "/proc/$app/stat"
}

# % of one core over a stretch.
measure()
{
    local start end
    start=$(cpu_ticks)
    sleep "$seconds"
    end=$(cpu_ticks)
    awk -v t="$((end - start))" -v hz="$(getconf CLK_TCK)" -v s="$seconds" 'BEGIN { printf "%.1f", 100 * t / hz / s }'
}

sleep 3
showing=$(measure)
xdotool windowminimize --sync "$window"
sleep 2
minimised=$(measure)

echo
echo "Kestrelon at its default size, 48 kHz, a click train playing (% of one core over ${seconds} s)"
printf '%-30s%10s\n' "window" "CPU %"
printf '%-30s%10s\n' "showing, spectra animating" "$showing"
printf '%-30s%10s\n' "minimised" "$minimised"

results="$work/draw.json"
build/release/bench/editor_draw_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
    --benchmark_out="$results" --benchmark_out_format=json >/dev/null

python3 - "$results" <<'PY'
import json, sys

runs = json.load(open(sys.argv[1]))["benchmarks"]
median = {r["run_name"]: r["cpu_time"] for r in runs if r.get("aggregate_name") == "median"}
strips, cached, anew = (median[f"editor_frame_{name}"] for name in ("strips", "cached", "anew"))

print()
print("One spectrum frame of the editor (median of 3, microseconds of CPU; ratios to drawn anew)")
print(f"{'strips':>10}{'cached':>10}{'drawn anew':>14}{'strips/anew':>14}{'cached/anew':>14}")
print(f"{strips:>10.1f}{cached:>10.1f}{anew:>14.1f}{strips / anew:>14.2f}{cached / anew:>14.2f}")
PY
