#!/bin/bash
# What the game costs the desktop's servers, beside a plain SDL program of its kind (bench's
# sdl_floor: its whole 1280 x 960 window presented every tick, a tone in a match's pattern), in
# rounds that take turns so that the machine's other load falls on both alike. Under a private
# Xvfb and, each in turn, a private PulseAudio and a private PipeWire with its PulseAudio layer
# (both with a null sink; PipeWire with WirePlumber on a session bus of its own), each measures
# over SECONDS the processor time (utime + stime of all threads, % of one core) of the program,
# the display server and the sound server, how often the sound server and the program went to
# sleep (voluntary context switches a second), and the program's presentations and the images
# they put (a preloaded probe). Then how late the game's tones start through each sound server
# (bench's sound_lag_probe, recording the null sink's monitor). Ends with the medians and the
# spread over the rounds.
#   bench/server_costs.sh BUILD-DIR [SECONDS] [ROUNDS] [SERVERS] [PROGRAMS]
#   (defaults 20 s, 3 rounds, SERVERS "pulseaudio pipewire" as far as they are installed,
#   PROGRAMS "game floor"; "game-sdl" is the game through SDL's PulseAudio driver instead of its
#   own output, "before" the game at $GAME_BEFORE (another build) through SDL's driver)
# A measurement, not a test: it prints figures and fails only when it cannot measure.
set -u

build=${1:?usage: server_costs.sh BUILD-DIR [SECONDS] [ROUNDS] [SERVERS]}
seconds=${2:-20}
rounds=${3:-3}
servers=${4:-pulseaudio pipewire}
programs=${5:-game floor}
game=$build/zirkovad
floor=$build/bench/sdl_floor
lag_probe=$build/bench/sound_lag_probe
test_name=server_costs
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../tests/e2e/x11_session.sh
. "$here/../tests/e2e/x11_session.sh"
# shellcheck source=process_times.sh
. "$here/process_times.sh"
for program in "$game" "$floor" "$lag_probe"; do
    [ -x "$program" ] || x11_fail "no $program (build the bench programs)"
done

sound_pids=""  # the sound server's processes
sound_stop=""  # what ends it
pulse_server=""
cleanup_all() {
    stop_sound_server
    x11_cleanup
}
trap cleanup_all EXIT

stop_sound_server() {
    [ -n "$sound_stop" ] && eval "$sound_stop"
    sound_stop=""
    sound_pids=""
}

wait_socket() {
    for _ in $(seq 100); do
        [ -S "$1" ] && return 0
        sleep 0.1
    done
    x11_fail "no sound server at $1: $(tail -n3 "$2" 2>/dev/null)"
}

start_pulseaudio() {
    local dir=$x11_work/pulseaudio
    mkdir -p "$dir"
    HOME=$dir XDG_RUNTIME_DIR=$dir pulseaudio --daemonize=no --exit-idle-time=-1 \
        -n --use-pid-file=no --disallow-exit \
        --load=module-null-sink \
        --load="module-native-protocol-unix socket=$dir/native auth-anonymous=1" \
        >"$dir/log" 2>&1 &
    sound_pids=$!
    sound_stop="kill $sound_pids; wait $sound_pids 2>/dev/null"
    wait_socket "$dir/native" "$dir/log"
    pulse_server=unix:$dir/native
}

# PipeWire, WirePlumber and the PulseAudio layer as a desktop session starts them.
start_pipewire() {
    local dir=$x11_work/pipewire
    mkdir -p "$dir"
    cat >"$dir/run" <<'EOF'
cd "$1" || exit 1
export XDG_RUNTIME_DIR=$PWD HOME=$PWD XDG_CONFIG_HOME=$PWD/config
pipewire >pipewire.log 2>&1 &
echo $! >pids
sleep 1
wireplumber >wireplumber.log 2>&1 &
echo $! >>pids
sleep 1
pipewire-pulse >pipewire-pulse.log 2>&1 &
echo $! >>pids
wait
EOF
    setsid dbus-run-session -- bash "$dir/run" "$dir" >"$dir/log" 2>&1 &
    local session=$!
    wait_socket "$dir/pulse/native" "$dir/log"
    sound_pids=$(tr '\n' ' ' <"$dir/pids")
    sound_stop="kill $sound_pids 2>/dev/null; kill -- -$session 2>/dev/null; wait $session 2>/dev/null"
    pulse_server=unix:$dir/pulse/native
    PULSE_SERVER=$pulse_server pactl load-module module-null-sink sink_name=null >/dev/null ||
        x11_fail "no null sink on PipeWire"
    PULSE_SERVER=$pulse_server pactl set-default-sink null
    sleep 1
}

