# Sourced by the window tests: a private X server of a known size, the game in it, its window,
# screenshots, and the end of it all. Every wait is bounded; nothing here can hang a test run.
#
# The caller sets `test_name` first and may call x11_fail at any point.

x11_work=$(mktemp -d)
# The game keeps its settings here, not in the home directory of whoever runs the tests.
export XDG_CONFIG_HOME=$x11_work/config
x11_xvfb_pid=""
game_pid=""
game_window=""
game_status=""

x11_cleanup() {
    [ -n "$game_pid" ] && kill -KILL "$game_pid" 2>/dev/null
    [ -n "$x11_xvfb_pid" ] && kill "$x11_xvfb_pid" 2>/dev/null && wait "$x11_xvfb_pid" 2>/dev/null
    rm -rf "$x11_work"
}
trap x11_cleanup EXIT

x11_fail() {
    echo "$test_name: $*" >&2
    for f in "$x11_work"/game.out "$x11_work"/game.err; do
        [ -s "$f" ] && sed "s|^|  $(basename "$f"): |" "$f" >&2
    done
    exit 1
}

# x11_start WIDTHxHEIGHT: a virtual X server of our own, so the screen size (and so the window's
# first size) is known and no key ever reaches a desktop in use. Exports DISPLAY. The server
# picks its own display number (-displayfd): only it can tell which numbers are taken, for a
# server of another container or chroot leaves no file in our /tmp and still answers on its
# number. It writes the number once it takes clients. A server that resets when its last client
# leaves can refuse the next one meanwhile (the game right after the check here): -noreset.
x11_start() {
    local number=""
    : >"$x11_work/display"
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "${1}x24" 3>"$x11_work/display" \
        >"$x11_work/xvfb.log" 2>&1 &
    x11_xvfb_pid=$!
    for _ in $(seq 100); do
        if read -r number <"$x11_work/display" && [ -n "$number" ]; then
            export DISPLAY=":$number"
            timeout 5 xdpyinfo >/dev/null 2>&1 && return 0
            x11_fail "Xvfb on $DISPLAY does not answer"
        fi
        kill -0 "$x11_xvfb_pid" 2>/dev/null || x11_fail "Xvfb ended: $(cat "$x11_work/xvfb.log")"
        sleep 0.1
    done
    x11_fail "Xvfb named no display within 10 s: $(cat "$x11_work/xvfb.log")"
}

# x11_use_display: the display in DISPLAY when it answers, else a virtual X server of our own.
x11_use_display() {
    if [ -n "${DISPLAY:-}" ] && timeout 5 xdpyinfo >/dev/null 2>&1; then
        return 0
    fi
    x11_start 1024x768
}

# x11_layout LAYOUT CODE KEYSYM: the X keyboard layout, checked: the key with X key code CODE
# must then type KEYSYM. Xvfb passes a new keymap on to the clients already connected but gives
# clients that connect later its first one again, so the layout is set while the game runs and is
# checked by an event viewer on the root window that was connected before the change. Set it
# before the game's window has the keyboard.
x11_layout() {
    local seen=""
    for _ in 1 2 3 4 5; do
        timeout 5 xev -root -event keyboard >"$x11_work/xev.log" 2>&1 &
        local viewer=$!
        sleep 0.5
        timeout 10 setxkbmap -layout "$1" || x11_fail "setxkbmap -layout $1 failed"
        sleep 1
        timeout 5 xdotool key "$2"
        sleep 0.5
        kill "$viewer" 2>/dev/null
        wait "$viewer" 2>/dev/null
        grep -aq "keycode $2 (keysym 0x[0-9a-f]*, $3)" "$x11_work/xev.log" && return 0
        seen=$(grep -a -m1 "keycode $2 " "$x11_work/xev.log")
    done
    x11_fail "layout $1 not taken: key code $2 does not type $3 ($seen)"
}

# game_start GAME [ENV=VALUE...]: the game in the background, output kept for x11_fail.
game_start() {
    local game=$1
    shift
    env SDL_AUDIODRIVER=dummy "$@" "$game" >"$x11_work/game.out" 2>"$x11_work/game.err" &
    game_pid=$!
    game_status=""
}

# game_find_window [nofocus]: waits (20 s at most) for the game's own window and gives it the
# keyboard.
game_find_window() {
    game_window=""
    for _ in $(seq 200); do
        game_window=$(timeout 5 xdotool search --all --pid "$game_pid" --name '^ZIRKOVAD$' \
            2>/dev/null | head -n1)
        [ -n "$game_window" ] && break
        kill -0 "$game_pid" 2>/dev/null || x11_fail "the game ended before its window appeared"
        sleep 0.1
    done
    [ -n "$game_window" ] || x11_fail "no ZIRKOVAD window within 20 s"
    [ "${1:-}" = nofocus ] || game_focus
}

