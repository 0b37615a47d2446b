#!/bin/bash
# The real game in a real window, played through real key events as a person would, each screen
# compared with the headless runner's picture of the same screen.
#   real_window.sh PATH/TO/zirkovad PATH/TO/zirkovad-headless [LAYOUT]
# LAYOUT is an X keyboard layout (fr, de, ...): keys are sent by position, so the same physical
# keys must play the same whatever the letters on them.
set -u

game=${1:?usage: real_window.sh GAME HEADLESS [LAYOUT]}
headless=${2:?usage: real_window.sh GAME HEADLESS [LAYOUT]}
layout=${3:-us}
test_name="real_window ($layout)"
# shellcheck source=x11_session.sh
. "$(dirname "$0")/x11_session.sh"

# Keys whose name is the same in every layout go by name. Letters go by position: the X key code
# of the standard PC keyboard (evdev numbering, as Xvfb has it), which xdotool takes as a code
# for any number of two digits or more.
k_esc=Escape k_f1=F1 k_f2=F2 k_f3=F3 k_f10=F10 k_space=space
k_a=38 k_lctrl=Control_L k_right=Right k_return=Return

# On a 1600 x 1200 screen the window opens at 1280 x 960: every picture pixel is exactly 2 x 2.4
# window pixels, and the sharp scaler draws the middle of each of them unblended.
x11_start 1600x1200
# The headless runner's pictures of the same screens. Its waits count ticks.
ref="$x11_work/ref"
cat >"$x11_work/ref.script" <<'EOF'
wait 40
dump title
tap F2
wait 5
dump instructions
tap Esc
wait 5
dump title
tap F3
wait 5
dump information
tap Space
wait 5
dump information2
tap Esc
wait 5
tap F1
wait 60
dump play
press A
press LCtrl
press Right
press Enter
wait 55
release A
release LCtrl
release Right
release Enter
wait 30
dump held
tap Esc
wait 30
dump overview
tap Space
wait 200
dump statistics
tap F10
expect-exit
EOF
timeout 60 "$headless" --script "$x11_work/ref.script" --out "$ref" >"$x11_work/ref.out" 2>&1 ||
    x11_fail "the headless runner failed: $(cat "$x11_work/ref.out")"

# Parts that depend on the random World or on exact frame counts are painted out of both:
# rectangles "LEFT,TOP RIGHT,BOTTOM", several separated by ";".
# On the play screen: the two views, the four meter bars (energy drains by itself each frame) and
# the cell of the blinking cursor (column 0, row 35), whose phase is the moment's.
mask_play="8,8 311,291;328,8 631,291;88,316 263,331;88,360 263,375;408,316 583,331;408,360 583,375"
mask_play="$mask_play;0,140 7,143"
mask_overview="32,20 607,311"
# On the title the window's own line at the top says who the opponent is (the game draws nothing
# there).
mask_title="0,0 639,39"
mask_statistics="480,150 639,260;$mask_title"

# painted FILE OUT MASK: FILE without alpha, the MASK's rectangles black.
painted() {
    local draws=() rectangle
    local IFS=';'
    for rectangle in $3; do
        draws+=(-draw "rectangle $rectangle")
    done
    unset IFS
    im_convert "$1" -alpha off -fill black "${draws[@]}" "$2"
}

