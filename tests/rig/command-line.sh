#!/usr/bin/env bash
# The desktop programs' command line without a window: --help and --version print and end with
# status 0, an unknown option is one line and status 1, and without any display the program
# says so in one line and ends with status 1 (no abort). None of them touches the settings.
#   command-line.sh VELMORA_EXECUTABLE [VELMORA_CLASSIC_EXECUTABLE]
set -euo pipefail
source "$(dirname "$0")/rig-lib.sh"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
XRIG_DIR="$scratch"
mkdir -m 700 "$scratch/runtime"

for program in "$@"; do
    folder="$(make_program_folder "$program")"
    name="$(basename "$program")"
    exe="$folder/$name"
    # No display that answers, a private runtime and settings folder: nothing may appear there.
    run() {
        env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:9999 XDG_RUNTIME_DIR="$scratch/runtime" \
            XDG_CONFIG_HOME="$scratch/config" "$exe" "$@" >"$scratch/out" 2>"$scratch/err"
    }
    expect() { # expect STATUS STDOUT-LINES STDERR-LINES DESCRIPTION ARGS...
        local want="$1" outLines="$2" errLines="$3" what="$4" status=0
        shift 4
        run "$@" || status=$?
        ((status == want)) || fail "$name $what: status $status, expected $want ($(cat "$scratch/err"))"
        [[ $(wc -l <"$scratch/out") == "$outLines" || $outLines == any ]] ||
            fail "$name $what printed $(wc -l <"$scratch/out") lines: $(cat "$scratch/out")"
        [[ $(wc -l <"$scratch/err") == "$errLines" ]] ||
            fail "$name $what wrote $(wc -l <"$scratch/err") error lines: $(cat "$scratch/err")"
    }
    expect 0 any 0 "--help" --help
    head -n1 "$scratch/out" | grep -q "^Usage: $name " || fail "$name --help: $(head -n1 "$scratch/out")"
    expect 0 any 0 "-h among files" a.jpg -h
    expect 0 1 0 "--version" --version
    grep -Eq "^$name [0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$" "$scratch/out" ||
        fail "$name --version: $(cat "$scratch/out")"
    expect 1 0 1 "--frobnicate" --frobnicate
    grep -q -- "--frobnicate" "$scratch/err" || fail "$name: the error does not name the option"
    expect 1 0 1 "without a display" "$scratch/a.jpg"
    grep -q "no display" "$scratch/err" || fail "$name without a display: $(cat "$scratch/err")"
    # Asked for Wayland where no compositor runs: the same line, not Qt's abort.
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=wayland XDG_RUNTIME_DIR="$scratch/runtime" \
        XDG_CONFIG_HOME="$scratch/config" "$exe" >"$scratch/out" 2>"$scratch/err" || status=$?
    ((status == 1)) && [[ $(wc -l <"$scratch/err") == 1 ]] ||
        fail "$name with QT_QPA_PLATFORM=wayland and no compositor: status $status, $(cat "$scratch/err")"

    [[ ! -e $folder/Options.ini && ! -e $scratch/config ]] || fail "$name wrote settings"
    # The instance lock's file may stay (as after every run); no socket is left.
    [[ -z $(ls -A "$scratch/runtime" | grep -v '^Quenlo_Velmora$') ]] ||
        fail "$name left $(ls -A "$scratch/runtime") in the runtime folder"
    rm -rf "$folder"
done
echo "--help, --version, unknown option and no display answered by: $*"
