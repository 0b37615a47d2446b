#!/bin/bash
# What the desktop can do to the game: no sound, no display, the window resized, minimised and
# switched to full screen, the keyboard taken away mid-match, the window closed, the process
# stopped.
#   platform_faults.sh CASE PATH/TO/zirkovad PATH/TO/zirkovad-headless [PATH/TO/close_request]
# CASE: audio, display, window, focus, close, terminate or display_lost.
set -u

case_name=${1:?usage: platform_faults.sh CASE GAME HEADLESS [CLOSE_REQUEST]}
game=${2:?usage: platform_faults.sh CASE GAME HEADLESS [CLOSE_REQUEST]}
headless=${3:?usage: platform_faults.sh CASE GAME HEADLESS [CLOSE_REQUEST]}
close_request=${4:-}
test_name="platform_faults $case_name"
# shellcheck source=x11_session.sh
. "$(dirname "$0")/x11_session.sh"

# The headless runner's title screen once the World is ready: what the window must show.
title_reference() {
    printf 'wait 40\ndump title\n' >"$x11_work/title.script"
    timeout 60 "$headless" --script "$x11_work/title.script" --out "$x11_work/ref" \
        >"$x11_work/ref.out" 2>&1 || x11_fail "the headless runner failed: $(cat "$x11_work/ref.out")"
    # The window's own line at the top (who the opponent is) is painted out: the game draws
    # nothing there.
    im_convert "$x11_work/ref/title.png" -alpha off -fill black -draw 'rectangle 0,0 639,39' \
        "$x11_work/title.png"
    im_convert -size 640x400 xc:black "$x11_work/black.png"
    # How many pixels are lit: a picture that misses more than a tenth of them is wrong.
    title_lit=$(im_differing "$x11_work/title.png" "$x11_work/black.png" 25%)
}

# shows_title WIDTH HEIGHT: the window is WIDTH x HEIGHT and shows the title screen in the
# largest 4:3 rectangle centred in it, black around it: scaled back to 640 x 400, the picture
# differs from the headless runner's in few of its lit pixels (linear blending at the cell edges
# is all a right picture may add; a black, shifted or stretched one misses most of them). Waits
# up to 10 s for the picture.
shows_title() {
    local w=$1 h=$2 lw lh lx ly geometry outside="" differing=""
    lw=$w lh=$((w * 3 / 4))
    if [ "$lh" -gt "$h" ]; then lh=$h lw=$((h * 4 / 3)); fi
    lx=$(((w - lw) / 2)) ly=$(((h - lh) / 2))
    for _ in $(seq 20); do
        geometry=$(timeout 5 xdotool getwindowgeometry "$game_window" | sed -n 's/.*Geometry: //p')
        if [ "$geometry" = "${w}x${h}" ]; then
            x11_shot "$x11_work/shot.png"
            # The shot with the picture's rectangle painted black must be all black.
            outside=$(im_convert "$x11_work/shot.png" -fill black \
                -draw "rectangle $lx,$ly $((lx + lw - 1)),$((ly + lh - 1))" -format '%[fx:maxima]' info:)
            im_convert "$x11_work/shot.png" -crop "${lw}x${lh}+${lx}+${ly}" +repage \
                -resize '640x400!' -fill black -draw 'rectangle 0,0 639,39' "$x11_work/inside.png"
            differing=$(im_differing "$x11_work/inside.png" "$x11_work/title.png" 25%)
            [ "$outside" = 0 ] && [ "$((differing * 10))" -lt "$title_lit" ] && return 0
        fi
        kill -0 "$game_pid" 2>/dev/null || x11_fail "the game ended at ${w}x${h}"
        sleep 0.5
    done
    [ -n "${KEEP_SHOTS:-}" ] && cp "$x11_work/shot.png" "$KEEP_SHOTS/"
    x11_fail "at ${w}x${h} (window $geometry) the title is not shown right:" \
        "$differing of $title_lit lit pixels differ, brightest outside $outside"
}

# start_match: F1, and a moment of play.
start_match() {
    x_keys key F1
    game_play_screen_up
    sleep 1
}

# one_line_on_stderr PATTERN
one_line_on_stderr() {
    local lines
    lines=$(wc -l <"$x11_work/game.err")
    [ "$lines" -eq 1 ] || x11_fail "$lines lines on standard error, expected one"
    grep -q "$1" "$x11_work/game.err" || x11_fail "standard error does not say \"$1\""
}

