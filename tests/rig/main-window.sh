#!/usr/bin/env bash
# The main window from outside: 962 x 575, centred on the 1600 x 1000 screen at (319, 212),
# shaped with its corners and its first column and row cut away, titled, with the program's
# window class.
#   main-window.sh VELMORA_EXECUTABLE      (inside scripts/xrig)
set -euo pipefail
source "$(dirname "$0")/rig-lib.sh"

folder="$(make_program_folder "$1")"
start_program "$folder/velmora"
trap 'stop_program $PROGRAM_PID' EXIT
wait_for "$START_TENTHS" window_of_size "$PROGRAM_PID" "962 575" || fail "no 962 x 575 window appeared"
main="$(window_of_size "$PROGRAM_PID" "962 575")"

read -r x y w h < <(geometry_of "$main")
[[ "$x $y" == "319 212" ]] || fail "window at ($x, $y), expected (319, 212)"

# The bounding shape starts at (1,1): the outermost column and row are not part of the window.
shape="$(xwininfo -shape -id "$main")"
extents="$(awk '/Window shape extents:/ { print $4 }' <<<"$shape")"
[[ $extents == "961x574+1+1" ]] || fail "bounding shape extents '$extents', expected 961x574+1+1"

class="$(xprop -id "$main" WM_CLASS)"
[[ $class == *'"velmora", "velmora"'* ]] || fail "WM_CLASS is $class"
title="$(xprop -id "$main" WM_NAME)"
[[ $title == *Velmora* ]] || fail "title is $title"
echo "main window 962 x 575 at (319, 212), shaped from (1,1), class velmora"
