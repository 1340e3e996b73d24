#!/usr/bin/env bash
# Installs what is missing, configures once and builds incrementally.
# Usage: scripts/build.sh [build-dir] [ninja targets...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
build=${1:-"$top/build"}
shift || true
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -- "$@"
