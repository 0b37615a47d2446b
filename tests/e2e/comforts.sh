#!/bin/bash
# What the window adds for the players: Pause, the volume keys, the title's opponent chooser and
# the settings kept between runs.
#   comforts.sh CASE PATH/TO/zirkovad
# CASE: pause, opponent or settings.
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

# green_view NAME: Green's view, as blue_view.
green_view() {
    x11_shot "$x11_work/$1.png"
    im_convert "$x11_work/$1.png" -sample '640x400!' -crop 304x284+328+8 +repage "$x11_work/$1.view.png"
}

# overlay_shown NAME: whether the shot shows the window's own box in the middle of the picture.
overlay_shown() {
    pause_shown "$x11_work/$1.png"
}

# moved A B: whether two views differ.
moved() {
    [ "$(im_differing "$x11_work/$1.view.png" "$x11_work/$2.view.png")" != 0 ]
}

# setting NAME: the value the settings file holds for NAME.
setting() {
    sed -n "s/^$1 = //p" "$settings"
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
        x_keys key p  # P as the Pause key, for keyboards without one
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
        # The volume and the window's size, changed in one run, are there in the next, written as
        # they change; a bad line defaults that setting alone, with one line that names it; where
        # the display has no full screen the player's choice of it stays.
        x11_start 1600x1200
        game_start "$game"
        game_find_window
        x_keys key KP_Subtract KP_Subtract KP_Subtract KP_Add minus equal
        sleep 0.3
        x11_shot "$x11_work/volume.png"
        overlay_shown volume || x11_fail "the volume is not shown"
        [ "$(setting volume)" = 80 ] || x11_fail "volume not kept: $(cat "$settings")"
        timeout 10 xdotool windowsize "$game_window" 1001 777
        for _ in $(seq 50); do
            [ "$(setting window)" = 1001x777 ] && break
            sleep 0.1
        done
        [ "$(setting window)" = 1001x777 ] || x11_fail "size not kept: $(cat "$settings")"
        kill -KILL "$game_pid"  # what was written stays
        wait "$game_pid" 2>/dev/null
        game_pid=""
        game_start "$game"
        game_find_window
        geometry=$(timeout 5 xdotool getwindowgeometry "$game_window" | sed -n 's/.*Geometry: //p')
        [ "$geometry" = 1001x777 ] || x11_fail "the window opened at $geometry, expected 1001x777"
        game_quit_with_f10
        printf 'volume = 80\nwindow = 1001x777\nfullscreen = maybe\n' >"$settings"
        game_start "$game"
        game_find_window
        geometry=$(timeout 5 xdotool getwindowgeometry "$game_window" | sed -n 's/.*Geometry: //p')
        [ "$geometry" = 1001x777 ] || x11_fail "a bad line: the window opened at $geometry"
        game_quit_with_f10
        [ "$(wc -l <"$x11_work/game.err")" -eq 1 ] &&
            grep -q 'settings file .*: line 3 "fullscreen = maybe" is no setting' \
                "$x11_work/game.err" || x11_fail "a bad line is named in one line"
        # No window manager here, so no full screen: F11 changes nothing, and the choice stays.
        printf 'fullscreen = yes\n' >"$settings"
        game_start "$game"
        game_find_window
        x_keys key F11
        sleep 0.3
        game_quit_with_f10
        [ "$(setting fullscreen)" = yes ] || x11_fail "full screen not kept: $(cat "$settings")"
        ;;
    opponent)
        # O on the title: the computer plays Green at normal, said at the top and kept; in the
        # match Green moves by itself and the cursor keys steer Blue; O in a match is only a key.
        x11_start 1600x1200
        game_start "$game"
        game_find_window
        sleep 1
        x_keys key o sleep 0.2 key o
        sleep 0.3
        x11_shot "$x11_work/title.png"
        banner_shown "$x11_work/title.png" || x11_fail "the title does not say who the opponent is"
        [ "$(setting opponent)" = "green normal" ] || x11_fail "choice not kept: $(cat "$settings")"
        x_keys key F1
        game_play_screen_up
        x11_shot "$x11_work/begun.png"
        banner_shown "$x11_work/begun.png" || x11_fail "the match does not say that the computer plays"
        blue_view b1
        green_view g1
        x_keys keydown Left sleep 2 keyup Left key o
        blue_view b2
        green_view g2
        moved g1 g2 || x11_fail "the computer does not move Green"
        moved b1 b2 || x11_fail "the cursor keys do not steer Blue"
        [ "$(setting opponent)" = "green normal" ] || x11_fail "O in a match changed the opponent"
        game_quit_from_match
        [ "$game_status" -eq 0 ] || x11_fail "exit status $game_status, expected 0"
        # The next run starts with the kept choice.
        game_start "$game"
        game_find_window
        x_keys key F1
        game_play_screen_up
        green_view g3
        sleep 2
        green_view g4
        moved g3 g4 || x11_fail "the kept choice does not start the computer"
        game_quit_from_match
        [ -s "$x11_work/game.err" ] && x11_fail "standard error should stay empty"
        ;;
    *)
        x11_fail "unknown case"
        ;;
esac
echo "$test_name: passed"
