#!/usr/bin/env bash
# The layout preview is owned by the main window: the window system has it transient for the
# main window, so it stays above its owner. With the main window centred, the preview opens
# over the main window's left part; a click into the main window's Title field (which raises
# and activates the main window) leaves the preview's OK button on the screen, pixel for pixel.
# The picture preview and the dialogs are transient for the main window too.
#   preview-stays-above.sh VELMORA_EXECUTABLE      (inside scripts/xrig, with a window manager)
set -euo pipefail
source "$(dirname "$0")/rig-lib.sh"
source "$(dirname "$0")/picture-list-lib.sh"
SHOTS_KEEP="$(dirname "$(dirname "$1")")/rig-shots/preview-stays-above"

start_main_window "$1"
trap 'stop_program $PROGRAM_PID' EXIT
[[ "$MAIN_X $MAIN_Y" == "319 212" ]] || fail "main window at ($MAIN_X, $MAIN_Y), expected centred"

# BtnPrev: 153 x 25 at (798, 378). The preview (568 x 516) then opens at the screen's left edge.
xdotool mousemove $((MAIN_X + 798 + 76)) $((MAIN_Y + 378 + 12)) click 1
wait_for "$START_TENTHS" window_of_size "$PROGRAM_PID" "568 516" || fail "no layout preview"
preview="$(window_of_size "$PROGRAM_PID" "568 516")"
read -r px py _ < <(geometry_of "$preview")
[[ "$px $py" == "0 $MAIN_Y" ]] || fail "layout preview at ($px, $py), expected (0, $MAIN_Y)"

# True when window $1 is transient for the main window.
owned() {
    local owner
    owner="$(xprop -id "$1" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p')"
    [[ -n $owner ]] && ((owner == MAIN))
}
owned "$preview" || fail "the layout preview is not transient for the main window"

# BtnOk: 109 x 27 at (445, 476) in the preview, over the main window (which starts at x 319).
ok_x=$((px + 445))
ok_y=$((py + 476))
((ok_x > MAIN_X)) || fail "the OK button is not over the main window"
ok_pixels() {
    import -window root -crop "109x27+$ok_x+$ok_y" -depth 8 rgb:- | md5sum
}
# Wait until the preview has drawn itself (two equal readings), then read its OK button.
before=""
settled() {
    local now
    now="$(ok_pixels)"
    [[ $now == "$before" ]] && return 0
    before="$now"
    return 1
}
wait_for 100 settled || fail "the layout preview does not settle"
screenshot before-click

# EditTitle: 153 x 28 at (798, 409).
xdotool mousemove $((MAIN_X + 798 + 76)) $((MAIN_Y + 409 + 14)) click 1
main_active() { [[ $(xdotool getactivewindow) == "$MAIN" ]]; }
wait_for 100 main_active || fail "the click did not activate the main window"
sleep 1
screenshot after-click
[[ $(ok_pixels) == "$before" ]] || fail "the preview's OK button is covered after a click into the main window"
xdotool windowclose "$preview" 2>/dev/null || xdotool windowkill "$preview"

# The picture preview (a double click on a thumbnail), the open-pictures dialog (BtnOpenFiles at
# 268, 28) and the output-folder dialog (the convert menu's second entry): each owned.
pictures="$XRIG_DIR/pictures"
mkdir -p "$pictures"
make_picture "$pictures/a-red.png" 300 200 ff0000
paste_files "$pictures/a-red.png"
wait_for "$START_TENTHS" thumbnails_are "red" || fail "the pasted picture is not in the list"
read -r x y < <(cell_point 0)
xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1
wait_for "$START_TENTHS" window_titled "Preview" || fail "no picture preview"
owned "$(window_titled "Preview")" || fail "the picture preview is not transient for the main window"
xdotool key Return
wait_for 100 no_window_titled "Preview" || fail "the picture preview did not close"
xdotool mousemove $((MAIN_X + 318)) $((MAIN_Y + 69)) click 1
wait_for "$START_TENTHS" window_titled "Add Pictures" || fail "no open-pictures dialog"
owned "$(window_titled "Add Pictures")" || fail "the open-pictures dialog is not transient for the main window"
xdotool key Escape
wait_for 100 no_window_titled "Add Pictures" || fail "the open-pictures dialog did not close"
open_convert_menu
xdotool key Down Down Return
wait_for "$START_TENTHS" window_titled "Confirm Output Folder" || fail "no output-folder dialog"
owned "$(window_titled "Confirm Output Folder")" ||
    fail "the output-folder dialog is not transient for the main window"
xdotool key Escape
echo "layout preview, picture preview and dialogs transient for the main window; the preview's OK button stays visible after a click into the main window"
