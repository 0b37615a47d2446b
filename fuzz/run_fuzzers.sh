#!/bin/sh
# Runs every fuzz target for a fixed time and reports its executions; fails on the first crash.
#   fuzz/run_fuzzers.sh BUILD_DIR [SECONDS_EACH]
# BUILD_DIR is configured with CXX=clang++ -DZIRKOVAD_FUZZ=ON. A crashing input is kept in
# BUILD_DIR/fuzz-findings/ for the bug report.
set -eu
build=${1:?usage: run_fuzzers.sh BUILD_DIR [SECONDS_EACH]}
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
findings="$build/fuzz-findings"
mkdir -p "$findings"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for target in keyboard console script net_packet; do
    corpus="$work/$target"
    mkdir -p "$corpus"
    if [ "$target" = script ]; then
        cp "$here"/../tests/replays/*.script "$corpus"/  # real scripts to start from
    fi
    if "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$findings/${target}-" "$corpus" >"$work/$target.log" 2>&1; then
        result=ok
    else
        result=FAILED
        status=1
        tail -n 40 "$work/$target.log"
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log")
    echo "$target: ${runs:-?} executions in ${seconds} s: $result"
done
exit $status
