#!/bin/bash
# The frame, renderer, window-scaling and world-generation benchmarks in one run, each as a share
# of one tick of the PC's timer (65536 / 1193182 s, about 54.9 ms: one frame of play).
#   bench/tick_ratios.sh [BUILD-DIR]   (default build-bench: configured Release and built here)
set -eu

cd "$(dirname "$0")/.."
build=${1:-build-bench}
if [ $# -eq 0 ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    ninja -C "$build" frame_bench combat_frame_bench renderer_bench world_builder_bench \
        sharp_scaler_bench >/dev/null
fi
tick_ns=$(awk 'BEGIN { printf "%.0f", 65536 / 1193182 * 1e9 }')
printf '%-40s %14s %12s\n' benchmark "time (CPU)" "of a tick"
for bench in frame_bench combat_frame_bench renderer_bench sharp_scaler_bench world_builder_bench; do
    [ -x "$build/bench/$bench" ] || continue  # the scaler's needs SDL
    "$build/bench/$bench" --benchmark_format=csv 2>/dev/null |
        awk -F, -v tick="$tick_ns" '
            /^name,/ { started = 1; next }
            started && NF > 4 {
                name = $1; gsub(/"/, "", name)
                unit = $5; gsub(/"/, "", unit)
                scale = unit == "ms" ? 1e6 : unit == "us" ? 1e3 : unit == "s" ? 1e9 : 1
                ns = $4 * scale
                printf "%-40s %11.3f %s %11.4f\n", name, $4, unit, ns / tick
            }'
done
