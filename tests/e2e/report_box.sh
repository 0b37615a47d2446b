#!/bin/bash
# The exit report in a message box when the game was started from the desktop menu: a stop with
# a non-zero reason shows the box, and the game ends once the box is dismissed with Enter. Started
# the same way without the desktop entry's variable, the game ends at once with no box; where no
# box can be shown, standard error says so.
#   report_box.sh PATH/TO/zirkovad
set -u

game=${1:?usage: report_box.sh PATH/TO/zirkovad}
test_name=report_box
. "$(dirname "$0")/x11_session.sh"

# The message box: a top-level window named ZIRKOVAD without the game's window class (xdotool
# does not find SDL's box, and the box may get the id the game's closed window had).
box_shown() {
    box=$(timeout 5 xwininfo -root -children 2>/dev/null |
        awk '/"ZIRKOVAD": \(\)/ { print $1 }' | head -n1)
    [ -n "$box" ]
}

x11_start 1024x768

# From the desktop: the box, and the game still there until it is dismissed.
game_start "$game" ZIRKOVAD_DESKTOP=1
game_find_window nofocus
sleep 0.5  # the menu is up
kill -TERM "$game_pid"
for _ in $(seq 100); do
    box_shown && break
    sleep 0.1
done
box_shown || x11_fail "no message box within 10 s of the stop"
sleep 1
kill -0 "$game_pid" 2>/dev/null || x11_fail "the game ended while its box was still shown"
grep -qx "Error: (unexpected error)" "$x11_work/game.out" ||
    x11_fail "the report is not on standard output"
x_keys windowfocus "$box" key Return
game_expect_status 1 5

# From a script: the same stop, no box.
game_start "$game"
game_find_window nofocus
sleep 0.5
kill -TERM "$game_pid"
game_expect_status 1 5
# From the desktop where no box can be shown (no display for it): the game says why, and ends.
game_start "$game" ZIRKOVAD_DESKTOP=1 SDL_VIDEODRIVER=dummy DISPLAY=
sleep 1
kill -TERM "$game_pid"
game_expect_status 1 10
grep -q "^zirkovad: cannot show the report in a message box: ." "$x11_work/game.err" ||
    x11_fail "no word on standard error of the box that could not be shown"
grep -qx "Error: (unexpected error)" "$x11_work/game.out" ||
    x11_fail "the report is not on standard output"

echo "report_box: box shown from the desktop and the game ended on Enter; none from a script;" \
    "a box that cannot be shown is named on standard error"
