#!/usr/bin/env bash
# The set-up as a user or a packager meets it: each of the usual build types configures with
# nothing but its type, where warnings must not stop the build. Release is then built as well
# (velmora-cli and a test executable) with warnings as errors, as scripts/test builds, so that a
# warning that only its optimisation level raises is caught here rather than by someone else's
# build. The other two levels need no build of their own here: scripts/test builds everything
# with warnings as errors at RelWithDebInfo (the plain build) and at Debug (the sanitizer build).
#   build-types.sh SOURCE_DIR WORK_DIR JOBS
# The build folders stay in WORK_DIR, so a repeated run only builds what changed.
set -euo pipefail
source="$1"
work="$2"
jobs="${3:-4}"
targets=(velmora-cli velmora_faults_tests)
built=Release
mkdir -p "$work"
for type in Release RelWithDebInfo Debug; do
    dir="$work/$type"
    echo "== $type: configure with the defaults"
    cmake -S "$source" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -UVELMORA_WERROR \
        >"$work/$type-configure.log" 2>&1 || { cat "$work/$type-configure.log"; exit 1; }
    if ! grep -qx 'VELMORA_WERROR:BOOL=OFF' "$dir/CMakeCache.txt"; then
        echo "FAIL: a $type build configured without options treats warnings as errors"
        exit 1
    fi
done
dir="$work/$built"
echo "== $built: build ${targets[*]} with warnings as errors"
cmake -S "$source" -B "$dir" -DVELMORA_WERROR=ON >/dev/null
cmake --build "$dir" -j "$jobs" --target "${targets[@]}"
"$dir/bin/velmora-cli" --version
echo "Release, RelWithDebInfo and Debug configure with their defaults; $built builds without a warning"
