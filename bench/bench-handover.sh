#!/usr/bin/env bash
# Times the hand-over of files from a second start to the running window, under the X rig:
# from the moment the second `velmora FILE` starts to (a) that process ending (the running copy
# has taken the file) and (b) the picture's thumbnail showing in the running window. Each round
# adds one picture of a new colour; the thumbnail is watched pixel by pixel (bench/pixel-wait.c).
#   scripts/xrig -- bench/bench-handover.sh build/release/bin/velmora [ROUNDS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../tests/rig/rig-lib.sh"
source "$here/../tests/rig/picture-list-lib.sh"
rounds="${2:-10}"
cc -O2 -o "$XRIG_DIR/pixel-wait" "$here/pixel-wait.c" -lX11
start_main_window "$(realpath "$1")"
trap 'stop_program $PROGRAM_PID' EXIT
colours=(ff0000 00ff00 0000ff)
ended=()
shown=()
for ((i = 0; i < rounds && i < 7; i++)); do
    colour="${colours[i % 3]}"
    make_picture "$XRIG_DIR/p$i.png" 64 64 "$colour"
    read -r x y < <(cell_point "$i")
    xdotool mousemove 5 5
    sleep 0.5
    t0=$(date +%s%N)
    "$XRIG_DIR/pixel-wait" "$x" "$y" "$colour" "$t0" 20000 >"$XRIG_DIR/shown" &
    watcher=$!
    "$PROGRAM_FOLDER/velmora" "$XRIG_DIR/p$i.png"
    t1=$(date +%s%N)
    wait "$watcher" || { echo "round $i: the thumbnail did not show" >&2; exit 1; }
    ended+=($(((t1 - t0) / 1000000)))
    shown+=("$(cat "$XRIG_DIR/shown")")
    echo "round $i: second start ended after ${ended[-1]} ms, thumbnail shown after ${shown[-1]} ms"
done
median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
echo "median over ${#shown[@]} rounds: second start ended after $(median "${ended[@]}") ms," \
    "thumbnail shown after $(median "${shown[@]}") ms"