case $case_name in
    audio)
        # An unknown driver, a sound server that is not there (asked for through SDL, or the
        # game's own output and then SDL's drivers in turn), a sound card that is not there: the
        # game plays silently and says so once.
        x11_start 1024x768
        for setting in "SDL_AUDIODRIVER=nonexistent" \
            "SDL_AUDIODRIVER=pulseaudio PULSE_SERVER=unix:$x11_work/no-such-server" \
            "SDL_AUDIODRIVER= PULSE_SERVER=unix:$x11_work/no-such-server AUDIODEV=hw:99,0" \
            "SDL_AUDIODRIVER=alsa AUDIODEV=hw:99,0"; do
            # shellcheck disable=SC2086 # the setting is words on purpose
            game_start "$game" $setting
            game_find_window
            start_match
            game_quit_from_match
            [ "$game_status" -eq 0 ] || x11_fail "$setting: exit status $game_status, expected 0"
            one_line_on_stderr '^zirkovad: no sound: '
            [ -s "$x11_work/game.out" ] && x11_fail "$setting: a normal quit prints no report"
        done
        ;;
    display)
        # No display, or one that is not there: one line that says so, and a failure status.
        for setting in "DISPLAY=" "DISPLAY=:9999" "DISPLAY=nowhere.invalid:0"; do
            env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR $setting SDL_AUDIODRIVER=dummy \
                timeout 20 "$game" >"$x11_work/game.out" 2>"$x11_work/game.err"
            status=$?
            [ "$status" -ne 0 ] && [ "$status" -ne 124 ] ||
                x11_fail "$setting: exit status $status, expected a failure"
            one_line_on_stderr '^zirkovad: cannot open a window: '
            [ -s "$x11_work/game.out" ] && x11_fail "$setting: nothing belongs on standard output"
        done
        ;;
    window)
        # No window manager here, so the window takes every size it is given, however odd;
        # minimising is unmapping, as a window manager does it.
        x11_start 1600x1200
        title_reference
        game_start "$game"
        game_find_window
        shows_title 1280 960
        for size in "1 1" "0 0" "2 1" "1 3" "7 5" "8192 8192" "1001 777" "641 1200" "1280 960"; do
            # X has no empty windows: xdotool's request for 0 x 0 fails, and the window stays.
            # shellcheck disable=SC2086
            timeout 10 xdotool windowsize "$game_window" $size 2>/dev/null
            sleep 0.3
            kill -0 "$game_pid" 2>/dev/null || x11_fail "the game ended at a window of $size"
        done
        shows_title 1280 960
        timeout 10 xdotool windowsize "$game_window" 1001 777
        shows_title 1001 777
        timeout 10 xdotool windowsize "$game_window" 640 1000
        shows_title 640 1000
        timeout 10 xdotool windowsize "$game_window" 1280 960
        for _ in 1 2 3; do
            timeout 5 xdotool windowminimize "$game_window" 2>/dev/null
            timeout 5 xdotool windowunmap --sync "$game_window" || x11_fail "cannot unmap the window"
            sleep 0.3
            timeout 5 xdotool windowmap --sync "$game_window" || x11_fail "cannot map the window"
        done
        game_focus
        shows_title 1280 960
        # Full screen asked for twenty-two times, by F11 and by Alt+Enter: without a window
        # manager nobody grants it, so the window stays as it is and the picture fits it.
        for _ in $(seq 11); do
            x_keys key F11
            sleep 0.1
            x_keys key alt+Return
            sleep 0.1
        done
        sleep 1
        kill -0 "$game_pid" 2>/dev/null || x11_fail "the game ended after full screen"
        game_focus
        shows_title 1280 960
        x_keys key F10
        game_expect_status 0 20
        [ -s "$x11_work/game.err" ] && x11_fail "standard error should stay empty"
        ;;
    focus)
        # Blue holds W (up, out of the base, digging) when the keyboard goes to another window:
        # the tank stops at once, though the key is still down.
        x11_start 1600x1200
        game_start "$game"
        game_find_window
        start_match
        root=$(timeout 5 xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
        timeout 30 xdotool keydown 25 sleep 2 mousemove 0 0 windowfocus "$root" sleep 3 keyup 25 &
        keys=$!
        # Shots of Blue's view: two while the key moves the tank, two after the focus went.
        for at in a b; do
            sleep 0.8
            x11_shot "$x11_work/$at.png"
        done
        sleep 1.2
        for at in c d; do
            x11_shot "$x11_work/$at.png"
            sleep 1
        done
        wait "$keys" || x11_fail "xdotool failed"
        for at in a b c d; do
            im_convert "$x11_work/$at.png" -sample '640x400!' -crop 304x284+8+8 +repage \
                "$x11_work/$at.view.png"
        done
        [ "$(im_differing "$x11_work/a.view.png" "$x11_work/b.view.png")" != 0 ] ||
            x11_fail "Blue did not move while W was held"
        moved=$(im_differing "$x11_work/c.view.png" "$x11_work/d.view.png")
        [ "$moved" = 0 ] || x11_fail "Blue's view still changes ($moved pixels) after the focus went"
        game_focus
        game_quit_from_match
        [ "$game_status" -eq 0 ] || x11_fail "exit status $game_status, expected 0"
        ;;
    close)
        # Closed as a window manager closes it, in the middle of a match: a normal quit, with
        # the terminal it ran in as it was.
        [ -x "$close_request" ] || x11_fail "no close_request tool"
        x11_start 1024x768
        command -v script >/dev/null || x11_fail "no script(1) for a terminal"
        cat >"$x11_work/in-terminal.sh" <<EOF
