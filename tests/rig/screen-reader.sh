#!/usr/bin/env bash
# The program as a screen reader meets it, on the accessibility bus (AT-SPI):
#   screen-reader.sh tree BUILD EXECUTABLE     every window's controls named, with right roles;
#                                              the main window's Tab order is printed
#   screen-reader.sh convert BUILD EXECUTABLE  a whole conversion by key presses only; the PDF
#                                              is checked with pdfinfo and qpdf
# BUILD is "current" or "earlier". Runs inside scripts/xrig; tests/rig/atspi-check.py does the
# reading and the typing.
set -euo pipefail
source "$(dirname "$0")/rig-lib.sh"
mode="$1" build="$2" executable="$3"

# The accessibility bus on the rig's private session bus; Qt's bridge joins it at start.
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$XRIG_DIR/at-spi.log" 2>&1 &
launcher=$!
PROGRAM_PID=
cleanup() {
    if [[ -n $PROGRAM_PID ]]; then stop_program "$PROGRAM_PID"; fi
    stop_program "$launcher"
}
trap cleanup EXIT
a11y_bus_up() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress
}
wait_for "$START_TENTHS" a11y_bus_up || fail "no accessibility bus (at-spi-bus-launcher)"

folder="$(make_program_folder "$executable")"
pictures="$XRIG_DIR/pictures"
mkdir -p "$pictures" "$XRIG_DIR/out"
printf '[LANGUAGE]\nDefault=English\n[OPTION]\nCurPath=%s/\n' "$pictures" >"$folder/Options.ini"
picture="$pictures/scan.png"
convert -size 120x80 xc:#3060c0 "$picture"
output="$XRIG_DIR/out/keyboard.pdf"

# People's texts: the object names stay out of the descriptions.
unset VELMORA_ACCESSIBLE_IDS
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
start_program "$folder/$(basename "$executable")"
has_window() { windows_of "$PROGRAM_PID" | grep -q .; }
wait_for "$START_TENTHS" has_window || fail "no main window"

checker=(/usr/bin/python3 "$(dirname "$0")/atspi-check.py")
if [[ $mode == tree ]]; then
    "${checker[@]}" tree "$PROGRAM_PID" "$build" "$picture" "$output" "$XRIG_DIR/reading.txt"
else
    "${checker[@]}" convert "$PROGRAM_PID" "$build" "$picture" "$output"
fi

# Ctrl+Q ended the program.
program_gone() { ! kill -0 "$PROGRAM_PID" 2>/dev/null; }
wait_for "$START_TENTHS" program_gone || fail "Ctrl+Q did not close the program"
PROGRAM_PID=

if [[ $mode == tree ]]; then
    echo "Tab order of the main window ($build build):"
    sed 's/^/  /' "$XRIG_DIR/reading.txt"
else
    [[ -s $output ]] || fail "no PDF at $output (program log: $(tail -n3 "$XRIG_DIR/program.log"))"
    pages="$(pdfinfo "$output" | awk '/^Pages:/ { print $2 }')"
    [[ $pages == 1 ]] || fail "the PDF has $pages pages, expected 1"
    qpdf --check "$output" >/dev/null || fail "qpdf finds the PDF damaged"
    echo "$build build: converted by keys alone into $output (1 page, qpdf clean)"
fi
