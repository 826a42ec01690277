# Helpers for the tests that drive the real program from outside, inside scripts/xrig.
# Sourced by the test scripts; they run with `set -euo pipefail`.

# How long a program may take to show its first window, in tenths of a second: generous, for
# the sanitizer build on a busy machine (a passing test never waits that long). Measured with the
# sanitizer build at a load of about 60 on 8 processors: the window came 21 to 48 seconds after
# the start, and the window manager took up to 3.4 of them to map it after the program had asked.
START_TENTHS=900

# Fails the test with a message.
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Runs a condition (a command) until it holds, for up to $1 tenths of a second.
wait_for() {
    local tenths="$1"; shift
    local n
    for ((n = 0; n < tenths; n++)); do
        if "$@" >/dev/null 2>&1; then return 0; fi
        sleep 0.1
    done
    return 1
}

# Makes a fresh program folder in the session's scratch folder: the executable (a hard link
# where the file system allows one, else a copy: a symbolic link would not do, since the program
# finds its folder through the real path of its executable) with Languages/, art/ and help/
# beside it. Prints the folder.
make_program_folder() {
    local program="$1"
    local folder="$XRIG_DIR/program-$RANDOM"
    local bin
    bin="$(dirname "$program")"
    mkdir -p "$folder"
    ln "$program" "$folder/" 2>/dev/null || cp "$program" "$folder/"
    for data in Languages art help; do
        if [[ -d $bin/$data ]]; then cp -r "$bin/$data" "$folder/"; fi
    done
    echo "$folder"
}

# The visible top-level windows of a process (X window ids in decimal), one a line.
windows_of() {
    xdotool search --onlyvisible --pid "$1" 2>/dev/null || true
}

# "X Y W H" of a window from xwininfo (position of its top-left corner on the screen).
geometry_of() {
    xwininfo -id "$1" | awk '
        /Absolute upper-left X:/ { x = $4 }
        /Absolute upper-left Y:/ { y = $4 }
        /^  Width:/ { w = $2 }
        /^  Height:/ { h = $2 }
        END { print x, y, w, h }'
}

# "IsViewable", "IsUnMapped" or "IsUnviewable".
map_state_of() {
    xwininfo -id "$1" | awk '/Map State:/ { print $3 }'
}

# The main window of a process: its visible window of the given size ("962 575").
window_of_size() {
    local pid="$1" size="$2" w
    for w in $(windows_of "$pid"); do
        local g
        g="$(geometry_of "$w")"
        if [[ ${g#* * } == "$size" ]]; then
            echo "$w"
            return 0
        fi
    done
    return 1
}

# Presses a mouse button at (SX, SY), drags by (DX, DY) in five steps and lets go.
#   press_drag BUTTON SX SY DX DY
press_drag() {
    local button="$1" sx="$2" sy="$3" dx="$4" dy="$5" step
    xdotool mousemove "$sx" "$sy"
    sleep 0.2
    xdotool mousedown "$button"
    # Give the press time to reach the program and, for a move by the window manager, the window
    # manager time to take the pointer: a move that starts late would miss the first steps.
    sleep 1
    for step in 1 2 3 4 5; do
        xdotool mousemove $((sx + dx * step / 5)) $((sy + dy * step / 5))
        sleep 0.05
    done
    sleep 0.2
    xdotool mouseup "$button"
}

# Starts the program in the background with its own settings folder; sets PROGRAM_PID.
start_program() {
    local executable="$1"; shift
    XDG_CONFIG_HOME="$XRIG_DIR/config" "$executable" "$@" >>"$XRIG_DIR/program.log" 2>&1 &
    PROGRAM_PID=$!
}

# Ends a process started by the test, if it still runs.
stop_program() {
    local pid="$1"
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
}
