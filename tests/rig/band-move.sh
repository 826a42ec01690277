#!/usr/bin/env bash
# Dragging the top band with a mouse button moves the main window by the distance dragged,
# with or without a window manager (the rig decides which).
#   band-move.sh VELMORA_EXECUTABLE BUTTON      (inside scripts/xrig; BUTTON 1 left, 3 right)
set -euo pipefail
source "$(dirname "$0")/rig-lib.sh"
button="$2"

folder="$(make_program_folder "$1")"
start_program "$folder/velmora"
trap 'stop_program $PROGRAM_PID' EXIT
wait_for "$START_TENTHS" window_of_size "$PROGRAM_PID" "962 575" || fail "no main window"
main="$(window_of_size "$PROGRAM_PID" "962 575")"
read -r x0 y0 _ < <(geometry_of "$main")

# A point of the band between the big buttons (band: the top 112 rows; buttons at x 268-474
# and 762-950, y 28-110).
sx=$((x0 + 600))
sy=$((y0 + 60))
dx=140
dy=90
# The drag waits after the press (see press_drag) so that a move by the window manager misses
# none of its steps.
press_drag "$button" "$sx" "$sy" "$dx" "$dy"

moved() {
    local x y
    read -r x y _ < <(geometry_of "$main")
    [[ "$x $y" == "$((x0 + dx)) $((y0 + dy))" ]]
}
if ! wait_for 30 moved; then
    read -r x y _ < <(geometry_of "$main")
    fail "button $button drag of ($dx, $dy) from ($x0, $y0) left the window at ($x, $y)"
fi
# The drag is over: moving the mouse now must not carry the window along.
xdotool mousemove $((sx + dx + 50)) $((sy + dy + 50))
sleep 0.3
moved || fail "the window still follows the mouse after the button was released"
echo "button $button: window moved from ($x0, $y0) to ($((x0 + dx)), $((y0 + dy)))"