ticks_of() {
    local pid total=0
    for pid in "$@"; do total=$((total + $(cpu_ticks "$pid"))); done
    echo "$total"
}

wakeups_of() {
    local pid total=0
    for pid in "$@"; do total=$((total + $(wakeups "$pid"))); done
    echo "$total"
}

presented() {
    cat "$x11_work/presents" 2>/dev/null || echo "0 0 0"
}

# measure SERVER PROGRAM PHASE PID: one line of figures, kept for the summary.
measure() {
    local server=$1 program=$2 phase=$3 pid=$4
    # shellcheck disable=SC2086
    local p0 x0 s0 pw0 sw0 pr0
    p0=$(cpu_ticks "$pid") x0=$(cpu_ticks "$x11_xvfb_pid")
    s0=$(ticks_of $sound_pids) pw0=$(wakeups "$pid") sw0=$(wakeups_of $sound_pids)
    pr0=$(presented)
    sleep "$seconds"
    local p1 x1 s1 pw1 sw1 pr1
    p1=$(cpu_ticks "$pid") x1=$(cpu_ticks "$x11_xvfb_pid")
    s1=$(ticks_of $sound_pids) pw1=$(wakeups "$pid") sw1=$(wakeups_of $sound_pids)
    pr1=$(presented)
    local line
    line=$(awk -v s="$seconds" -v pr0="$pr0" -v pr1="$pr1" -v pw=$((pw1 - pw0)) \
        -v sw=$((sw1 - sw0)) 'BEGIN {
            split(pr0, a, " "); split(pr1, b, " ")
            n = b[1] - a[1]; r = b[2] - a[2]; p = b[3] - a[3]
            printf "%.0f %.0f %.1f %.2f %.0f", sw / s, pw / s, n / s, (n > 0 ? r / n : 0),
                (n > 0 ? p / n / 1000 : 0) }')
    local program_share x_share sound_share
    program_share=$(core_share $((p1 - p0)) "$seconds")
    x_share=$(core_share $((x1 - x0)) "$seconds")
    sound_share=$(core_share $((s1 - s0)) "$seconds")
    echo "$server $program $phase $program_share $x_share $sound_share $line" >>"$x11_work/results"
    set -- $line
    printf '  %-10s %-8s %-5s program %5.2f %%  X %5.2f %%  sound %5.2f %% (%s wake-ups/s)  program wake-ups %s/s  presentations %s/s, %s images of %sk pixels in all each\n' \
        "$server" "$program" "$phase" "$program_share" "$x_share" "$sound_share" "$1" "$2" "$3" "$4" "$5"
}

hold_keys() {
    timeout $((seconds + 30)) xdotool keydown "$@" sleep $((seconds + 2)) keyup "$@" &
    keys=$!
    sleep 1
}

probe=$x11_work/present_count_probe.so
cc -shared -fPIC -O2 -o "$probe" "$here/present_count_probe.c" $(pkg-config --cflags sdl2) -ldl ||
    x11_fail "cannot build the probe"
with_probe=(LD_PRELOAD="$probe" PRESENT_COUNT_PROBE_OUT="$x11_work/presents")

# run_game SERVER [sdl|before]
run_game() {
    local server=$1 name=game driver="" program=$game
    [ "${2:-}" = sdl ] && name=game-sdl driver=pulseaudio
    [ "${2:-}" = before ] && name=before driver=pulseaudio program=${GAME_BEFORE:?no GAME_BEFORE}
    rm -f "$x11_work/presents"
    game_start "$program" SDL_AUDIODRIVER=$driver PULSE_SERVER="$pulse_server" "${with_probe[@]}"
    game_find_window
    sleep 3  # the World is built meanwhile
    measure "$server" $name menu "$game_pid"
    x_keys key F1
    game_play_screen_up
    hold_keys 25 Control_L Up Return  # both steer and fire: the views scroll
    measure "$server" $name match "$game_pid"
    wait "$keys"
    [ -s "$x11_work/game.err" ] && echo "  (the game said: $(head -n1 "$x11_work/game.err"))"
    game_focus
    game_quit_from_match
    game_pid=""
}

