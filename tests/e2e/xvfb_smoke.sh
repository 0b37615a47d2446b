#!/bin/bash
# The real game in a real window: start it, wait for its window, press F10, expect exit status 0.
# Uses the display in DISPLAY when it answers, else a virtual X server of its own.
#   xvfb_smoke.sh PATH/TO/zirkovad
set -u

game=${1:?usage: xvfb_smoke.sh PATH/TO/zirkovad}
work=$(mktemp -d)
xvfb_pid=""
game_pid=""

cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "xvfb_smoke: $*" >&2
    for f in "$work"/game.out "$work"/game.err; do
        [ -s "$f" ] && sed "s|^|  $(basename "$f"): |" "$f" >&2
    done
    exit 1
}

if ! { [ -n "${DISPLAY:-}" ] && timeout 5 xdpyinfo >/dev/null 2>&1; }; then
    # Xvfb picks a free display itself and writes its number to the descriptor.
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" \
        >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
        sleep 0.1
    done
    [ -s "$work/display" ] || fail "Xvfb gave no display number"
    export DISPLAY=":$(head -n1 "$work/display")"
fi

SDL_AUDIODRIVER=dummy "$game" >"$work/game.out" 2>"$work/game.err" &
game_pid=$!

window=""
for _ in $(seq 200); do
    window=$(timeout 5 xdotool search --all --pid "$game_pid" --name '^ZIRKOVAD$' 2>/dev/null |
        head -n1)
    [ -n "$window" ] && break
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its window appeared"
    sleep 0.1
done
[ -n "$window" ] || fail "no ZIRKOVAD window within 20 s"

# Let the menu come up, then quit the way a player does.
sleep 1
timeout 5 xdotool key --window "$window" F10 || fail "xdotool could not send F10"

status=""
for _ in $(seq 200); do
    if ! kill -0 "$game_pid" 2>/dev/null; then
        wait "$game_pid"
        status=$?
        break
    fi
    sleep 0.1
done
game_pid_done=$game_pid
game_pid=""
if [ -z "$status" ]; then
    kill "$game_pid_done" 2>/dev/null
    fail "the game did not end within 20 s of F10"
fi
[ "$status" -eq 0 ] || fail "exit status $status, expected 0"
[ -s "$work/game.out" ] && fail "a normal quit prints no report"
echo "xvfb_smoke: window opened, F10 quit with exit status 0"
