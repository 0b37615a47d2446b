#!/bin/bash
# The exit report in a message box when the game was started from the desktop menu: a stop with
# a non-zero reason shows the box, and the game ends once the box is dismissed with Enter. Started
# the same way without the desktop entry's variable, the game ends at once with no box.
#   report_box.sh PATH/TO/zirkovad
set -u

game=${1:?usage: report_box.sh PATH/TO/zirkovad}
work=$(mktemp -d)
xvfb_pid=""
game_pid=""

cleanup() {
    [ -n "$game_pid" ] && kill -KILL "$game_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "report_box: $*" >&2
    for f in "$work"/game.out "$work"/game.err; do
        [ -s "$f" ] && sed "s|^|  $(basename "$f"): |" "$f" >&2
    done
    exit 1
}

# Ids of the top-level windows named ZIRKOVAD (the game's and the box's share the name).
named_windows() {
    timeout 5 xwininfo -root -children 2>/dev/null | awk '/"ZIRKOVAD"/ { print $1 }'
}

# wait_for CONDITION-COMMAND TENTHS: true once the command succeeds.
wait_for() {
    for _ in $(seq "$2"); do
        eval "$1" && return 0
        sleep 0.1
    done
    return 1
}

Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_for '[ -s "$work/display" ]' 100 || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

# start_game [VARIABLE=VALUE]: the game with its output going nowhere a person sees.
start_game() {
    env "$@" SDL_AUDIODRIVER=dummy "$game" >"$work/game.out" 2>"$work/game.err" </dev/null &
    game_pid=$!
    wait_for '[ -n "$(named_windows)" ]' 200 || fail "no game window within 20 s"
    game_window=$(named_windows | head -n1)
    sleep 0.5  # the menu is up
}

# ended_within TENTHS: the game ended; its exit status in `status`.
ended_within() {
    wait_for '! kill -0 "$game_pid" 2>/dev/null' "$1" || return 1
    wait "$game_pid"
    status=$?
    game_pid=""
}

# From the desktop: the box, and the game still there until it is dismissed.
start_game ZIRKOVAD_DESKTOP=1
kill -TERM "$game_pid"
box_shown() { box=$(named_windows | grep -vx "$game_window" | head -n1); [ -n "$box" ]; }
wait_for box_shown 100 || fail "no message box within 10 s of the stop"
sleep 1
kill -0 "$game_pid" 2>/dev/null || fail "the game ended while its box was still shown"
grep -qx "Error: (unexpected error)" "$work/game.out" || fail "the report is not on standard output"
timeout 5 xdotool windowfocus "$box" key Return || fail "xdotool could not press Enter in the box"
ended_within 50 || fail "the game did not end within 5 s of Enter in the box"
[ "$status" -eq 1 ] || fail "exit status $status, expected 1"

# From a script: the same stop, no box.
start_game
kill -TERM "$game_pid"
ended_within 50 || fail "without the desktop's variable the game waited (for a box?)"
[ "$status" -eq 1 ] || fail "exit status $status, expected 1"
echo "report_box: box shown from the desktop and the game ended on Enter; none from a script"
