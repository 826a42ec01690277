#!/usr/bin/env bash
# The drop shadow from outside. With a compositor (EXPECT "shadow"): a companion window 16
# pixels larger than the main window on every side is mapped around it, unmapped while the
# main window is minimised, and mapped again when it is restored. Without one (EXPECT "none"):
# no companion is mapped, so no black box can appear.
#   shadow.sh VELMORA_EXECUTABLE EXPECT      (inside scripts/xrig, with openbox)
set -euo pipefail
source "$(dirname "$0")/rig-lib.sh"
expect="$2"

folder="$(make_program_folder "$1")"
start_program "$folder/velmora"
trap 'stop_program $PROGRAM_PID' EXIT
wait_for "$START_TENTHS" window_of_size "$PROGRAM_PID" "962 575" || fail "no main window"
main="$(window_of_size "$PROGRAM_PID" "962 575")"
read -r x y _ < <(geometry_of "$main")

if [[ $expect == none ]]; then
    sleep 0.5
    if window_of_size "$PROGRAM_PID" "994 607" >/dev/null; then
        fail "a shadow companion is mapped without a compositor"
    fi
    echo "no compositor: no shadow companion"
    exit 0
fi

wait_for 50 window_of_size "$PROGRAM_PID" "994 607" || fail "no 994 x 607 shadow companion"
shadow="$(window_of_size "$PROGRAM_PID" "994 607")"
read -r sx sy _ < <(geometry_of "$shadow")
[[ "$sx $sy" == "$((x - 16)) $((y - 16))" ]] ||
    fail "shadow at ($sx, $sy), expected ($((x - 16)), $((y - 16)))"

viewable() { [[ $(map_state_of "$shadow") == IsViewable ]]; }
hidden() { ! viewable; }
xdotool windowminimize --sync "$main"
wait_for 30 hidden || fail "the shadow stays mapped while the window is minimised"

xdotool windowactivate --sync "$main"
wait_for 30 viewable || fail "the shadow does not come back when the window is restored"
read -r sx sy _ < <(geometry_of "$shadow")
[[ "$sx $sy" == "$((x - 16)) $((y - 16))" ]] || fail "restored shadow at ($sx, $sy)"
echo "shadow companion 994 x 607 at ($((x - 16)), $((y - 16))), hidden while minimised"
