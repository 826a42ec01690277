# shellcheck shell=bash disable=SC2034  # the constants are for the scripts that source this
# Helpers for the rig tests that work with the picture list of the main window from outside:
# pictures pasted through the clipboard, the thumbnails found by their place and read by their
# pixels. Sourced after rig-lib.sh; MAIN_X and MAIN_Y hold the main window's top-left corner.

# Where things are inside the 962 x 575 main window: the list panel at (8, 140), the view 2
# pixels inside it, 686 pixels wide, so 7 columns of 80 x 100 cells, the first cell at (15, 6)
# and one cell every 95 pixels across (the spare width is spread between the columns).
LIST_LEFT=$((8 + 2))
LIST_TOP=$((140 + 2))
CELL_LEFT=15
CELL_TOP=6
CELL_PITCH_X=95

# The selection frame's colour and the size of the screen (scripts/xrig's default).
FRAME_COLOUR=027fba
SCREEN_WIDTH=1600
SCREEN_HEIGHT=1000

# Starts the program in English (the texts the tests look for) with a fresh program folder;
# sets PROGRAM_FOLDER, PROGRAM_PID, MAIN (the window id), MAIN_X and MAIN_Y.
start_main_window() {
    PROGRAM_FOLDER="$(make_program_folder "$1")"
    printf '[LANGUAGE]\nDefault=English\n' >"$PROGRAM_FOLDER/Options.ini"
    start_program "$PROGRAM_FOLDER/velmora"
    wait_for "$START_TENTHS" window_of_size "$PROGRAM_PID" "962 575" || fail "no main window"
    MAIN="$(window_of_size "$PROGRAM_PID" "962 575")"
    read -r MAIN_X MAIN_Y _ < <(geometry_of "$MAIN")
}

# Writes a picture of one colour: make_picture FILE WIDTH HEIGHT RRGGBB.
make_picture() {
    convert -size "$2x$3" "xc:#$4" "$1"
}

# Screen point in the middle of the picture area of thumbnail $1 (list order, first row).
cell_point() {
    echo $((MAIN_X + LIST_LEFT + CELL_LEFT + CELL_PITCH_X * $1 + 40)) \
        $((MAIN_Y + LIST_TOP + CELL_TOP + 40))
}

# A point of the list's empty area, well below the first row of thumbnails.
empty_list_point() {
    echo $((MAIN_X + LIST_LEFT + 400)) $((MAIN_Y + LIST_TOP + 300))
}

# "rrggbb" of one screen pixel.
pixel_at() {
    import -window root -crop "1x1+$1+$2" -depth 8 rgb:- | od -An -tx1 | tr -d ' \n'
}

# Name of a colour as the tests use them: red, green, blue, white, frame or other. JPEG and the
# scaled thumbnails move a channel by a few steps, so each is matched within 40.
colour_name() {
    local hex="$1" name ref
    for name in red:ff0000 green:00ff00 blue:0000ff white:ffffff frame:$FRAME_COLOUR; do
        ref="${name#*:}"
        if close_colours "$hex" "$ref"; then
            echo "${name%%:*}"
            return
        fi
    done
    echo other
}

close_colours() {
    local a="$1" b="$2" i d
    for i in 0 2 4; do
        d=$((16#${a:i:2} - 16#${b:i:2}))
        ((d < -40 || d > 40)) && return 1
    done
    return 0
}

# The colours of the first $1 thumbnails, in list order ("blue red green").
thumbnail_colours() {
    local i x y names=()
    for ((i = 0; i < $1; i++)); do
        read -r x y < <(cell_point "$i")
        names+=("$(colour_name "$(pixel_at "$x" "$y")")")
    done
    echo "${names[*]}"
}

# Which of the first $1 thumbnails carry the selection frame, as a string of 0 and 1 ("010"):
# read on the frame's left side, one pixel left of the cell, halfway down.
selection_marks() {
    local i x y marks=""
    for ((i = 0; i < $1; i++)); do
        x=$((MAIN_X + LIST_LEFT + CELL_LEFT + CELL_PITCH_X * i - 1))
        y=$((MAIN_Y + LIST_TOP + CELL_TOP + 50))
        if [[ $(colour_name "$(pixel_at "$x" "$y")") == frame ]]; then
            marks+=1
        else
            marks+=0
        fi
    done
    echo "$marks"
}

# True when the first thumbnails show the colours given ("red green blue").
thumbnails_are() {
    local want="$1" words
    read -ra words <<<"$want"
    [[ $(thumbnail_colours "${#words[@]}") == "$want" ]]
}

selection_is() {
    [[ $(selection_marks "${#1}") == "$1" ]]
}

# Pastes files into the list as a user does: the file URIs on the clipboard (xclip keeps
# serving them in the background until the session ends), a click on the list's empty area,
# then Ctrl+V from the keyboard. PASTE_KEYS=ctrl-first lets go of Ctrl before V, as many do.
paste_files() {
    local file uris=""
    for file in "$@"; do
        uris+="file://$file"$'\r\n'
    done
    printf '%s' "$uris" | xclip -selection clipboard -t text/uri-list >/dev/null 2>&1
    local x y
    read -r x y < <(empty_list_point)
    xdotool mousemove "$x" "$y" click 1
    if [[ ${PASTE_KEYS:-} == ctrl-first ]]; then
        xdotool keydown ctrl keydown v keyup ctrl keyup v
    else
        xdotool key ctrl+v
    fi
}

# The visible window of the program whose title begins with $1; fails when there is none.
window_titled() {
    xdotool search --all --onlyvisible --pid "$PROGRAM_PID" --name "^$1" 2>/dev/null | head -n1 | grep .
}

no_window_titled() {
    ! window_titled "$1"
}

# The visible window of the program of size "W H" and the place of its top-left corner.
window_of_size_at() {
    local w
    w="$(window_of_size "$PROGRAM_PID" "$1")" || return 1
    geometry_of "$w"
}

# Saves a screenshot of the whole screen as $1.png in the session's shots folder and, for people
# to look at after the run, in SHOTS_KEEP (when set).
screenshot() {
    mkdir -p "$XRIG_DIR/shots"
    import -window root "$XRIG_DIR/shots/$1.png"
    if [[ -n ${SHOTS_KEEP:-} ]] && mkdir -p "$SHOTS_KEEP" 2>/dev/null; then
        cp "$XRIG_DIR/shots/$1.png" "$SHOTS_KEEP/" || true
    fi
}

# A failure keeps a screenshot of the screen as it was ("failure.png" in SHOTS_KEEP) and names
# the windows that were open, so that a failure on another machine can be read afterwards.
fail() {
    screenshot failure 2>/dev/null || true
    echo "FAIL: $*" >&2
    echo "windows open: $(xwininfo -root -tree 2>/dev/null | grep -o '"[^"]*"' | sort -u | tr '\n' ' ')" >&2
    exit 1
}

# Opens the convert menu (BtnConvert: 100 x 82 at $1, $2 in the main window; 762, 28 unless
# given) and waits until it shows right below the button.
open_convert_menu() {
    local left="${1:-762}" top="${2:-28}"
    xdotool mousemove $((MAIN_X + left + 50)) $((MAIN_Y + top + 41)) click 1
    convert_menu_open() {
        local w wx wy
        for w in $(windows_of "$PROGRAM_PID"); do
            read -r wx wy _ < <(geometry_of "$w")
            [[ "$wx $wy" == "$((MAIN_X + left)) $((MAIN_Y + top + 82))" ]] && return 0
        done
        return 1
    }
    wait_for 100 convert_menu_open || fail "no convert menu below the button"
}
