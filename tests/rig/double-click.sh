#!/usr/bin/env bash
# A double click on a thumbnail opens the picture preview of that picture: 829 x 591, centred
# on the screen; Return (its OK button is the default) or a click on OK closes it, and the list
# is left as it was, with no drag started by the press that opened it.
#   double-click.sh VELMORA_EXECUTABLE      (inside scripts/xrig)
set -euo pipefail
source "$(dirname "$0")/rig-lib.sh"
source "$(dirname "$0")/picture-list-lib.sh"
SHOTS_KEEP="$(dirname "$(dirname "$1")")/rig-shots/double-click"

start_main_window "$1"
trap 'stop_program $PROGRAM_PID' EXIT

pictures="$XRIG_DIR/pictures"
mkdir -p "$pictures"
make_picture "$pictures/a-red.png" 300 200 ff0000
make_picture "$pictures/b-green.png" 200 240 00ff00
# Ctrl comes up before V here: the paste still happens when V comes up.
PASTE_KEYS=ctrl-first paste_files "$pictures/a-red.png" "$pictures/b-green.png"
wait_for "$START_TENTHS" thumbnails_are "red green" ||
    fail "after Ctrl+V the list shows '$(thumbnail_colours 2)', expected red green"

# The preview window sits centred on the screen, halves rounded down.
expected_x=$(((SCREEN_WIDTH - 829) / 2))
expected_y=$(((SCREEN_HEIGHT - 591) / 2))

# Which thumbnail, the colour the preview then shows, how the preview is closed.
cases=(
    "1 green key"
    "0 red   ok"
)
for row in "${cases[@]}"; do
    read -r cell colour closing <<<"$row"
    read -r x y < <(cell_point "$cell")
    xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1
    wait_for "$START_TENTHS" window_of_size_at "829 591" || fail "no picture preview after a double click on $cell"
    read -r px py _ < <(window_of_size_at "829 591")
    [[ "$px $py" == "$expected_x $expected_y" ]] ||
        fail "picture preview at ($px, $py), expected ($expected_x, $expected_y)"
    # The picture in the middle of its viewing area (541 x 404 from the top band down).
    shown() { [[ $(colour_name "$(pixel_at $((px + 414)) $((py + 276)))") == "$colour" ]]; }
    wait_for "$START_TENTHS" shown || fail "the preview of thumbnail $cell does not show the $colour picture"
    [[ $cell == 1 ]] && screenshot picture-preview
    if [[ $closing == key ]]; then
        xdotool key Return
    else
        # BtnOk: 108 x 27 at (701, 544).
        xdotool mousemove $((px + 701 + 54)) $((py + 544 + 13)) click 1
    fi
    closed() { ! window_of_size_at "829 591"; }
    wait_for 100 closed || fail "the picture preview did not close ($closing)"
done

# The press of the double click armed no drag that a later move would start: moving over the
# other thumbnail and releasing elsewhere leaves the order as it was.
read -r x y < <(cell_point 1)
xdotool mousemove "$x" "$y"
read -r x y < <(empty_list_point)
xdotool mousemove "$x" "$y" click 1
thumbnails_are "red green" || fail "the list changed to '$(thumbnail_colours 2)' after the previews"
echo "double clicks opened the previews of both pictures at ($expected_x, $expected_y); Return and OK closed them"
