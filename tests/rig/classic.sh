#!/usr/bin/env bash
# The earlier build from outside: its 812 x 516 main window centred at (394, 242) on the
# 1600 x 1000 screen, a click on " Language" opening the flag menu at the flag's bottom-left,
# English chosen there, a pasted picture's preview 634 x 452 opened by a double click, the
# layout preview 434 x 412 where the placement rule puts it (450 pixels left of the screen's
# right edge for the centred window), and no updater started, neither at start nor at close,
# although one lies in the program folder. With VELMORA_SHOTS
# set to a folder, screenshots of both languages are left there.
#   classic.sh VELMORA_CLASSIC_EXECUTABLE      (inside scripts/xrig, with a window manager)
set -euo pipefail
source "$(dirname "$0")/rig-lib.sh"

folder="$(make_program_folder "$1")"
program="$folder/$(basename "$1")"
printf '[LANGUAGE]\r\nDefault=Chinese\r\n[UPGRADE]\r\nPos=1\r\n' >"$folder/Options.ini"
# An updater that would leave a mark; the earlier build must never start it.
printf '#!/bin/sh\ntouch "%s/upgrade-ran"\n' "$folder" >"$folder/upgrade"
chmod +x "$folder/upgrade"

start_program "$program"
trap 'stop_program $PROGRAM_PID' EXIT
wait_for "$START_TENTHS" window_of_size "$PROGRAM_PID" "812 516" || fail "no 812 x 516 window appeared"
main="$(window_of_size "$PROGRAM_PID" "812 516")"
read -r x y w h < <(geometry_of "$main")
[[ "$x $y" == "394 242" ]] || fail "window at ($x, $y), expected (394, 242)"
class="$(xprop -id "$main" WM_CLASS)"
[[ $class == *'"velmora-classic", "velmora-classic"'* ]] || fail "WM_CLASS is $class"

shot() {
    if [[ -n ${VELMORA_SHOTS:-} ]]; then
        mkdir -p "$VELMORA_SHOTS"
        import -window root "$VELMORA_SHOTS/$1.png"
    fi
}
sleep 1
shot classic-chinese

# " Language" at (630, 6) in the window: the menu opens at the flag's bottom-left (607, 20).
xdotool mousemove --sync $((x + 640)) $((y + 12)) click 1
menu_of_pid() {
    local w
    for w in $(windows_of "$PROGRAM_PID"); do
        [[ $w == "$main" ]] && continue
        read -r mx my mw mh < <(geometry_of "$w")
        echo "$w $mx $my $mw $mh"
        return 0
    done
    return 1
}
wait_for 50 menu_of_pid || fail "no language menu opened"
read -r menu mx my mw mh < <(menu_of_pid)
[[ "$mx $my" == "$((x + 607)) $((y + 20))" ]] || fail "menu at ($mx, $my), expected ($((x + 607)), $((y + 20)))"
# English is the first entry.
xdotool mousemove --sync $((mx + 30)) $((my + 10)) click 1
menu_gone() { ! menu_of_pid; }
wait_for 50 menu_gone || fail "the language menu stayed open"
sleep 1
shot classic-english

# The preview button (699, 335, 102 wide): the layout preview at (1600 - 450, 242).
xdotool mousemove --sync $((x + 740)) $((y + 345)) click 1
wait_for 50 window_of_size "$PROGRAM_PID" "434 412" || fail "no 434 x 412 layout preview"
preview="$(window_of_size "$PROGRAM_PID" "434 412")"
read -r px py pw ph < <(geometry_of "$preview")
[[ "$px $py" == "1150 242" ]] || fail "layout preview at ($px, $py), expected (1150, 242)"
sleep 0.5
shot classic-layout-preview

# A picture pasted into the list (the list's menu: Paste, the first entry enabled on an empty
# list), then a double click on it: the picture preview, 634 x 452, at once.
convert -size 120x90 xc:red "$XRIG_DIR/red.png"
printf 'file://%s\r\n' "$XRIG_DIR/red.png" | xclip -selection clipboard -t text/uri-list
xdotool mousemove --sync $((x + 300)) $((y + 400)) click 3
sleep 0.5
xdotool key Down Return
cell_x=$((x + 8 + 2 + 46)) cell_y=$((y + 136 + 2 + 56))
sleep 1
# A right click on the picture sets the menu's states; Escape closes the menu.
xdotool mousemove --sync "$cell_x" "$cell_y" click 3
sleep 0.5
xdotool key Escape
sleep 0.3
xdotool click --repeat 2 --delay 80 1
wait_for 50 window_of_size "$PROGRAM_PID" "634 452" || fail "no 634 x 452 picture preview"
picture="$(window_of_size "$PROGRAM_PID" "634 452")"
sleep 0.5
shot classic-picture-preview
xdotool windowactivate --sync "$picture" key Escape
picture_gone() { ! window_of_size "$PROGRAM_PID" "634 452"; }
wait_for 50 picture_gone || fail "the picture preview did not close"

# The preview lies over the main window's right part: its close button (377, 1) first, then
# the main window's (757, 1, 47 x 20); the settings keep English.
xdotool mousemove --sync $((px + 400)) $((py + 10)) click 1
preview_gone() { ! window_of_size "$PROGRAM_PID" "434 412"; }
wait_for 50 preview_gone || fail "the layout preview did not close"
xdotool mousemove --sync $((x + 780)) $((y + 10)) click 1
ended() { ! kill -0 "$PROGRAM_PID" 2>/dev/null; }
wait_for 100 ended || fail "the program did not end after its close button"
sleep 1
[[ ! -e $folder/upgrade-ran ]] || fail "the updater was started"
grep -q 'Default=English' "$folder/Options.ini" || fail "the language choice was not saved"
grep -q '^Pos=1' "$folder/Options.ini" || fail "the other build's update position was dropped"
echo "classic: 812 x 516 at (394, 242), language menu at the flag, English chosen," \
    "picture preview 634 x 452, layout preview 434 x 412 at (1150, 242), no updater started"
