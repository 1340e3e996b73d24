#!/usr/bin/env bash
# Builds everything and runs every test, then the threaded parts' tests
# again under ThreadSanitizer (scripts/tsan.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"
"$top/scripts/build.sh" "$build"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 600
"$top/scripts/tsan.sh"
