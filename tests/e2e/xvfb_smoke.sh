#!/bin/bash
# The real game in a real window: start it, wait for its window, press F10, expect exit status 0.
# Uses the display in DISPLAY when it answers, else a virtual X server of its own.
#   xvfb_smoke.sh PATH/TO/zirkovad
set -u

game=${1:?usage: xvfb_smoke.sh PATH/TO/zirkovad}
test_name=xvfb_smoke
. "$(dirname "$0")/x11_session.sh"

x11_use_display
game_start "$game"
game_find_window
game_quit_with_f10
echo "xvfb_smoke: window opened, F10 quit with exit status 0"
