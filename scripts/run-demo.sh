#!/usr/bin/env bash
# Installs what is missing, builds what the demo needs (the host, the library, the tool
# libraries and the help file; not the tests), and starts the demo host over the embedded demo
# database. Extra arguments go to the host (see: build/bin/vorbel-host --help).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$here/build}"

echo "== 1/3 Packages (scripts/install-deps.sh)"
bash "$here/scripts/install-deps.sh"

echo "== 2/3 Configuring in $build"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

echo "== 3/3 Building the demo host, Vorbel and the tool libraries"
cmake --build "$build" -j"$(nproc)" --target vorbel-host Vorbel Quarrin Brenlo HHCTRL ZelHelp

echo "== Starting the demo host"
# Qt's own dialogs (print, preview, file) speak the users' language.
export VPLATFORM_QT_LANGUAGE="${VPLATFORM_QT_LANGUAGE:-zh_CN}"
exec "$build/bin/vorbel-host" --demo --database "$build/vorbel-demo.db" --open "$@"
