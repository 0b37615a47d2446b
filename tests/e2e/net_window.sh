#!/bin/bash
# Two real games in two windows play over the network on this machine's loopback: both titles
# show the line of the network game (the instructions not), the host starts the match with F1, both show the play
# screen, a pause on one side pauses both and the other ends it, each side steers, ESC on the
# joining side ends the match for both; the joiner quits, and the host shows that it is gone until
# a key; both quit normally. The host asks no router for a port mapping: it plays in this
# machine's own network.
#   net_window.sh PATH/TO/zirkovad
set -u

game=${1:?usage: net_window.sh PATH/TO/zirkovad}
test_name=net_window
. "$(dirname "$0")/x11_session.sh"

port=$((47300 + RANDOM % 500))
host_pid=""
host_window=""
trap '[ -n "$host_pid" ] && kill -KILL "$host_pid" 2>/dev/null; x11_cleanup' EXIT

x11_start 1400x768  # room for both windows side by side
env SDL_AUDIODRIVER=dummy "$game" --host "$port" --no-port-mapping >"$x11_work/host.out" \
    2>"$x11_work/host.err" &
host_pid=$!
# The line about the mapping follows the join code's.
unasked="^zirkovad: no port mapping (not asked for, --no-port-mapping): .*forward UDP port $port .* by hand, or play online from the page\$"
for _ in $(seq 100); do
    grep -q "$unasked" "$x11_work/host.err" && break
    sleep 0.1
done
code=$(sed -n 's/.*join code \([A-Z0-9]*\),.*/\1/p' "$x11_work/host.out")
[ -n "$code" ] || x11_fail "the host told no join code: $(cat "$x11_work/host.err")"
grep -q "$unasked" "$x11_work/host.err" ||
    x11_fail "the host did not say that it asked no router: $(cat "$x11_work/host.err")"

# The joiner is the game the helpers watch; the host's window is kept aside.
game_pid=$host_pid
game_find_window nofocus
host_window=$game_window
env SDL_AUDIODRIVER=dummy "$game" --join "127.0.0.1:$port" "$code" >"$x11_work/game.out" \
    2>"$x11_work/game.err" &
game_pid=$!
game_find_window nofocus
join_window=$game_window
timeout 5 xdotool windowmove "$host_window" 0 0 windowmove "$join_window" 700 0 ||
    x11_fail "cannot place the windows"

sleep 3  # both Worlds in the making
for window in "$host_window" "$join_window"; do
    game_window=$window
    x11_shot "$x11_work/title.png"
    banner_shown "$x11_work/title.png" || x11_fail "a title does not show the network game"
    pause_shown "$x11_work/title.png" 'middle' && x11_fail "a title shows a notice in its middle"
done
timeout 5 xdotool windowfocus --sync "$join_window" || x11_fail "cannot focus the joiner"
x_keys key F2
sleep 1
x11_shot "$x11_work/instructions.png"
banner_shown "$x11_work/instructions.png" && x11_fail "the line covers the instructions' first lines"
x_keys key Escape
echo "net_window: both titles show the network game, the instructions do not"
timeout 5 xdotool windowfocus --sync "$host_window" || x11_fail "cannot focus the host"
x_keys key F1
for side in host join; do
    if [ $side = host ]; then game_window=$host_window; else game_window=$join_window; fi
    game_play_screen_up
done
echo "net_window: both games show the play screen"

# Pause on the host stops both, longer than a silent link may last; Pause on the joiner ends it
# for both.
timeout 5 xdotool windowfocus --sync "$host_window" || x11_fail "cannot focus the host"
x_keys key Pause
sleep 6
game_window=$join_window
x11_shot "$x11_work/paused.png"
pause_shown "$x11_work/paused.png" || x11_fail "Pause on the host did not pause the joiner"
timeout 5 xdotool windowfocus --sync "$join_window" || x11_fail "cannot focus the joiner"
x_keys key Pause
sleep 1
game_window=$host_window
x11_shot "$x11_work/resumed.png"
pause_shown "$x11_work/resumed.png" && x11_fail "Pause on the joiner did not end the host's pause"
echo "net_window: a pause on one side paused both, and the other side ended it"

# Each steers its own tank from its own keyboard; then ESC on the joining side.
x_keys keydown Up sleep 2 keyup Up
timeout 5 xdotool windowfocus --sync "$host_window" || x11_fail "cannot focus the host"
x_keys keydown x sleep 2 keyup x
timeout 5 xdotool windowfocus --sync "$join_window" || x11_fail "cannot focus the joiner"
x_keys keydown Escape sleep 0.3 keyup Escape
sleep 2
for window in "$host_window" "$join_window"; do
    game_window=$window
    x11_shot "$x11_work/after.png"
    size=$(timeout 5 xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
    w=${size%x*} h=${size#*x}
    im_convert "$x11_work/after.png" -crop "1x1+$((80 * w / 640))+$((350 * h / 400))" txt:- |
        grep -qi '#656565' && x11_fail "ESC on one side did not end the match on both"
done
echo "net_window: ESC on the joining side ended the match on both"

timeout 5 xdotool windowfocus --sync "$join_window" || x11_fail "cannot focus the joiner"
x_keys key space sleep 4 key F10
game_expect_status 0 20
game_pid=$host_pid
host_pid=""
game_window=$host_window
sleep 5  # the host's title is back meanwhile
x11_shot "$x11_work/gone.png"
pause_shown "$x11_work/gone.png" middle || x11_fail "the host does not show that the other went"
banner_shown "$x11_work/gone.png" && x11_fail "the host still shows the network game"
sleep 4
x11_shot "$x11_work/gone-later.png"
pause_shown "$x11_work/gone-later.png" middle || x11_fail "the notice of the other's going vanished"
timeout 5 xdotool windowfocus --sync "$host_window" || x11_fail "cannot focus the host"
x_keys key space
sleep 1
x11_shot "$x11_work/gone-seen.png"
pause_shown "$x11_work/gone-seen.png" middle && x11_fail "a key did not end the notice"
echo "net_window: the host showed that the other player went until a key"
x_keys key space sleep 4 key F10
game_expect_status 0 20
echo "net_window: both games quit normally"
