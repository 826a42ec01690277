#!/usr/bin/env bash
# Every window and dialog carries exactly its caption as its title for the window system
# (_NET_WM_NAME and WM_NAME), with nothing added: the main window the program's title, the
# message boxes and dialogs their captions, both previews the caption painted in their band.
#   window-titles.sh VELMORA_EXECUTABLE current|classic      (inside scripts/xrig)
set -euo pipefail
source "$(dirname "$0")/rig-lib.sh"
source "$(dirname "$0")/picture-list-lib.sh"
build="$2"

if [[ $build == classic ]]; then
    # The earlier build's window (812 x 516) and where its buttons are.
    PROGRAM_FOLDER="$(make_program_folder "$1")"
    printf '[LANGUAGE]\nDefault=English\n' >"$PROGRAM_FOLDER/Options.ini"
    start_program "$PROGRAM_FOLDER/$(basename "$1")"
    wait_for "$START_TENTHS" window_of_size "$PROGRAM_PID" "812 516" || fail "no main window"
    MAIN="$(window_of_size "$PROGRAM_PID" "812 516")"
    read -r MAIN_X MAIN_Y _ < <(geometry_of "$MAIN")
    LIST_TOP=$((136 + 2))
    convert_button=(612 28 100 82)
    preview_button=(699 335 102 25)
else
    start_main_window "$1"
    convert_button=(762 28 100 82)
    preview_button=(798 378 153 25)
fi
trap 'stop_program $PROGRAM_PID' EXIT

# The title as the window system has it: _NET_WM_NAME (UTF-8) and WM_NAME, both exactly $2.
expect_title() {
    local window="$1" want="$2" net wm
    net="$(xprop -id "$window" -notype _NET_WM_NAME | sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p')"
    wm="$(xprop -id "$window" -notype WM_NAME | sed -n 's/^WM_NAME = "\(.*\)"$/\1/p')"
    [[ $net == "$want" ]] || fail "_NET_WM_NAME is '$net', expected '$want'"
    [[ $wm == "$want" ]] || fail "WM_NAME is '$wm', expected '$want'"
    echo "title '$want'"
}

# Waits for the window whose title begins with $1 and checks its title is exactly $1.
expect_window() {
    wait_for "$START_TENTHS" window_titled "$1" || fail "no window titled '$1'"
    expect_title "$(window_titled "$1")" "$1"
}

click_in_main() {
    xdotool mousemove $((MAIN_X + $1)) $((MAIN_Y + $2)) click 1
}

expect_title "$MAIN" "Velmora Picture To PDF"

# Converting an empty list: the refusal box.
if [[ $build == current ]]; then
    open_convert_menu
    xdotool key Down Return
else
    click_in_main $((convert_button[0] + 50)) $((convert_button[1] + 41))
fi
expect_window "Information"
xdotool key Return
wait_for 100 no_window_titled "Information" || fail "the refusal box did not close"

if [[ $build == current ]]; then
    # The open-pictures dialog (BtnOpenFiles at 268, 28) and the folder browser (BtnOpenFolder
    # at 374, 28), whose title is the file dialog's own.
    click_in_main 318 69
    expect_window "Add Pictures"
    xdotool key Escape
    wait_for 100 no_window_titled "Add Pictures" || fail "the open-pictures dialog did not close"
    click_in_main 424 69
    expect_window "Find Directory"
    xdotool key Escape
    wait_for 100 no_window_titled "Find Directory" || fail "the folder browser did not close"
fi

# A picture in the list, then the layout preview and the picture preview.
pictures="$XRIG_DIR/pictures"
mkdir -p "$pictures"
make_picture "$pictures/a-red.png" 300 200 ff0000
paste_files "$pictures/a-red.png"
wait_for "$START_TENTHS" thumbnails_are "red" || fail "the pasted picture is not in the list"

click_in_main $((preview_button[0] + preview_button[2] / 2)) $((preview_button[1] + 12))
expect_window "PDF Preview"
layout="$(window_titled "PDF Preview")"
xdotool windowclose "$layout" 2>/dev/null || xdotool windowkill "$layout"
wait_for 100 no_window_titled "PDF Preview" || fail "the layout preview did not close"

read -r x y < <(cell_point 0)
xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1
expect_window "Preview"
xdotool key Return
wait_for 100 no_window_titled "Preview" || fail "the picture preview did not close"

if [[ $build == current ]]; then
    # One PDF per page: the output-folder dialog, then the finish dialog.
    out="$XRIG_DIR/out"
    mkdir -p "$out"
    open_convert_menu
    xdotool key Down Down Return
    expect_window "Confirm Output Folder"
    xdotool key ctrl+a
    xdotool type --delay 5 "$out"
    xdotool key Return
    expect_window "Information"
    xdotool key Escape
    wait_for 100 no_window_titled "Information" || fail "the finish dialog did not close"

    # One PDF: the save dialog.
    open_convert_menu
    xdotool key Down Return
    expect_window "Save As"
    xdotool key Escape
fi
echo "every window titled with its caption alone"
