#!/bin/bash
# What the real game costs under a private Xvfb: processor time idle in the menu and in a match
# with both players holding keys (steering and firing, then firing only; all threads: utime +
# stime of the process from /proc), with the display server's share beside it (what the window's
# presentations cost the desktop), the same with a PulseAudio server (a null sink) counting the
# sound server's share, peak resident memory, how late the speaker's tones start (bench's
# sound_lag_probe, through SDL's disk driver and the PulseAudio server), and the time from exec to
# the first picture with the title drawn. The first figure of a line is the game with the sound
# server; the display server is given on its own.
#   bench/measure_costs.sh BUILD-DIR [SECONDS]     (SECONDS per measurement, default 20)
# A measurement, not a test: it prints figures and fails only when it cannot measure.
set -u

build=${1:?usage: measure_costs.sh BUILD-DIR [SECONDS]}
seconds=${2:-20}
game=$build/zirkovad
test_name=measure_costs
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../tests/e2e/x11_session.sh
. "$here/../tests/e2e/x11_session.sh"
# shellcheck source=process_times.sh
. "$here/process_times.sh"
[ -x "$game" ] || x11_fail "no game at $game"

pulse_pid=""
cleanup_all() {
    [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null && wait "$pulse_pid" 2>/dev/null
    x11_cleanup
}
trap cleanup_all EXIT


# measure LABEL NAME=PID...: processor use over $seconds s, as a percentage of one core, for each
# process and for all together but the display server (the first is the game).
measure() {
    local label=$1 part pid
    shift
    local before=() switches game_pid_first=${1#*=}
    for part in "$@"; do before+=("$(cpu_ticks "${part#*=}")"); done
    switches=$(wakeups "$game_pid_first")
    sleep "$seconds"
    local i=0 total=0 parts=""
    for part in "$@"; do
        local used=$(($(cpu_ticks "${part#*=}") - before[i]))
        [ "${part%%=*}" = "display server" ] || total=$((total + used))
        parts="$parts${parts:+, }${part%%=*} $(core_share "$used" "$seconds") %"
        i=$((i + 1))
    done
    local rate
    rate=$(awk -v n="$(($(wakeups "$game_pid_first") - switches))" -v s="$seconds" 'BEGIN { printf "%.0f", n / s }')
    printf '%-34s %6.2f %% of one core  (%s; game sleeps %s times/s)\n' "$label" \
        "$(core_share "$total" "$seconds")" \
        "$parts" "$rate"
}

# hold_keys KEY...: held for the measurement and a little longer.
hold_keys() {
    timeout $((seconds + 30)) xdotool keydown "$@" sleep $((seconds + 2)) keyup "$@" &
    keys=$!
    sleep 1
}

# run_phases LABEL [EXTRA-PID]: menu and match of one game already started.
run_phases() {
    game_find_window
    sleep 3  # the World is built meanwhile
    measure "$1, menu" "game=$game_pid" "display server=$x11_xvfb_pid" ${2:+"sound server=$2"}
    x_keys key F1
    game_play_screen_up
    # Both players steer and fire: the views scroll with the tanks, so most of a view changes
    # every frame.
    hold_keys 25 Control_L Up Return
    measure "$1, match, keys held" "game=$game_pid" "display server=$x11_xvfb_pid" \
        ${2:+"sound server=$2"}
    wait "$keys"
    # Both fire only: the views stand still but for the shots and the meters.
    hold_keys Control_L Return
    measure "$1, match, fire held" "game=$game_pid" "display server=$x11_xvfb_pid" \
        ${2:+"sound server=$2"}
    wait "$keys"
    peak=$(awk '/^VmHWM/ { print $2, $3 }' "/proc/$game_pid/status")
    game_focus
    game_quit_from_match
    game_pid=""
}

x11_start 1600x1200
echo "processor time over $seconds s (utime + stime of all threads, /proc/PID/stat):"
game_start "$game" SDL_AUDIODRIVER=dummy
run_phases "dummy audio"
echo "peak resident memory (VmHWM): $peak"

lag_probe=$build/bench/sound_lag_probe
lag_seconds=10
if [ -x "$lag_probe" ]; then
    echo "sound lag through SDL's disk driver, $lag_seconds s of frames (sound_lag_probe):"
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$x11_work/disk.raw" "$lag_probe" "$lag_seconds" 48000 \
        file "$x11_work/disk.raw" | sed 's/^/  /'
fi

if command -v pulseaudio >/dev/null; then
    pulse_dir=$x11_work/pulse
    mkdir -p "$pulse_dir"
    HOME=$pulse_dir XDG_RUNTIME_DIR=$pulse_dir pulseaudio --daemonize=no --exit-idle-time=-1 \
        -n --use-pid-file=no --disallow-exit \
        --load=module-null-sink \
        --load="module-native-protocol-unix socket=$pulse_dir/native auth-anonymous=1" \
        >"$pulse_dir/log" 2>&1 &
    pulse_pid=$!
    for _ in $(seq 50); do
        [ -S "$pulse_dir/native" ] && break
        sleep 0.1
    done
    [ -S "$pulse_dir/native" ] || x11_fail "PulseAudio did not start: $(tail -n3 "$pulse_dir/log")"
    # The game's own output (no SDL driver named), as a player's game finds the server.
    game_start "$game" SDL_AUDIODRIVER= PULSE_SERVER="unix:$pulse_dir/native"
    run_phases "PulseAudio (game + server)" "$pulse_pid"
    [ -s "$x11_work/game.err" ] && echo "  (the game said: $(head -n1 "$x11_work/game.err"))"
    # How late tones start through the same server, recorded from the null sink's monitor in
    # blocks no shorter than the stream's own, so that the recorder does not speed the sink up.
    if [ -x "$lag_probe" ] && command -v parec >/dev/null; then
        rate=$(PULSE_SERVER="unix:$pulse_dir/native" pactl list short sinks | grep -o '[0-9]*Hz' |
            head -n1 | tr -d Hz)
        echo "sound lag through PulseAudio, $lag_seconds s of frames (sound_lag_probe):"
        SDL_AUDIODRIVER= PULSE_SERVER="unix:$pulse_dir/native" "$lag_probe" \
            "$lag_seconds" "$rate" command "parec -d null.monitor --format=float32le --channels=1 \
            --rate=$rate --latency-msec=11 --raw" 2>/dev/null | sed 's/^/  /'
    fi
else
    echo "no pulseaudio here: the PulseAudio figures are left out"
fi

# Start-up: exec to the first presentation with anything drawn, through a preloaded probe.
probe=$x11_work/first_present_probe.so
cc -shared -fPIC -O2 -o "$probe" "$here/first_present_probe.c" $(pkg-config --cflags sdl2) -ldl ||
    x11_fail "cannot build the probe"
times=()
for run in 1 2 3 4 5 6 7; do
    rm -f "$x11_work/present"
    start=$(date +%s%N)
    env SDL_AUDIODRIVER=dummy LD_PRELOAD="$probe" FIRST_PRESENT_PROBE_OUT="$x11_work/present" \
        "$game" >"$x11_work/game.out" 2>"$x11_work/game.err" &
    game_pid=$!
    for _ in $(seq 100); do
        [ -s "$x11_work/present" ] && break
        sleep 0.05
    done
    [ -s "$x11_work/present" ] || x11_fail "no picture within 5 s"
    times+=($((($(cat "$x11_work/present") - start) / 1000000)))
    kill "$game_pid"
    wait "$game_pid" 2>/dev/null
    game_pid=""
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n | tr '\n' ' ')
echo "exec to the title drawn in the window, ms, 7 starts: $sorted(median $(printf '%s\n' "${times[@]}" | sort -n | sed -n 4p))"
