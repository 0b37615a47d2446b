# Sourced by the scripts that start the real game in a real window. Set e2e_name first; every
# file lives in $work, which goes at exit together with the game and any X server started here.
#   use_display        the display in DISPLAY when it answers, else a virtual X server of its own
#   start_game PATH    the game with silent audio, output in $work/game.out and $work/game.err
#   wait_for_window    sets window to the game's own window, or fails after 20 s or when the
#                      game ends first
#   quit_with_f10      F10 as a player presses it; expects exit status 0 and no report

work=$(mktemp -d)
xvfb_pid=""
game_pid=""

e2e_cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap e2e_cleanup EXIT

fail() {
    echo "$e2e_name: $*" >&2
    for f in "$work"/game.out "$work"/game.err; do
        [ -s "$f" ] && sed "s|^|  $(basename "$f"): |" "$f" >&2
    done
    exit 1
}

use_display() {
    if [ -n "${DISPLAY:-}" ] && timeout 5 xdpyinfo >/dev/null 2>&1; then
        return 0
    fi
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
}

start_game() {
    SDL_AUDIODRIVER=dummy "$1" >"$work/game.out" 2>"$work/game.err" &
    game_pid=$!
}

wait_for_window() {
    window=""
    for _ in $(seq 200); do
        window=$(timeout 5 xdotool search --all --pid "$game_pid" --name '^ZIRKOVAD$' 2>/dev/null |
            head -n1)
        [ -n "$window" ] && break
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its window appeared"
        sleep 0.1
    done
    [ -n "$window" ] || fail "no ZIRKOVAD window within 20 s"
}

quit_with_f10() {
    # Let the menu come up, then quit the way a player does.
    sleep 1
    timeout 5 xdotool key --window "$window" F10 || fail "xdotool could not send F10"

    local status="" running=$game_pid
    for _ in $(seq 200); do
        if ! kill -0 "$running" 2>/dev/null; then
            wait "$running"
            status=$?
            break
        fi
        sleep 0.1
    done
    game_pid=""
    if [ -z "$status" ]; then
        kill "$running" 2>/dev/null
        fail "the game did not end within 20 s of F10"
    fi
    [ "$status" -eq 0 ] || fail "exit status $status, expected 0"
    [ -s "$work/game.out" ] && fail "a normal quit prints no report"
    return 0
}