stty -g >"$x11_work/stty.before"
SDL_AUDIODRIVER=dummy "$game" >"$x11_work/game.out" 2>"$x11_work/game.err" &
echo \$! >"$x11_work/game.pid"
wait \$!
echo \$? >"$x11_work/game.status"
stty -g >"$x11_work/stty.after"
EOF
        timeout 60 script -qec "bash $x11_work/in-terminal.sh" /dev/null >/dev/null 2>&1 </dev/null &
        terminal=$!
        for _ in $(seq 100); do
            [ -s "$x11_work/game.pid" ] && break
            sleep 0.1
        done
        game_pid=$(cat "$x11_work/game.pid" 2>/dev/null)
        [ -n "$game_pid" ] || x11_fail "the game did not start in the terminal"
        game_find_window
        start_match
        "$close_request" "$game_window" || x11_fail "close_request failed"
        wait "$terminal"
        game_pid=""
        [ -s "$x11_work/game.status" ] || x11_fail "the game did not end within 60 s"
        [ "$(cat "$x11_work/game.status")" = 0 ] ||
            x11_fail "exit status $(cat "$x11_work/game.status"), expected 0"
        [ -s "$x11_work/game.out" ] && x11_fail "closing the window prints no report"
        cmp -s "$x11_work/stty.before" "$x11_work/stty.after" ||
            x11_fail "the terminal settings changed"
        ;;
    terminate)
        # SIGTERM in the middle of a match: the report of an unexpected stop, once, status 1.
        x11_start 1024x768
        game_start "$game"
        game_find_window
        start_match
        kill -TERM "$game_pid"
        game_expect_status 1 20
        expected=$'Error: (unexpected error)\nProgram ZIRKOVAD aborting...'
        [ "$(cat "$x11_work/game.out")" = "$expected" ] ||
            x11_fail "standard output is not the report once: $(cat -A "$x11_work/game.out")"
        ;;
    display_lost)
        # The window destroyed by another client, the connection to the X server cut, the server
        # gone, each in the middle of a match: the report of an unexpected stop, once, status 1,
        # none of Xlib's own lines, and one of ours that says why.
        [ -x "$close_request" ] || x11_fail "no close_request tool"
        expected=$'Error: (unexpected error)\nProgram ZIRKOVAD aborting...'
        for how in destroy kill-client kill-server; do
            [ -n "$x11_xvfb_pid" ] || x11_start 1024x768
            game_start "$game"
            game_find_window
            start_match
            case $how in
                destroy) "$close_request" --destroy "$game_window" || x11_fail "cannot destroy the window" ;;
                kill-client) timeout 5 xdotool windowkill "$game_window" || x11_fail "cannot kill the client" ;;
                kill-server)
                    kill -KILL "$x11_xvfb_pid"
                    wait "$x11_xvfb_pid" 2>/dev/null
                    x11_xvfb_pid=""
                    ;;
            esac
            game_expect_status 1 20
            [ "$(cat "$x11_work/game.out")" = "$expected" ] ||
                x11_fail "$how: standard output is not the report once: $(cat -A "$x11_work/game.out")"
            grep -q 'X Error\|XIO\|X connection' "$x11_work/game.err" &&
                x11_fail "$how: Xlib's own message on standard error"
            grep -q '^zirkovad: the display was lost' "$x11_work/game.err" ||
                x11_fail "$how: standard error does not say the display was lost: $(cat "$x11_work/game.err")"
        done
        ;;
    *)
        x11_fail "unknown case"
        ;;
esac
echo "$test_name: passed"
