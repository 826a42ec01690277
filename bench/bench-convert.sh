#!/bin/sh
# Conversion benchmark: generates its pictures, converts them with velmora-cli and reports
# milliseconds per picture, CPU time and peak memory (resident set) of each run, with 1 and 2
# preparing threads and with all the processors the process may use (--jobs), and the speed-up
# over one thread.
#
#   bench/bench-convert.sh [BIN_DIR]      BIN_DIR holds velmora-cli and make_bench_pictures
#                                         (default build/release/bin; build Release first)
#   JOBS="1 4" bench/bench-convert.sh     other thread counts (default "1 2 <processors>")
#
# First the codec floor on the same photos: libjpeg decoding at half scale plus encoding the
# result at quality 80. Runs: 24 photo-like 4000 x 3000 JPEGs with the defaults (A4, JPEG, resolution 20); the same
# at resolution 100; 24 bilevel 2480 x 3508 TIFF G4 pages with G4; 20 and 200 photos to show
# that memory stays flat (the 200-picture peak should be at most 1.3 x the 20-picture peak);
# 200 small 1024 x 768 photos.
set -eu

BIN=${1:-build/release/bin}
CLI="$BIN/velmora-cli"
MAKE="$BIN/make_bench_pictures"
FLOOR="$BIN/bench_codec_floor"
for tool in "$CLI" "$MAKE" "$FLOOR" /usr/bin/time; do
    [ -x "$tool" ] || { echo "missing $tool" >&2; exit 1; }
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/velmora-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT INT TERM

echo "generating pictures in $WORK ..." >&2
"$MAKE" photo 24 4000 3000 "$WORK/photos"
"$MAKE" bilevel 24 2480 3508 "$WORK/pages"
"$MAKE" photo 200 1024 768 "$WORK/small"
echo "photo files: $(du -sk "$WORK/photos" | cut -f1) KiB for 24" >&2
echo "codec floor (decode at 1/2, encode q80): $("$FLOOR" "$WORK"/photos/*.jpg) ms CPU per photo"

# The photos, repeated until there are $1 inputs.
photo_list() {
    n=0
    while [ "$n" -lt "$1" ]; do
        for f in "$WORK"/photos/*.jpg; do
            [ "$n" -lt "$1" ] || break
            printf '%s\n' "$f"
            n=$((n + 1))
        done
    done
}

JOBS=${JOBS:-"1 2 $(nproc)"}
echo "processors this process may use: $(nproc); thread counts: $JOBS"
printf '%-36s %5s %8s %9s %10s %9s %9s %9s\n' "run" "jobs" "pictures" "wall s" "ms/picture" "cpu s" \
    "peak MiB" "speed-up"
# One row per thread count; the speed-up is against the first count (normally 1).
run() {
    label=$1
    count=$2
    shift 2
    base=""
    for jobs in $JOBS; do
        /usr/bin/time -f '%e %U %S %M' -o "$WORK/time" "$CLI" --quiet --jobs "$jobs" \
            -o "$WORK/out.pdf" "$@"
        read -r wall user sys peak < "$WORK/time"
        [ -n "$base" ] || base=$wall
        awk -v l="$label" -v j="$jobs" -v n="$count" -v w="$wall" -v u="$user" -v s="$sys" \
            -v p="$peak" -v b="$base" 'BEGIN { printf "%-36s %5d %8d %9.2f %10.1f %9.2f %9.1f %8.2fx\n",
            l, j, n, w, w * 1000 / n, u + s, p / 1024, (w > 0 ? b / w : 0) }'
        rm -f "$WORK/out.pdf"
    done
}

# shellcheck disable=SC2046 # file names are generated without blanks
run "photos, defaults (q20)" 24 $(photo_list 24)
run "photos, resolution 100" 24 --resolution 100 $(photo_list 24)
# At resolution 20 a shrunk black-and-white page is resampled to grey (and the fax codes then
# store it uncompressed); at 100 it keeps its pixels and its single bit, and is G4-coded.
run "bilevel pages, G4, resolution 20" 24 --compression g4 "$WORK"/pages/*.tif
run "bilevel pages, G4, resolution 100" 24 --compression g4 --resolution 100 "$WORK"/pages/*.tif
run "photos x20, defaults" 20 $(photo_list 20)
run "photos x200, defaults" 200 $(photo_list 200)
run "small photos 1024x768, defaults" 200 "$WORK"/small/*.jpg
