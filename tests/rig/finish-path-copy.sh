#!/usr/bin/env bash
# The finish dialog's path, as the user takes it away: shown with line breaks after its "/",
# it is selected in the dialog and copied with Ctrl+C, and the clipboard holds exactly the
# path's bytes (no invisible break characters); the selection offered for the middle button
# holds them too.
#   finish-path-copy.sh VELMORA_EXECUTABLE      (inside scripts/xrig)
set -euo pipefail
source "$(dirname "$0")/rig-lib.sh"
source "$(dirname "$0")/picture-list-lib.sh"
SHOTS_KEEP="$(dirname "$(dirname "$1")")/rig-shots/finish-path-copy"

# A long output folder with a blank and letters beyond ASCII, remembered from a former run.
out="$XRIG_DIR/Ausgabe Über/图片 2024/a-rather-long-folder-name-for-wrapping/and-another-long-one"
mkdir -p "$out"
PROGRAM_FOLDER="$(make_program_folder "$1")"
printf '[LANGUAGE]\nDefault=English\n[OPTION]\nOutPath=%s\n' "$out" >"$PROGRAM_FOLDER/Options.ini"
start_program "$PROGRAM_FOLDER/velmora"
trap 'stop_program $PROGRAM_PID' EXIT
wait_for "$START_TENTHS" window_of_size "$PROGRAM_PID" "962 575" || fail "no main window"
MAIN="$(window_of_size "$PROGRAM_PID" "962 575")"
read -r MAIN_X MAIN_Y _ < <(geometry_of "$MAIN")

pictures="$XRIG_DIR/pictures"
mkdir -p "$pictures"
make_picture "$pictures/a-red.png" 300 200 ff0000
paste_files "$pictures/a-red.png"
wait_for "$START_TENTHS" thumbnails_are "red" || fail "the pasted picture is not in the list"

# One PDF per page (the convert menu's second entry) into the remembered folder.
open_convert_menu
xdotool key Down Down Return
wait_for "$START_TENTHS" window_titled "Confirm Output Folder" || fail "no output-folder dialog"
xdotool key Return
wait_for "$START_TENTHS" window_titled "Information" || fail "no finish dialog"
finish="$(window_titled "Information")"
read -r fx fy _ < <(geometry_of "$finish")
screenshot finish-dialog
[[ -s $out/a-red.pdf ]] || fail "no document in the output folder"
expected="$out/"

# Label2 at (100, 52): a click gives it the keyboard, Ctrl+A selects the path, Ctrl+C copies.
printf 'stale' | xclip -selection clipboard >/dev/null 2>&1
xdotool mousemove $((fx + 110)) $((fy + 60)) click 1
xdotool key ctrl+a
xdotool key ctrl+c
copied() { [[ $(xclip -o -selection clipboard 2>/dev/null | od -An -tx1) == $(printf '%s' "$expected" | od -An -tx1) ]]; }
wait_for 100 copied ||
    fail "the clipboard holds '$(xclip -o -selection clipboard | od -c | head -n5)', expected '$expected'"
primary="$(xclip -o -selection primary 2>/dev/null | od -An -tx1)"
[[ $primary == "$(printf '%s' "$expected" | od -An -tx1)" ]] || fail "the primary selection holds $primary"

echo "copied from the finish dialog: $expected"
