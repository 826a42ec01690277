#!/usr/bin/env bash
# The program as a native Wayland client under Weston (scripts/wrig): the main window shows at
# its size with nothing dark around it (no shadow box), a drag of the top band with the left
# and with the right button moves it by the distance dragged (the compositor moves it), files
# dragged from another Wayland client are dropped on the list (a folder among them left out),
# files put on the Wayland clipboard as a URI list are pasted with Ctrl+V, a second start hands its
# files over, and a conversion ends in the finish dialog. Windows are found on screenshots of
# the Xvfb that Weston draws into: the main window by its blue frame, the finish dialog as the
# window that appears with the frame Qt draws on Wayland, with its green tick. Screenshots are
# kept in <build>/rig-shots/wayland.
#   wayland.sh VELMORA_EXECUTABLE WL_DRAG      (inside scripts/wrig; WL_DRAG: tests/rig/wl-drag.cpp)
set -euo pipefail
source "$(dirname "$0")/rig-lib.sh"
source "$(dirname "$0")/picture-list-lib.sh"
SHOTS_KEEP="$(dirname "$(dirname "$1")")/rig-shots/wayland"
shot="$XRIG_DIR/now.png"

# Bounding box "W H X Y" on the screen of the pixels of an image (a screenshot or a part of it
# at the given offset) where one colour channel leads another by a quarter of the range:
# lead_box IMAGE LEADING OTHER [OFFSET_X OFFSET_Y] (channels 0 red, 1 green, 2 blue). Empty when
# there are none.
lead_box() {
    local image="$1" lead="$2" other="$3" ox="${4:-0}" oy="${5:-0}" compose=minus_src box
    ((lead > other)) && compose=minus_dst
    box="$(convert "$image" -separate -delete $((3 - lead - other)) -compose "$compose" \
        -composite -threshold 25% -format '%@' info: 2>/dev/null)" || true
    [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 0
    ((BASH_REMATCH[1] > 0 && BASH_REMATCH[1] < 10000)) || return 0
    echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]} $((BASH_REMATCH[3] + ox)) $((BASH_REMATCH[4] + oy))"
}
# The main window: where the blue of its frame leads red, below Weston's panel.
main_box() {
    import -window root "$shot"
    convert "$shot" -crop "${SCREEN_WIDTH}x$((SCREEN_HEIGHT - WRIG_PANEL))+0+$WRIG_PANEL" +repage \
        "$XRIG_DIR/below-panel.png"
    lead_box "$XRIG_DIR/below-panel.png" 2 0 0 "$WRIG_PANEL"
}
# "W H X Y" of what changed on the screen since the screenshot $1; empty when nothing did.
# Weston's panel is left out: its clock changes by itself.
changed_box() {
    import -window root "$shot"
    local box below="${SCREEN_WIDTH}x$((SCREEN_HEIGHT - WRIG_PANEL))+0+$WRIG_PANEL"
    box="$(convert \( "$1" -crop "$below" +repage \) \( "$shot" -crop "$below" +repage \) \
        -compose difference -composite -threshold 10% -format '%@' info:)"
    [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] && ((BASH_REMATCH[1] > 0 && BASH_REMATCH[1] < 10000)) &&
        echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]} ${BASH_REMATCH[3]} $((BASH_REMATCH[4] + WRIG_PANEL))"
    return 0
}
# "W H X Y" of a window that Qt put on the screen since the screenshot $1 with the frame it
# draws around a window on Wayland (title bar and edges in the window colour): the pixels that
# changed and are now that colour. Empty when there are none. Nothing else the program shows
# has that colour, so a change of the main window's look (its list loses its focus frame while a
# dialog holds the focus) is not taken for the window.
new_window_box() {
    import -window root "$shot"
    local box below="${SCREEN_WIDTH}x$((SCREEN_HEIGHT - WRIG_PANEL))+0+$WRIG_PANEL"
    box="$(convert \( \( "$1" -crop "$below" +repage \) \( "$shot" -crop "$below" +repage \) \
        -compose difference -composite -fuzz 0 -fill white +opaque black \) \
        \( "$shot" -crop "$below" +repage -fuzz 2% -fill black +opaque "#$WINDOW_FRAME_COLOUR" \
        -fill white -opaque "#$WINDOW_FRAME_COLOUR" \) -compose multiply -composite -format '%@' info:)"
    [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] && ((BASH_REMATCH[1] > 0 && BASH_REMATCH[1] < 10000)) &&
        echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]} ${BASH_REMATCH[3]} $((BASH_REMATCH[4] + WRIG_PANEL))"
    return 0
}
WINDOW_FRAME_COLOUR=f0f0f0

