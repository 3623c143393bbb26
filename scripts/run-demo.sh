#!/usr/bin/env bash
# Installs what is missing, builds, and starts the demo host over the embedded demo database.
# Extra arguments go to the host (see: build/bin/vorbel-host --help).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/build.sh"
build="${BUILD_DIR:-$here/build}"
exec "$build/bin/vorbel-host" --demo --database "$build/vorbel-demo.db" --open "$@"
