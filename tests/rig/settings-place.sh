#!/usr/bin/env bash
# Where the settings go, through the real program closed as a user closes it: an install (here
# into a temporary prefix; `cmake --install` marks its program folder as installed) keeps them
# in the user's settings folder, also when the program folder may be written (root may write
# /usr/lib/velmora); a copy of the program folder without that mark, in a user's own folder,
# keeps them beside itself.
#   settings-place.sh BUILD_DIR      (inside scripts/xrig, with a window manager)
set -euo pipefail
source "$(dirname "$0")/rig-lib.sh"

build="$1"
prefix="$XRIG_DIR/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
installed="$prefix/lib/velmora"
[[ -f $installed/system-install ]] || fail "the install did not mark its program folder"
copy="$XRIG_DIR/home/velmora"
mkdir -p "$XRIG_DIR/home"
cp -rL "$installed" "$copy"
rm "$copy/system-install"

# Starts a program with its own settings folder, closes its main window from the window
# manager (Alt+F4, as a user would) and waits for it to end.
run_and_close() {
    local executable="$1" config="$2"
    XDG_CONFIG_HOME="$config" "$executable" >>"$XRIG_DIR/program.log" 2>&1 &
    PROGRAM_PID=$!
    trap 'stop_program $PROGRAM_PID' EXIT
    wait_for "$START_TENTHS" window_of_size "$PROGRAM_PID" "962 575" ||
        fail "no main window from $executable"
    local main
    main="$(window_of_size "$PROGRAM_PID" "962 575")"
    xdotool windowactivate --sync "$main" key --clearmodifiers alt+F4
    ended() { ! kill -0 "$PROGRAM_PID" 2>/dev/null; }
    wait_for 100 ended || fail "$executable did not end when its window was closed"
    trap - EXIT
}

run_and_close "$prefix/bin/velmora" "$XRIG_DIR/config-installed"
[[ -f $XRIG_DIR/config-installed/velmora/Options.ini ]] ||
    fail "the installed program kept no settings in the user's settings folder"
[[ ! -e $installed/Options.ini ]] || fail "the installed program wrote Options.ini into its folder"

run_and_close "$copy/velmora" "$XRIG_DIR/config-copy"
[[ -f $copy/Options.ini ]] || fail "the copy in a user's folder kept no settings beside itself"
[[ ! -e $XRIG_DIR/config-copy/velmora/Options.ini ]] ||
    fail "the copy in a user's folder wrote its settings into the user's settings folder"
echo "settings: the install keeps them in \$XDG_CONFIG_HOME/velmora, the copy beside itself"
