#!/usr/bin/env bash
# A second start while the program runs: a box titled "Information" appears, no main window;
# Return closes it and the second process ends; the settings file is neither read into a
# window nor written, and the first copy runs on.
#   second-start.sh VELMORA_EXECUTABLE      (inside scripts/xrig, with a window manager)
set -euo pipefail
source "$(dirname "$0")/rig-lib.sh"

folder="$(make_program_folder "$1")"
printf '[LANGUAGE]\r\nDefault=English\r\n[OPTION]\r\nMargin=2.5\r\n' >"$folder/Options.ini"
start_program "$folder/velmora"
first=$PROGRAM_PID
trap 'stop_program $first; stop_program ${second:-0}' EXIT
wait_for "$START_TENTHS" window_of_size "$first" "962 575" || fail "the first copy shows no main window"
before="$(sha256sum <"$folder/Options.ini") $(stat -c %Y.%y "$folder/Options.ini")"

start_program "$folder/velmora"
second=$PROGRAM_PID
find_box() { xdotool search --onlyvisible --pid "$second" --name '^Information$'; }
wait_for "$START_TENTHS" find_box || fail "the second start shows no \"Information\" box"
box="$(find_box | head -n1)"
if window_of_size "$second" "962 575" >/dev/null; then fail "the second start shows a main window"; fi

xdotool windowactivate --sync "$box" key --clearmodifiers Return
ended() { ! kill -0 "$second" 2>/dev/null; }
wait_for 50 ended || fail "the second process did not end after Return"
wait "$second" 2>/dev/null || true

after="$(sha256sum <"$folder/Options.ini") $(stat -c %Y.%y "$folder/Options.ini")"
[[ $before == "$after" ]] || fail "Options.ini changed by the second start"
[[ ! -e $XRIG_DIR/config/velmora ]] || fail "the second start wrote a per-user settings folder"
kill -0 "$first" 2>/dev/null || fail "the first copy ended"
window_of_size "$first" "962 575" >/dev/null || fail "the first copy lost its window"
echo "second start: \"Information\" box, closed by Return, process ended, Options.ini untouched"