# shown NAME REFERENCE [MASK]: waits up to 10 s for the window to show REFERENCE, the shot
# scaled back to 640 x 400 by taking the middle of each picture pixel (kept as NAME.640.png).
shown() {
    local name=$1 reference=$2 mask=${3:-} differing=""
    painted "$ref/$reference.png" "$x11_work/$name.ref.png" "$mask"
    for _ in $(seq 20); do
        x11_shot "$x11_work/$name.png"
        im_convert "$x11_work/$name.png" -sample '640x400!' "$x11_work/$name.640.png"
        painted "$x11_work/$name.640.png" "$x11_work/$name.cmp.png" "$mask"
        differing=$(im_differing "$x11_work/$name.cmp.png" "$x11_work/$name.ref.png")
        [ "$differing" = 0 ] && return 0
        kill -0 "$game_pid" 2>/dev/null || x11_fail "the game ended on the way to $name"
        sleep 0.5
    done
    [ -n "${KEEP_SHOTS:-}" ] && cp "$x11_work/$name.cmp.png" "$x11_work/$name.ref.png" "$KEEP_SHOTS/"
    local where
    where=$(im_convert "$x11_work/$name.cmp.png" "$x11_work/$name.ref.png" -compose difference \
        -composite -threshold 0 -format %@ info: 2>/dev/null)
    local colours=""
    if [ -n "$where" ]; then
        colours=$(for f in cmp ref; do
            printf ' %s:' "$f"
            im_convert "$x11_work/$name.$f.png" -crop "$where" +repage -unique-colors txt:- |
                awk 'NR > 1 { printf " %s", $3 }'
        done)
    fi
    x11_fail "$name: $differing pixels differ from the headless picture, within $where ($colours)"
}

# same_part NAME REFERENCE WIDTH HEIGHT LEFT TOP: a part of the last shot of NAME equals that part
# of the reference, or the same part one World pixel (4 picture pixels) to the left or right: a
# view starts at an even World column, so where the tank stands in it depends on the World.
same_part() {
    local differing="" shift
    im_convert "$ref/$2.png" -alpha off -crop "${3}x${4}+${5}+${6}" +repage "$x11_work/part.b.png"
    for shift in 0 -4 4; do
        im_convert "$x11_work/$1.640.png" -crop "${3}x${4}+$(($5 + shift))+${6}" +repage \
            "$x11_work/part.a.png"
        differing=$(im_differing "$x11_work/part.a.png" "$x11_work/part.b.png")
        [ "$differing" = 0 ] && return 0
    done
    [ -n "${KEEP_SHOTS:-}" ] && cp "$x11_work/$1.640.png" "$KEEP_SHOTS/"
    x11_fail "$1: $differing pixels of ${3}x${4}+${5}+${6} differ from the headless picture"
}

game_start "$game"
game_find_window nofocus
# The layout is changed while the game runs (see x11_layout), the keyboard on the root window and
# the pointer off the game's window (whose keys it would get).
root=$(timeout 5 xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
timeout 5 xdotool mousemove 0 0 windowfocus "$root" || x11_fail "cannot focus the root window"
case $layout in
    us) ;;
    fr) x11_layout fr 24 a ;;  # where US keyboards have Q
    de) x11_layout de 52 y ;;  # where US keyboards have Z
    *) x11_fail "no check known for layout $layout" ;;
esac
game_focus
geometry=$(timeout 5 xdotool getwindowgeometry "$game_window" | sed -n 's/.*Geometry: //p')
[ "$geometry" = 1280x960 ] || x11_fail "window of $geometry, expected 1280x960"

shown title title "$mask_title"
x_keys key $k_f2
shown instructions instructions
x_keys key $k_esc
shown title-again title "$mask_title"
x_keys key $k_f3
shown information information
x_keys key $k_space
shown information2 information2
x_keys key $k_esc
shown title-third title "$mask_title"
x_keys key $k_f1
shown play play "$mask_play"

# Both players at once: Blue left and firing, Green right and firing, for three seconds. One
# xdotool call, since xdotool lets go of its keys when it ends.
x_keys keydown $k_a $k_lctrl $k_right $k_return sleep 3 keyup $k_a $k_lctrl $k_right $k_return
sleep 1.5
# Each tank stands against the side wall of its base, whatever the World around it.
shown held held "$mask_play"
same_part held held 140 132 148 96
same_part held held 140 132 360 96

# The match reads the keys once a frame: a tap held as long as a person holds one.
x_keys keydown $k_esc sleep 0.15 keyup $k_esc
shown overview overview "$mask_overview"
x_keys key $k_space
shown statistics statistics "$mask_statistics"

x_keys key $k_f10
game_expect_status 0 20
[ -s "$x11_work/game.out" ] && x11_fail "a normal quit prints no report"
echo "$test_name: every screen as the headless runner draws it; F10 quit with exit status 0"
