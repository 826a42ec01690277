#!/usr/bin/env bash
# The rig itself: the command runs with a display of 1600 x 1000, a window manager, a
# compositor and a session bus that offers no services to start; the command's exit status comes
# back; afterwards the display, the bus and the scratch folder are gone.
#   xrig-self.sh XRIG
set -euo pipefail
xrig="$1"
record="$(mktemp)"
trap 'rm -f "$record"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

status=0
"$xrig" --compositor -- bash -c '
    set -e
    echo "$DISPLAY" >"$0"
    echo "$XRIG_DIR" >>"$0"
    echo "$XRIG_SERVER_PID" >>"$0"
    xdpyinfo | awk "/dimensions:/ { print \$2 }" >>"$0"
    xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" && echo wm >>"$0"
    xwininfo -root -children | grep -q "\"xcompmgr\"" && echo compositor >>"$0"
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.ListActivatableNames | grep -c "string" >>"$0"
    exit 7' "$record" || status=$?

[[ $status == 7 ]] || fail "the command's status 7 came back as $status"
mapfile -t facts <"$record"
display="${facts[0]}"
scratch="${facts[1]}"
server="${facts[2]}"
[[ ${facts[3]} == 1600x1000 ]] || fail "screen ${facts[3]}"
[[ ${facts[4]} == wm ]] || fail "no window manager"
[[ ${facts[5]} == compositor ]] || fail "no compositor"
[[ ${facts[6]} == 1 ]] || fail "the bus offers ${facts[6]} names to start (only the bus itself expected)"
[[ ! -e $scratch ]] || fail "the scratch folder $scratch is left behind"
# Other rigs running beside this one may take the freed display number at once, so the server
# is known by its process, not by its display.
[[ $server =~ ^[0-9]+$ ]] || fail "no process number for the X server of $display"
if kill -0 "$server" 2>/dev/null && grep -q Xvfb "/proc/$server/cmdline" 2>/dev/null; then
    fail "the X server of $display (process $server) still runs"
fi
echo "xrig: display, window manager, compositor and bare bus; status passed back; all torn down"