run_floor() {
    local server=$1 pid
    rm -f "$x11_work/presents"
    env PULSE_SERVER="$pulse_server" SDL_AUDIODRIVER=pulseaudio "${with_probe[@]}" \
        "$floor" $((seconds + 10)) >"$x11_work/floor.out" 2>&1 &
    pid=$!
    for _ in $(seq 100); do
        game_window=$(timeout 5 xdotool search --all --pid "$pid" --name '^SDL floor$' \
            2>/dev/null | head -n1)
        [ -n "$game_window" ] && break
        sleep 0.1
    done
    [ -n "$game_window" ] || x11_fail "no floor window"
    game_focus
    sleep 2
    hold_keys 25 Control_L Up Return  # as in the game's match: the server repeats a key
    measure "$server" floor match "$pid"
    wait "$keys"
    wait "$pid"
}

# run_lag SERVER DRIVER: DRIVER empty for the game's own output.
run_lag() {
    local rate
    rate=$(PULSE_SERVER=$pulse_server pactl list short sinks | grep -o '[0-9]*Hz' | head -n1 |
        tr -d Hz)
    echo "  $1${2:+ through the SDL driver $2}: sound lag, 10 s of frames (sound_lag_probe):"
    SDL_AUDIODRIVER=$2 PULSE_SERVER=$pulse_server "$lag_probe" 10 "$rate" command \
        "parec -d null.monitor --format=float32le --channels=1 --rate=$rate --latency-msec=11 --raw" \
        2>/dev/null | sed 's/^/    /'
}

available=""
for server in $servers; do
    case $server in
        pulseaudio) command -v pulseaudio >/dev/null && available="$available $server" ;;
        pipewire) command -v pipewire-pulse >/dev/null && command -v wireplumber >/dev/null &&
            command -v dbus-run-session >/dev/null && available="$available $server" ;;
        *) x11_fail "no such sound server: $server" ;;
    esac
done
[ -n "$available" ] || x11_fail "none of these sound servers is installed: $servers"

x11_start 1600x1200
: >"$x11_work/results"
echo "over $seconds s each, $rounds rounds:$available"
for round in $(seq "$rounds"); do
    echo "round $round:"
    for server in $available; do
        "start_$server"
        order=$programs
        [ $((round % 2)) -eq 0 ] && order=$(echo "$programs" | tr ' ' '\n' | tac | tr '\n' ' ')
        for program in $order; do
            case $program in
                game) run_game "$server" ;;
                game-sdl) run_game "$server" sdl ;;
                before) run_game "$server" before ;;
                floor) run_floor "$server" ;;
                *) x11_fail "no such program: $program" ;;
            esac
        done
        if [ "$round" -eq "$rounds" ]; then
            for program in $programs; do
                case $program in
                    game) run_lag "$server" "" ;;
                    game-sdl) run_lag "$server" pulseaudio ;;
                esac
            done
        fi
        stop_sound_server
    done
done

echo "medians over the rounds (lowest-highest):"
for server in $available; do
    for what in "game menu" "game match" "game-sdl menu" "game-sdl match" "before menu" "before match" "floor match"; do
        set -- $what
        awk -v server="$server" -v program="$1" -v phase="$2" '
            $1 == server && $2 == program && $3 == phase {
                n++; for (i = 4; i <= 11; i++) v[i, n] = $i }
            function summary(i,   j, k, t, m) {
                for (j = 1; j <= n; j++) s[j] = v[i, j]
                for (j = 1; j <= n; j++) for (k = j + 1; k <= n; k++)
                    if (s[k] + 0 < s[j] + 0) { t = s[j]; s[j] = s[k]; s[k] = t }
                m = n % 2 ? s[(n + 1) / 2] : (s[n / 2] + s[n / 2 + 1]) / 2
                return sprintf("%s (%s-%s)", m, s[1], s[n])
            }
            END {
                if (n == 0) exit
                printf "  %-10s %-8s %-5s program %s %%, X %s %%, sound %s %%, sound wake-ups %s/s, program wake-ups %s/s, presentations %s/s, images each %s, thousands of pixels each %s\n",
                    server, program, phase, summary(4), summary(5), summary(6), summary(7),
                    summary(8), summary(9), summary(10), summary(11)
            }' "$x11_work/results"
    done
done
