#!/bin/bash
# Processor time of a match in the real window, on one keyboard and over the network (two games
# on this machine's loopback), each with keys held, under a private Xvfb.
#   bench/net_costs.sh BUILD-DIR [SECONDS]
set -u

build=${1:?usage: net_costs.sh BUILD-DIR [SECONDS]}
seconds=${2:-20}
game=$build/zirkovad
test_name=net_costs
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/e2e/x11_session.sh"
. "$here/process_times.sh"
[ -x "$game" ] || x11_fail "no game at $game"
other_pid=""
trap '[ -n "$other_pid" ] && kill -KILL "$other_pid" 2>/dev/null; x11_cleanup' EXIT

# measure LABEL PID: the share of one core PID used over the next SECONDS, keys held meanwhile.
measure() {
    timeout $((seconds + 30)) xdotool keydown 25 Control_L Up Return sleep $((seconds + 2)) \
        keyup 25 Control_L Up Return &
    local keys=$! before
    sleep 1
    before=$(cpu_ticks "$2")
    sleep "$seconds"
    printf '%-32s %6.2f %% of one core\n' "$1" \
        "$(core_share $(($(cpu_ticks "$2") - before)) "$seconds")"
    wait "$keys"
}

x11_start 1400x768
echo "processor time over $seconds s of a match (utime + stime, /proc/PID/stat):"
game_start "$game"
game_find_window
sleep 3
x_keys key F1
game_play_screen_up
measure "one keyboard" "$game_pid"
game_quit_from_match

port=$((47300 + RANDOM % 500))
env SDL_AUDIODRIVER=dummy "$game" --host "$port" >"$x11_work/host.out" 2>&1 &
other_pid=$!
for _ in $(seq 100); do
    code=$(sed -n 's/.*join code \([A-Z0-9]*\),.*/\1/p' "$x11_work/host.out")
    [ -n "$code" ] && break
    sleep 0.1
done
env SDL_AUDIODRIVER=dummy "$game" --join "127.0.0.1:$port" "$code" >"$x11_work/game.out" \
    2>"$x11_work/game.err" &
game_pid=$!
game_find_window
sleep 3
x_keys key F1
game_play_screen_up
measure "network, joining side" "$game_pid"
