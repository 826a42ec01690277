#!/usr/bin/env bash
# The picture list driven by real X input: three pictures pasted with Ctrl+V (added in path
# order), selected with plain, Shift and Ctrl clicks, the third dragged before the first, then
# converted to one PDF through the convert menu, the save dialog and the finish dialog. The
# PDF's pages follow the new order. Screenshots of the list and of the finish dialog are kept
# in <build>/rig-shots.
#   paste-and-order.sh VELMORA_EXECUTABLE      (inside scripts/xrig)
set -euo pipefail
source "$(dirname "$0")/rig-lib.sh"
source "$(dirname "$0")/picture-list-lib.sh"
SHOTS_KEEP="$(dirname "$(dirname "$1")")/rig-shots/paste-and-order"

start_main_window "$1"
trap 'stop_program $PROGRAM_PID' EXIT

# Three pictures of different colours and sizes, so that a page tells which picture it holds.
pictures="$XRIG_DIR/pictures"
mkdir -p "$pictures"
make_picture "$pictures/a-red.png" 300 200 ff0000
make_picture "$pictures/b-green.png" 240 200 00ff00
make_picture "$pictures/c-blue.jpg" 200 240 0000ff

# The clipboard's order is not the list's: a batch is added in path order.
paste_files "$pictures/c-blue.jpg" "$pictures/a-red.png" "$pictures/b-green.png"
wait_for "$START_TENTHS" thumbnails_are "red green blue" ||
    fail "after Ctrl+V the list shows '$(thumbnail_colours 3)', expected red green blue"
selection_is 000 || fail "a pasted batch leaves selection $(selection_marks 3), expected none"

# Clicks and the selection each leaves: which thumbnail, with which key held.
clicks=(
    "0 none  100"
    "2 shift 111"
    "0 ctrl  011"
    "1 ctrl  001"
    "1 ctrl  011"
    "1 ctrl  001"
)
for row in "${clicks[@]}"; do
    read -r cell key expected <<<"$row"
    read -r x y < <(cell_point "$cell")
    xdotool mousemove "$x" "$y"
    if [[ $key == none ]]; then
        xdotool click 1
    else
        xdotool keydown "$key" click 1 keyup "$key"
    fi
    wait_for 100 selection_is "$expected" ||
        fail "$key-click on thumbnail $cell leaves selection $(selection_marks 3), expected $expected"
done

# Drag the selected third picture onto the first: press, move past the 10-pixel threshold in
# steps, release over the left part of the first cell. It goes first and stays selected.
read -r fromX fromY < <(cell_point 2)
read -r toX _ < <(cell_point 0)
toX=$((toX - 30))
xdotool mousemove "$fromX" "$fromY" mousedown 1
for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((fromX + (toX - fromX) * step / 8)) $((fromY + 2))
    sleep 0.05
done
xdotool mouseup 1
wait_for 100 thumbnails_are "blue red green" ||
    fail "after the drag the list shows '$(thumbnail_colours 3)', expected blue red green"
selection_is 100 || fail "the dragged picture lost its selection: $(selection_marks 3)"
screenshot list-after-drag

# Convert: the menu opens right below the button; its first entry makes one PDF of every
# picture.
open_convert_menu
xdotool key Down Return

wait_for "$START_TENTHS" window_titled "Save As" || fail "no save dialog"
output="$XRIG_DIR/ordered.pdf"
xdotool type --delay 5 "$output"
# The file dialog's completer lists the folders of the typed path as they come from the file
# system; when its list is still open, the first Return only closes it, as it would for a user.
sleep 0.5
xdotool key Return
if ! wait_for 50 no_window_titled "Save As"; then
    echo "the save dialog stayed after the first Return; a second one" >&2
    xdotool key Return
    wait_for 100 no_window_titled "Save As" || fail "the save dialog took no file name"
fi

wait_for "$START_TENTHS" window_titled "Information" ||
    fail "no finish dialog (program log: $(tail -n3 "$XRIG_DIR/program.log"))"
finish="$(window_titled "Information")"
read -r fx fy fw fh < <(geometry_of "$finish")
[[ "$fw $fh" == "434 145" ]] || fail "finish dialog is $fw x $fh, expected 434 x 145"
# Its frame (the window manager's title bar and borders) centred on the main window, which has
# none: twice the distance of the centres within a few pixels.
read -r left right top bottom < <(xprop -id "$finish" _NET_FRAME_EXTENTS |
    sed -n 's/.*= *//p' | tr -d ',')
[[ -n ${bottom:-} ]] || fail "the finish dialog has no frame extents"
centre_x=$(((2 * (fx - left) + fw + left + right) - (2 * MAIN_X + 962)))
centre_y=$(((2 * (fy - top) + fh + top + bottom) - (2 * MAIN_Y + 575)))
((centre_x >= -4 && centre_x <= 4 && centre_y >= -4 && centre_y <= 4)) ||
    fail "finish dialog's frame is off the main window's centre by $centre_x/2, $centre_y/2"
screenshot finish-dialog
# Close through its Close button (94 x 29 at 326, 11 in the panel at the dialog's top 96).
xdotool mousemove $((fx + 326 + 47)) $((fy + 96 + 11 + 14)) click 1
wait_for 100 no_window_titled "Information" || fail "the finish dialog did not close"

# The PDF: three pages, the dragged picture first, each page the picture at its own size.
[[ -s $output ]] || fail "no PDF at $output"
pages="$(pdfinfo "$output" | awk '/^Pages:/ { print $2 }')"
[[ $pages == 3 ]] || fail "the PDF has $pages pages, expected 3"
sizes="$(pdfimages -list "$output" | awk 'NR > 2 { printf "%s:%sx%s ", $1, $4, $5 }')"
[[ $sizes == "1:200x240 2:300x200 3:240x200 " ]] ||
    fail "pages hold pictures '$sizes', expected 1:200x240 2:300x200 3:240x200"
pdftoppm -r 12 -png "$output" "$XRIG_DIR/page"
colours=()
for page in "$XRIG_DIR"/page-*.png; do
    read -r pw ph < <(identify -format '%w %h\n' "$page")
    colours+=("$(colour_name "$(convert "$page" -crop "1x1+$((pw / 2))+$((ph / 2))" -depth 8 rgb:- | od -An -tx1 | tr -d ' \n')")")
done
[[ ${colours[*]} == "blue red green" ]] ||
    fail "page centres are '${colours[*]}', expected blue red green"
echo "pasted 3, selections ${clicks[*]// /:}, dragged the third first; PDF pages: $sizes"
