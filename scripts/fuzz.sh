#!/usr/bin/env bash
# Runs each fuzz target for longer than the test suite does: FUZZ_SECONDS each (default 300).
# Needs clang with its fuzzer runtime (scripts/install-deps.sh installs it). Findings (crash-*,
# leak-*, timeout-* files) land in BUILD_DIR/fuzz/findings; the grown corpora stay in
# BUILD_DIR/fuzz/corpus_<target> for the next run.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$here/build}"
seconds="${FUZZ_SECONDS:-300}"
bash "$here/scripts/build.sh"
fuzz="$build/fuzz"
if [ ! -x "$fuzz/fuzz_gbk" ]; then
  echo "No fuzz targets in $fuzz: clang++ with libFuzzer was not found when $build was configured." >&2
  exit 1
fi
mkdir -p "$fuzz/findings"
status=0
for target in share_block gbk sql_text text_sheet xlsx_sheet; do
  echo "== fuzz_$target, ${seconds}s"
  mkdir -p "$fuzz/corpus_$target"
  (cd "$fuzz/findings" && ASAN_OPTIONS=detect_leaks=0 "$fuzz/fuzz_$target" \
     -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
     "$fuzz/corpus_$target" "$here/fuzz/seeds/$target") || status=1
done
exit $status
