#!/usr/bin/env bash
# Pictures named on the command line, as a file manager's "Open with" gives them: the first
# start adds them (files as a drop would, a folder's pictures as Open Folder would); a second
# start with files hands them to the running window and ends at once with status 0, showing
# nothing, also from the earlier build; after the running copy is killed, its socket left
# behind does not stop a new start from taking files. Prints the time from a second start to
# its pictures showing in the first window.
# The second start, given a launcher's startup id, ends the launcher's startup feedback.
#   open-files.sh VELMORA_EXECUTABLE VELMORA_CLASSIC_EXECUTABLE STARTUP_WATCH   (inside scripts/xrig)
set -euo pipefail
source "$(dirname "$0")/rig-lib.sh"
source "$(dirname "$0")/picture-list-lib.sh"
classic="$(realpath "$2")"
startup_watch="$(realpath "$3")"

pictures="$XRIG_DIR/pictures"
mkdir -p "$pictures/folder/inner"
make_picture "$pictures/a-red.png" 120 90 ff0000
make_picture "$pictures/folder/b-green.jpg" 90 120 00ff00
make_picture "$pictures/folder/c-blue.png" 100 100 0000ff
make_picture "$pictures/folder/inner/d-red.png" 100 100 ff0000
make_picture "$pictures/e-blue.png" 80 80 0000ff
make_picture "$pictures/f-green.png" 80 80 00ff00
echo "not a picture" >"$pictures/notes.txt"

PROGRAM_FOLDER="$(make_program_folder "$(realpath "$1")")"
printf '[LANGUAGE]\nDefault=English\n' >"$PROGRAM_FOLDER/Options.ini"
# Relative paths, made against the starting folder.
cd "$pictures"
start_program "$PROGRAM_FOLDER/velmora" folder notes.txt a-red.png
first=$PROGRAM_PID
trap 'stop_program $first' EXIT
wait_for "$START_TENTHS" window_of_size "$first" "962 575" || fail "no main window"
MAIN="$(window_of_size "$first" "962 575")"
read -r MAIN_X MAIN_Y _ < <(geometry_of "$MAIN")
wait_for "$START_TENTHS" thumbnails_are "red green blue white" ||
    fail "the first start's list shows '$(thumbnail_colours 4)', expected red green blue white"

# A second start with files: ends with status 0, shows no window, the first window adds them.
# Another program's window over the main window, active: the hand-over brings the main one
# forward.
xmessage -geometry 500x300+$((MAIN_X + 200))+$((MAIN_Y + 150)) "another program" 2>/dev/null &
cover=$!
trap 'stop_program $first; stop_program $cover' EXIT
cover_window() { xdotool search --onlyvisible --class Xmessage | head -n1 | grep .; }
wait_for "$START_TENTHS" cover_window || fail "no window of xmessage"
xdotool windowactivate --sync "$(cover_window)"
socket="$XDG_RUNTIME_DIR/Quenlo_Velmora.socket"
[[ -S $socket && $(stat -c %a "$socket") == 600 ]] || fail "no owner-only socket at $socket"
"$startup_watch" >"$XRIG_DIR/startup.log" 2>&1 &
watch_pid=$!
trap 'stop_program $first; stop_program $cover; stop_program $watch_pid' EXIT
wait_for 100 grep -q watching "$XRIG_DIR/startup.log" || fail "the startup watcher did not start"
started=$(date +%s%N)
status=0
DESKTOP_STARTUP_ID='files-7-host-velmora-0_TIME1234' \
    timeout 60 "$PROGRAM_FOLDER/velmora" "$pictures/e-blue.png" >"$XRIG_DIR/second.log" 2>&1 || status=$?
ended=$(date +%s%N)
((status == 0)) || fail "the second start ended with status $status: $(cat "$XRIG_DIR/second.log")"
[[ ! -s $XRIG_DIR/second.log ]] || fail "the second start said: $(cat "$XRIG_DIR/second.log")"
wait_for "$START_TENTHS" thumbnails_are "red green blue blue" ||
    fail "after the second start the list shows '$(thumbnail_colours 4)', expected red green blue blue"
shown=$(date +%s%N)
main_active() { [[ $(xdotool getactivewindow) == "$MAIN" ]]; }
wait_for 50 main_active || fail "the main window did not come forward (active: $(xdotool getactivewindow))"
ended_feedback() { grep -qx 'remove: ID="files-7-host-velmora-0_TIME1234"' "$XRIG_DIR/startup.log"; }
wait_for "$START_TENTHS" ended_feedback || fail "no startup \"remove\" message: $(cat "$XRIG_DIR/startup.log")"
stop_program "$cover"
echo "second start ended after $(((ended - started) / 1000000)) ms; its picture showed after $(((shown - started) / 1000000)) ms"

# The earlier build hands over to the current build's window (both share the lock).
timeout 60 "$classic" "$pictures/f-green.png" >"$XRIG_DIR/classic.log" 2>&1 ||
    fail "velmora-classic with a file ended with status $?: $(cat "$XRIG_DIR/classic.log")"
wait_for "$START_TENTHS" thumbnails_are "red green blue blue green" ||
    fail "after velmora-classic the list shows '$(thumbnail_colours 5)', expected red green blue blue green"

# A copy that dies leaves its socket; the next start takes the lock, replaces the socket and
# takes files handed to it.
kill -KILL "$first"
wait "$first" 2>/dev/null || true
[[ -S $socket ]] || fail "the killed copy's socket is gone: nothing stale to test"
start_program "$PROGRAM_FOLDER/velmora"
first=$PROGRAM_PID
wait_for "$START_TENTHS" window_of_size "$first" "962 575" || fail "no main window after the crash"
MAIN="$(window_of_size "$first" "962 575")"
read -r MAIN_X MAIN_Y _ < <(geometry_of "$MAIN")
timeout 60 "$PROGRAM_FOLDER/velmora" "$pictures/a-red.png" >"$XRIG_DIR/third.log" 2>&1 ||
    fail "a start after the crash did not hand over (status $?): $(cat "$XRIG_DIR/third.log")"
wait_for "$START_TENTHS" thumbnails_are "red" ||
    fail "after the crash the new window shows '$(thumbnail_colours 1)', expected red"
echo "command line: 3 pictures (folder's own 2, file 1; text file and subfolder left out);" \
    "hand-over from velmora and velmora-classic; stale socket replaced"
