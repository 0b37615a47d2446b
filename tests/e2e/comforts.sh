#!/bin/bash
# What the window adds for the players: Pause, the volume keys and the settings kept between runs.
#   comforts.sh CASE PATH/TO/zirkovad
# CASE: pause or settings.
set -u

case_name=${1:?usage: comforts.sh CASE GAME}
game=${2:?usage: comforts.sh CASE GAME}
test_name="comforts $case_name"
# shellcheck source=x11_session.sh
. "$(dirname "$0")/x11_session.sh"
settings=$XDG_CONFIG_HOME/zirkovad/settings

# blue_view NAME: Blue's view from a shot of the window, at picture size.
blue_view() {
    x11_shot "$x11_work/$1.png"
    im_convert "$x11_work/$1.png" -sample '640x400!' -crop 304x284+8+8 +repage "$x11_work/$1.view.png"
}

# overlay_shown NAME: whether the shot shows the window's own box in the middle of the picture.
overlay_shown() {
    pause_shown "$x11_work/$1.png"
}

case $case_name in
    pause)
        # Blue holds W, up out of the base: paused, the view stands still and says so; Pause again
        # and Blue moves on.
        x11_start 1600x1200
        game_start "$game"
        game_find_window
        x_keys key F1
        game_play_screen_up
        x_keys key Pause
        timeout 30 xdotool keydown 25 sleep 3 keyup 25 &
        keys=$!
        sleep 1
        blue_view a
        sleep 1.5
        blue_view b
        wait "$keys"
        overlay_shown a || x11_fail "the pause is not shown"
        [ "$(im_differing "$x11_work/a.view.png" "$x11_work/b.view.png")" = 0 ] ||
            x11_fail "Blue's view changed while paused"
        x_keys key Pause
        sleep 0.5
        blue_view c
        overlay_shown c && x11_fail "the pause is still shown after Pause again"
        timeout 30 xdotool keydown 25 sleep 2 keyup 25 &
        keys=$!
        sleep 0.5
        blue_view d
        sleep 1
        blue_view e
        wait "$keys"
        [ "$(im_differing "$x11_work/d.view.png" "$x11_work/e.view.png")" != 0 ] ||
            x11_fail "Blue does not move after the pause"
        game_quit_from_match
        [ "$game_status" -eq 0 ] || x11_fail "exit status $game_status, expected 0"
        [ -s "$x11_work/game.err" ] && x11_fail "standard error should stay empty"
        ;;
    settings)
        # The volume and the window's size, changed in one run, are there in the next; a damaged
        # file gives the defaults and one line that says so.
        x11_start 1600x1200
        game_start "$game"
        game_find_window
        x_keys key KP_Subtract KP_Subtract KP_Subtract KP_Add
        sleep 0.3
        x11_shot "$x11_work/volume.png"
        overlay_shown volume || x11_fail "the volume is not shown"
        timeout 10 xdotool windowsize "$game_window" 1001 777
        sleep 0.5
        game_quit_with_f10
        grep -qx 'volume = 80' "$settings" || x11_fail "volume not kept: $(cat "$settings")"
        grep -qx 'window = 1001x777' "$settings" || x11_fail "size not kept: $(cat "$settings")"
        game_start "$game"
        game_find_window
        geometry=$(timeout 5 xdotool getwindowgeometry "$game_window" | sed -n 's/.*Geometry: //p')
        [ "$geometry" = 1001x777 ] || x11_fail "the window opened at $geometry, expected 1001x777"
        game_quit_with_f10
        printf 'volume = 80\nwindow = 1001x777\nfullscreen = maybe\n' >"$settings"
        game_start "$game"
        game_find_window
        geometry=$(timeout 5 xdotool getwindowgeometry "$game_window" | sed -n 's/.*Geometry: //p')
        [ "$geometry" = 1280x960 ] || x11_fail "a damaged file: the window opened at $geometry"
        game_quit_with_f10
        [ "$(wc -l <"$x11_work/game.err")" -eq 1 ] && grep -q 'settings file .* is damaged' \
            "$x11_work/game.err" || x11_fail "a damaged file says so in one line"
        ;;
    *)
        x11_fail "unknown case"
        ;;
esac
echo "$test_name: passed"
