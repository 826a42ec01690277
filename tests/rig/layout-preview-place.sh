#!/usr/bin/env bash
# The layout preview (568 x 516) opens beside the main window: on its right when there is room
# there, else overlapping its left side, else at the screen's left edge; always level with it.
# While it is open, the Preview button does not move it, wherever the user put it.
#   layout-preview-place.sh VELMORA_EXECUTABLE      (inside scripts/xrig)
set -euo pipefail
source "$(dirname "$0")/rig-lib.sh"
source "$(dirname "$0")/picture-list-lib.sh"
SHOTS_KEEP="$(dirname "$(dirname "$1")")/rig-shots/layout-preview-place"

start_main_window "$1"
trap 'stop_program $PROGRAM_PID' EXIT

main_at() {
    local x y
    read -r x y _ < <(geometry_of "$MAIN")
    [[ "$x $y" == "$1 $2" ]]
}

# BtnPrev: 153 x 25 at (798, 378).
click_preview_button() {
    xdotool mousemove $((MAIN_X + 798 + 76)) $((MAIN_Y + 378 + 12)) click 1
}

preview_at() {
    [[ $(window_of_size_at "568 516") == "$1 $2 568 516" ]]
}

close_preview() {
    local x y
    read -r x y _ < <(window_of_size_at "568 516")
    # BtnOk: 109 x 27 at (445, 476).
    xdotool mousemove $((x + 445 + 54)) $((y + 476 + 13)) click 1
    closed() { ! window_of_size_at "568 516"; }
    wait_for 100 closed || fail "the layout preview did not close"
}

# Left edge of the main window, and where the preview then opens.
cases=(
    "0 962"  # room on the right
    "638 68" # none on the right: over the main window's left part
    "319 0"  # centred: room on neither side
)
for row in "${cases[@]}"; do
    read -r mainX expected <<<"$row"
    xdotool windowmove "$MAIN" "$mainX" "$MAIN_Y"
    wait_for 100 main_at "$mainX" "$MAIN_Y" || fail "could not move the main window to x $mainX"
    MAIN_X="$mainX"
    click_preview_button
    wait_for "$START_TENTHS" window_of_size_at "568 516" || fail "no layout preview (main window at x $mainX)"
    preview_at "$expected" "$MAIN_Y" ||
        fail "main window at x $mainX: preview at $(window_of_size_at "568 516"), expected ($expected, $MAIN_Y)"
    [[ $mainX == 0 ]] && screenshot layout-preview-right

    if [[ $mainX == 0 ]]; then
        # Put the preview elsewhere, move the main window, click again: the one preview stays.
        xdotool windowmove "$(window_of_size "$PROGRAM_PID" "568 516")" 1000 300
        wait_for 100 preview_at 1000 300 || fail "could not move the layout preview"
        xdotool windowmove "$MAIN" 300 "$MAIN_Y"
        wait_for 100 main_at 300 "$MAIN_Y" || fail "could not move the main window to x 300"
        MAIN_X=300
        click_preview_button
        # The click has been handled once the main window answers a later one: a right click
        # on the list opens its menu.
        read -r x y < <(empty_list_point)
        xdotool mousemove "$x" "$y" click 3
        menu_open() {
            local w
            for w in $(windows_of "$PROGRAM_PID"); do
                [[ $(geometry_of "$w") == "$x $y "* ]] && return 0
            done
            return 1
        }
        wait_for 100 menu_open || fail "the list's menu did not open"
        xdotool key Escape
        preview_at 1000 300 || fail "a second click moved the preview to $(window_of_size_at "568 516")"
        count=0
        for w in $(windows_of "$PROGRAM_PID"); do
            [[ $(geometry_of "$w") == *" 568 516" ]] && count=$((count + 1))
        done
        ((count == 1)) || fail "$count layout previews open after a second click"
    fi
    close_preview
done
echo "layout preview beside the main window: ${cases[*]}; a second click leaves it where it is"
