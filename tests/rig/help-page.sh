#!/usr/bin/env bash
# The Help button opens the guide shipped beside the program, in the language in force, through
# the desktop's opener (a stand-in xdg-open on PATH records what it is given).
#   help-page.sh VELMORA_EXECUTABLE LANGUAGE GUIDE_FOLDER      (inside scripts/xrig)
set -euo pipefail
source "$(dirname "$0")/rig-lib.sh"
language="$2"
guide="$3"

folder="$(make_program_folder "$1")"
printf '[LANGUAGE]\nDefault=%s\n' "$language" >"$folder/Options.ini"
opener="$XRIG_DIR/opener"
mkdir -p "$opener"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >>"%s/opened"\n' "$XRIG_DIR" >"$opener/xdg-open"
chmod +x "$opener/xdg-open"
PATH="$opener:$PATH" start_program "$folder/velmora"
trap 'stop_program $PROGRAM_PID' EXIT
wait_for "$START_TENTHS" window_of_size "$PROGRAM_PID" "962 575" || fail "no main window"
main="$(window_of_size "$PROGRAM_PID" "962 575")"
read -r x y _ < <(geometry_of "$main")

# BtnHelp: 82 x 82 at (868, 28).
xdotool mousemove $((x + 868 + 41)) $((y + 28 + 50)) click 1
wait_for 50 test -s "$XRIG_DIR/opened" || fail "Help opened nothing"
opened="$(head -n1 "$XRIG_DIR/opened")"
expected="file://$folder/help/$guide/velmora_guide.html"
[[ $opened == "$expected" ]] || fail "Help opened '$opened', expected '$expected'"
[[ -s $folder/help/$guide/velmora_guide.html ]] || fail "the guide is not beside the program"
echo "$language: Help opened $opened"