# Runs a condition until it holds, for up to $1 seconds however long one try takes (a try here
# takes a screenshot or a few and reads them with ImageMagick, which a loaded machine slows).
wait_seconds() {
    local end=$((SECONDS + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < end)) || return 1
        sleep 0.1
    done
}
START_SECONDS=$((START_TENTHS / 10))

main_is_at() { # main_is_at X Y
    [[ $(main_box) == "962 575 $1 $2" ]]
}

PROGRAM_FOLDER="$(make_program_folder "$1")"
printf '[LANGUAGE]\nDefault=English\n' >"$PROGRAM_FOLDER/Options.ini"
start_program "$PROGRAM_FOLDER/velmora"
trap 'stop_program $PROGRAM_PID' EXIT

shows_whole() {
    local w h
    read -r w h _ < <(main_box)
    [[ "${w:-0} ${h:-0}" == "962 575" ]]
}
xdotool mousemove 700 700
wait_seconds "$START_SECONDS" shows_whole || fail "no 962 x 575 main window on Weston (seen: $(main_box))"
screenshot shown
[[ -z $(windows_of "$PROGRAM_PID") ]] || fail "the program made X windows: it is no Wayland client"
read -r _ _ x0 y0 < <(main_box)

# Around the window, where an X11 compositor would draw the shadow, Weston's background shows:
# no dark band (a translucent window without compositing shows black).
for point in "$((x0 - 4)) $((y0 + 300))" "$((x0 + 962 + 3)) $((y0 + 300))" \
    "$((x0 + 400)) $((y0 + 575 + 3))"; do
    read -r px py <<<"$point"
    hex="$(pixel_at "$px" "$py")"
    ((16#${hex:0:2} + 16#${hex:2:2} + 16#${hex:4:2} > 3 * 60)) ||
        fail "dark pixel #$hex at ($px, $py) next to the window"
done

# A drop from another Wayland client (a magenta window of its own), out of path order and with
# a folder: the two pictures are added in path order.
pictures="$XRIG_DIR/pictures"
mkdir -p "$pictures/folder.png"
make_picture "$pictures/a-red.png" 120 90 ff0000
make_picture "$pictures/b-blue.jpg" 90 120 0000ff
make_picture "$pictures/c-blue.png" 100 100 0000ff
make_picture "$pictures/d-red.png" 100 100 ff0000
make_picture "$pictures/e-red.png" 100 100 ff0000
"$2" "$pictures/b-blue.jpg" "$pictures/folder.png" "$pictures/a-red.png" >"$XRIG_DIR/drag.log" 2>&1 &
drag_pid=$!
trap 'stop_program $PROGRAM_PID; stop_program $drag_pid' EXIT
source_box() {
    import -window root "$shot"
    local box
    box="$(convert "$shot" -fuzz 3% -fill black +opaque '#ff00ff' -format '%@' info:)"
    [[ $box =~ ^160x120\+([0-9]+)\+([0-9]+)$ ]] && echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
}
wait_seconds "$START_SECONDS" source_box || fail "the drag source's window did not show"
read -r sx sy < <(source_box)
sx=$((sx + 80))
sy=$((sy + 60))
MAIN_X=$x0
MAIN_Y=$y0
read -r tx ty < <(empty_list_point)
xdotool mousemove "$sx" "$sy"
sleep 0.3
xdotool mousedown 1
sleep 0.5
for step in $(seq 1 12); do
    xdotool mousemove $((sx + (tx - sx) * step / 12)) $((sy + (ty - sy) * step / 12))
    sleep 0.08
done
sleep 0.5
xdotool mouseup 1
# The source says what became of its drop (its exit status is not used: a sanitizer build of
# it reports the Wayland library's leaks at exit).
wait "$drag_pid" || true
grep -qx "drop taken" "$XRIG_DIR/drag.log" ||
    fail "the list refused the drop from another Wayland client: $(cat "$XRIG_DIR/drag.log")"
wait_seconds "$START_SECONDS" thumbnails_are "red blue" ||
    fail "after the drop the list shows '$(thumbnail_colours 3)', expected red blue"
[[ $(thumbnail_colours 3) == "red blue white" ]] || fail "the drop added more than the two pictures"
screenshot dropped

# Drag the band (the top rows between the big buttons) with a button, by dx, dy.
drag_band() {
    local button="$1" dx="$2" dy="$3" x y
    read -r _ _ x y < <(main_box)
    local sx=$((x + 600)) sy=$((y + 60))
    press_drag "$button" "$sx" "$sy" "$dx" "$dy"
    wait_seconds 20 main_is_at $((x + dx)) $((y + dy)) ||
        fail "button $button drag of ($dx, $dy) from ($x, $y) left the window at ($(main_box))"
}
drag_band 1 -150 80
drag_band 3 110 -40
read -r _ _ MAIN_X MAIN_Y < <(main_box)
screenshot moved

# Paste: a URI list on the Wayland clipboard, out of path order; added in path order.
printf 'file://%s\r\nfile://%s\r\n' "$pictures/d-red.png" "$pictures/c-blue.png" |
    wl-copy --type text/uri-list
read -r x y < <(empty_list_point)
xdotool mousemove "$x" "$y" click 1
sleep 0.3
xdotool key ctrl+v
wait_seconds "$START_SECONDS" thumbnails_are "red blue blue red" ||
    fail "after Ctrl+V the list shows '$(thumbnail_colours 5)', expected red blue blue red"

# A second start with a file hands it to this window and ends with status 0.
timeout 60 "$PROGRAM_FOLDER/velmora" "$pictures/e-red.png" >"$XRIG_DIR/second.log" 2>&1 ||
    fail "the second start ended with status $?: $(cat "$XRIG_DIR/second.log")"
wait_seconds "$START_SECONDS" thumbnails_are "red blue blue red red" ||
    fail "after the second start the list shows '$(thumbnail_colours 6)', expected red blue blue red red"
screenshot pasted

# Convert to one PDF: the convert menu below its button, the save dialog, the finish dialog. The
# finish dialog is the new window with the green tick inside.
xdotool mousemove $((MAIN_X + 400)) $((MAIN_Y + 300))
sleep 0.5
import -window root "$XRIG_DIR/before.png"
xdotool mousemove $((MAIN_X + 762 + 50)) $((MAIN_Y + 28 + 41)) click 1
sleep 1
xdotool key Down Return
sleep 2
output="$XRIG_DIR/wayland.pdf"
xdotool type --delay 5 "$output"
sleep 0.5
xdotool key Return
# The pointer back where it was, so that only the dialog differs from the screenshot before.
xdotool mousemove $((MAIN_X + 400)) $((MAIN_Y + 300))
finish_shows() {
    [[ -s $output ]] || return 1
    local w h x y
    read -r w h x y < <(new_window_box "$XRIG_DIR/before.png") || return 1
    ((w >= 434 && h >= 145 && w < 700 && h < 400)) || return 1
    # Below the title bar, whose icon has green in it too.
    convert "$shot" -crop "434x115+$x+$((y + 30))" +repage "$XRIG_DIR/changed.png"
    TICK="$(lead_box "$XRIG_DIR/changed.png" 1 2 "$x" "$((y + 30))")"
    FINISH="$w $h $x $y"
    [[ -n $TICK ]]
}
# The file dialog's completer may take the first Return: then the file is not written yet (five
# small pictures take well under a second; the wait is long so that a Return never reaches the
# finish dialog on a slow machine).
wait_seconds 30 test -s "$output" || xdotool key Return
wait_seconds "$START_SECONDS" finish_shows ||
    fail "no finish dialog (new window: $(new_window_box "$XRIG_DIR/before.png"))"
screenshot finish-dialog
read -r tw th tx ty <<<"$TICK"
((tw >= 20 && tw <= 80 && th >= 20 && th <= 80)) || fail "the tick is ${tw} x ${th}, not the dialog's icon"
[[ $(pdfinfo "$output" | awk '/^Pages:/ { print $2 }') == 5 ]] || fail "the PDF does not have 5 pages"
xdotool key Escape
no_finish() { [[ -z $(changed_box "$XRIG_DIR/before.png") ]]; }
wait_seconds 20 no_finish || fail "Escape did not close the finish dialog (changed: $(changed_box "$XRIG_DIR/before.png"))"
echo "Weston: window 962 x 575 without a dark box, 2 dropped from another client, moved by left" \
    "and right drags, pasted 2, took 1 from a second start, finish dialog ($FINISH) with its" \
    "tick at ($tx, $ty), 5-page PDF"
