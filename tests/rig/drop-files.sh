#!/usr/bin/env bash
# Files dropped on the list from another X client, as a file manager drops them (XDND, through
# the rig's xdnd-drop): the pictures are added in path order, other files and folders are left
# out; a drop on the settings column is refused and adds nothing.
#   drop-files.sh VELMORA_EXECUTABLE XDND_DROP      (inside scripts/xrig)
set -euo pipefail
source "$(dirname "$0")/rig-lib.sh"
source "$(dirname "$0")/picture-list-lib.sh"
drop_tool="$2"

start_main_window "$1"
trap 'stop_program $PROGRAM_PID' EXIT

pictures="$XRIG_DIR/pictures"
mkdir -p "$pictures/a-folder.png"
make_picture "$pictures/b-red.png" 120 90 ff0000
make_picture "$pictures/c-green.jpg" 90 120 00ff00
make_picture "$pictures/d-blue.png" 100 100 0000ff
echo "not a picture" >"$pictures/a-notes.txt"

# On the settings column (the Preview button's row, right of the list): refused, nothing added.
status=0
"$drop_tool" "$MAIN" $((MAIN_X + 760)) $((MAIN_Y + 300)) "$pictures/d-blue.png" || status=$?
((status == 1)) || fail "a drop on the settings column ended with status $status, expected a refusal (1)"

# On the list: out of path order, with a text file and a folder among the pictures.
read -r x y < <(empty_list_point)
"$drop_tool" "$MAIN" "$x" "$y" "$pictures/c-green.jpg" "$pictures/a-notes.txt" \
    "$pictures/b-red.png" "$pictures/a-folder.png" ||
    fail "the list did not take the drop (status $?)"
wait_for "$START_TENTHS" thumbnails_are "red green" ||
    fail "after the drop the list shows '$(thumbnail_colours 3)', expected red green"
[[ $(thumbnail_colours 3) == "red green white" ]] ||
    fail "the list shows '$(thumbnail_colours 3)': more than the two pictures were added"
echo "drop on the settings column refused; drop on the list added red, green (text file and folder left out)"
