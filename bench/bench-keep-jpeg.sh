#!/bin/sh
# Phone photos kept as they stand: velmora-cli --keep-jpeg against its default conversion
# (decode, resample to resolution 20, encode at quality 80) and against img2pdf, which also
# copies JPEG bytes into the PDF. Milliseconds per photo (wall clock) and peak memory
# (resident set, from /usr/bin/time -v) for 24 and 200 photos, on one core (--jobs 1) and,
# for velmora-cli, on all the processors the process may use.
#
#   bench/bench-keep-jpeg.sh [BIN_DIR]   BIN_DIR holds velmora-cli (default build/release/bin;
#                                        build RelWithDebInfo or Release first)
#   RUNS=5 bench/bench-keep-jpeg.sh      runs per row; the median is shown (default 3)
#
# The photos are made once by ImageMagick (4000 x 3000, 4:2:0, quality 92, an Exif
# orientation of 6 as a phone held upright writes it; four different ones, used in turn) and
# kept in build/bench-photos. Every converter writes A4 pages with the photo fitted. img2pdf
# (Debian's img2pdf) is only the peer measured here; Velmora does not use it.
set -eu

BIN=${1:-build/release/bin}
CLI="$BIN/velmora-cli"
RUNS=${RUNS:-3}
CONVERT=${CONVERT:-convert}
for tool in "$CLI" /usr/bin/time "$CONVERT" exiftool; do
    command -v "$tool" > /dev/null 2>&1 || [ -x "$tool" ] ||
        { echo "missing $tool" >&2; exit 1; }
done
IMG2PDF=$(command -v img2pdf || true)

PHOTOS=${PHOTOS:-build/bench-photos}
mkdir -p "$PHOTOS"
for seed in 1 2 3 4; do
    f="$PHOTOS/phone-$seed.jpg"
    [ -s "$f" ] && continue
    echo "making $f ..." >&2
    # A photo-like picture: a plasma landscape with fine noise, stored turned a quarter
    # counter-clockwise with orientation 6, as phones store upright photos.
    "$CONVERT" -seed "$seed" -size 4000x3000 plasma:fractal -blur 0x2 \
        -attenuate 0.6 +noise Gaussian -sampling-factor 2x2 -quality 92 "$f.tmp.jpg"
    exiftool -q -overwrite_original -Orientation=6 -n -Make=Bench -Model=Phone "$f.tmp.jpg"
    mv "$f.tmp.jpg" "$f"
done
echo "photo files: $(du -sk "$PHOTOS" | cut -f1) KiB for 4" >&2

WORK=$(mktemp -d "${TMPDIR:-/tmp}/velmora-keep-jpeg.XXXXXX")
trap 'rm -rf "$WORK"' EXIT INT TERM

# $1 names, in the work folder, the photos used in turn (separate files, as a camera's).
make_list() {
    n=0
    mkdir -p "$WORK/in$1"
    while [ "$n" -lt "$1" ]; do
        seed=$((n % 4 + 1))
        cp "$PHOTOS/phone-$seed.jpg" "$WORK/in$1/$(printf 'IMG_%04d.jpg' "$n")"
        n=$((n + 1))
    done
}

# One row: the median of $RUNS runs of the command after the label and count.
row() {
    label=$1
    count=$2
    shift 2
    : > "$WORK/rows"
    r=0
    while [ "$r" -lt "$RUNS" ]; do
        /usr/bin/time -v -o "$WORK/time" "$@" > /dev/null 2>&1
        wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":");
            s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s }' "$WORK/time")
        peak=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$WORK/time")
        size=$(stat -c %s "$WORK/out.pdf")
        echo "$wall $peak $size" >> "$WORK/rows"
        rm -f "$WORK/out.pdf"
        r=$((r + 1))
    done
    sort -n "$WORK/rows" | awk -v l="$label" -v n="$count" -v m=$(((RUNS + 1) / 2)) \
        'NR == m { printf "| %-38s | %5d | %8.1f | %8.0f | %8.0f |\n", l, n, $1 * 1000 / n,
        $2 / 1024, $3 / 1048576 }'
}

echo "processors this process may use: $(nproc); $RUNS runs a row, median shown"
printf '| %-38s | %5s | %8s | %8s | %8s |\n' "conversion" "photos" "ms/photo" "peak MiB" \
    "PDF MiB"
printf '|%s|%s|%s|%s|%s|\n' "----------------------------------------" "-------" "----------" \
    "----------" "----------"
for count in 24 200; do
    make_list "$count"
    # shellcheck disable=SC2086 # file names are generated without blanks
    set -- "$WORK"/in$count/*.jpg
    row "velmora-cli --keep-jpeg --jobs 1" "$count" "$CLI" --quiet --jobs 1 --keep-jpeg \
        -o "$WORK/out.pdf" "$@"
    row "velmora-cli --keep-jpeg (all jobs)" "$count" "$CLI" --quiet --keep-jpeg \
        -o "$WORK/out.pdf" "$@"
    if [ -n "$IMG2PDF" ]; then
        row "img2pdf --pagesize A4 (one core)" "$count" "$IMG2PDF" --pagesize A4 \
            -o "$WORK/out.pdf" "$@"
    fi
    row "velmora-cli defaults --jobs 1" "$count" "$CLI" --quiet --jobs 1 -o "$WORK/out.pdf" "$@"
    row "velmora-cli defaults (all jobs)" "$count" "$CLI" --quiet -o "$WORK/out.pdf" "$@"
    rm -rf "$WORK/in$count"
done
