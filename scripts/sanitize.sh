#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into BUILD_DIR
# (default: build-sanitize/), runs the whole test suite there, then the demo host's picture.
# Any report of either sanitizer fails the run.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$here/build-sanitize}"
bash "$here/scripts/install-deps.sh"
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# Without the shared precompiled header: a source that forgets an include of its own fails here.
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DVORBEL_FUZZ=OFF -DVORBEL_PCH=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" \
  -DCMAKE_MODULE_LINKER_FLAGS="$flags"
cmake --build "$build" -j"$(nproc)"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_init_order=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/scripts/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 600

# The demo host end to end: a demo database, the window, a picture.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
VPLATFORM_SHM_PREFIX="sanitize_$$_" "$build/bin/vorbel-host" --demo --database "$work/demo.db" --picture "$work/main.png"
test -s "$work/main.png"
echo "sanitize: the suite and the demo host's picture ran clean"
