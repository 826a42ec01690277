#!/bin/sh
# Text-layer benchmark: 24 scanned A4 pages at 300 dpi (2480 x 3508 grey JPEGs of printed
# text, drawn by ImageMagick with DejaVu Sans at 10 points), converted with velmora-cli
# --ocr eng on 1 thread and on all the processors the process may use, and without the text
# layer for comparison. Reports pages per second, CPU time and peak memory (resident set).
#
#   bench/bench-ocr.sh [BIN_DIR]      BIN_DIR holds velmora-cli (default build/release/bin)
#   PAGES=48 LANGS=eng+chi_sim bench/bench-ocr.sh
set -eu

BIN=${1:-build/release/bin}
CLI="$BIN/velmora-cli"
PAGES=${PAGES:-24}
LANGS=${LANGS:-eng}
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
for tool in "$CLI" /usr/bin/time convert; do
    command -v "$tool" > /dev/null || { echo "missing $tool" >&2; exit 1; }
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/velmora-bench-ocr.XXXXXX")
trap 'rm -rf "$WORK"' EXIT INT TERM

# Four different pages of running text (words drawn from a fixed list, so every run reads the
# same pages), repeated up to $PAGES inputs.
echo "drawing 4 pages of text in $WORK ..." >&2
for page in 1 2 3 4; do
    # 56 lines of about 90 characters, 56 pixels apart, from 180 pixels from the top and left.
    awk -v seed="$page" 'BEGIN {
        split("the of and to in receipt invoice total amount paid date number customer " \
              "account balance payment order delivery address street city tax value " \
              "service period reference quantity price item description thank you for " \
              "your business please keep this document safe records statement", w, " ");
        srand(seed);
        for (n = 0; n < 56; n++) {
            line = "";
            while (length(line) < 80) line = line w[int(rand() * length(w)) + 1] " ";
            printf "-annotate\n+180+%d\n%s\n", 220 + 56 * n, line;
        }
    }' > "$WORK/lines$page"
    # One argument a line of the file (the lines hold no other separator).
    old_ifs=$IFS
    IFS='
'
    # shellcheck disable=SC2046
    convert -size 2480x3508 xc:white -font "$FONT" -pointsize 42 -fill black \
        $(cat "$WORK/lines$page") -colorspace Gray -density 300 -units PixelsPerInch \
        -quality 85 "$WORK/page$page.jpg"
    IFS=$old_ifs
done
inputs=""
n=0
while [ "$n" -lt "$PAGES" ]; do
    inputs="$inputs $WORK/page$((n % 4 + 1)).jpg"
    n=$((n + 1))
done

echo "processors this process may use: $(nproc); load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-28s %5s %6s %9s %10s %9s %9s\n' "run" "jobs" "pages" "wall s" "pages/s" "cpu s" \
    "peak MiB"
run() {
    label=$1
    jobs=$2
    shift 2
    # shellcheck disable=SC2086 # the inputs are generated without blanks
    /usr/bin/time -f '%e %U %S %M' -o "$WORK/time" "$CLI" --quiet --jobs "$jobs" \
        -o "$WORK/out.pdf" "$@" $inputs
    read -r wall user sys peak < "$WORK/time"
    awk -v l="$label" -v j="$jobs" -v n="$PAGES" -v w="$wall" -v u="$user" -v s="$sys" \
        -v p="$peak" 'BEGIN { printf "%-28s %5d %6d %9.2f %10.2f %9.2f %9.1f\n",
        l, j, n, w, (w > 0 ? n / w : 0), u + s, p / 1024 }'
}

run "without text layer" 1
run "without text layer" "$(nproc)"
run "text layer ($LANGS)" 1 --ocr "$LANGS"
run "text layer ($LANGS)" "$(nproc)" --ocr "$LANGS"
pdftotext "$WORK/out.pdf" - 2> /dev/null | head -c 300 | tr '\n' ' ' >&2 || true
echo >&2