game_focus() {
    timeout 5 xdotool windowfocus --sync "$game_window" || x11_fail "cannot focus the window"
}

# x_keys ARGS...: one xdotool call with a time limit (for key, keydown, keyup, sleep chains).
x_keys() {
    timeout 30 xdotool "$@" || x11_fail "xdotool $* failed"
}

# game_wait_exit SECONDS: sets game_status, or fails when the game is still running by then.
game_wait_exit() {
    local tenths=$(($1 * 10))
    for _ in $(seq "$tenths"); do
        if ! kill -0 "$game_pid" 2>/dev/null; then
            wait "$game_pid"
            game_status=$?
            game_pid=""
            return 0
        fi
        sleep 0.1
    done
    x11_fail "the game did not end within $1 s"
}

# game_expect_status CODE SECONDS
game_expect_status() {
    game_wait_exit "$2"
    [ "$game_status" -eq "$1" ] || x11_fail "exit status $game_status, expected $1"
}

# game_quit_with_f10: F10 as a player presses it, once the menu is up; expects exit status 0 and
# no report.
game_quit_with_f10() {
    sleep 1
    x_keys key F10  # to the focused window, as the other window tests send their keys
    game_expect_status 0 20
    [ -s "$x11_work/game.out" ] && x11_fail "a normal quit prints no report"
    return 0
}

# game_play_screen_up: waits (60 s at most: the World may still be in the making) for the play
# screen, known by the grey of Blue's panel at picture pixel (80, 350).
game_play_screen_up() {
    local size w h
    for _ in $(seq 120); do
        size=$(timeout 5 xdotool getwindowgeometry "$game_window" | sed -n 's/.*Geometry: //p')
        w=${size%x*} h=${size#*x}
        x11_shot "$x11_work/probe.png"
        im_convert "$x11_work/probe.png" -crop "1x1+$((80 * w / 640))+$((350 * h / 400))" txt:- |
            grep -qi '#656565' && return 0
        kill -0 "$game_pid" 2>/dev/null || x11_fail "the game ended on the way to the play screen"
        sleep 0.5
    done
    x11_fail "no play screen within 60 s"
}

# game_quit_from_match: ESC held as a person holds it (the match reads keys once a frame), then a
# key for the overview and F10 on the title, again until the game has ended (40 s at most: ESC
# is not read during a round's banner, and on the title it only draws the title again).
game_quit_from_match() {
    for _ in $(seq 10); do
        x_keys keydown Escape sleep 0.15 keyup Escape sleep 1 key space sleep 0.5 key F10
        for _ in $(seq 20); do
            kill -0 "$game_pid" 2>/dev/null || {
                game_wait_exit 1
                return 0
            }
            sleep 0.1
        done
    done
    [ -n "${KEEP_SHOTS:-}" ] && x11_shot "$KEEP_SHOTS/no-quit.png"
    x11_fail "the game did not quit after the match"
}

# x11_shot FILE.png: the window's contents (the whole window, whatever its size).
x11_shot() {
    timeout 20 import -window "$game_window" "$1" 2>"$x11_work/import.err" ||
        x11_fail "no screenshot: $(cat "$x11_work/import.err")"
}

# The ImageMagick of the system, whatever stands first on PATH.
im_convert() {
    if [ -x /usr/bin/convert ]; then /usr/bin/convert "$@"; else convert "$@"; fi
}

# im_differing A B [FUZZ%]: how many pixels of two pictures of the same size differ.
im_differing() {
    compare -metric AE ${3:+-fuzz "$3"} "$1" "$2" null: 2>&1 >/dev/null | sed 's/ .*//'
}

# pause_shown SHOT: whether a shot of the window shows its pause box (a few hundred pixels of the
# box's colour at least, wherever the window is cut off).
# pause_shown SHOT middle: only in the middle third of the window's height.
pause_shown() {
    local pixels crop=()
    [ "${2:-}" = middle ] && crop=(-gravity center -crop 100%x33%+0+0 +repage)
    pixels=$(im_convert "$1" "${crop[@]}" -fill black +opaque '#101030' \
        -fill white -opaque '#101030' -format '%[fx:round(mean*w*h)]' info:)
    [ "${pixels:-0}" -ge 400 ]
}

# banner_shown SHOT: whether the window's line at the top edge of the picture is there (a network
# game's, or who the opponent is).
banner_shown() {
    local pixels
    pixels=$(im_convert "$1" -gravity north -crop 100%x12%+0+0 +repage -fill black \
        +opaque '#181818' -fill white -opaque '#181818' -format '%[fx:round(mean*w*h)]' info:)
    [ "${pixels:-0}" -ge 400 ]
}
