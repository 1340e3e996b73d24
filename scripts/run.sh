#!/usr/bin/env bash
# Builds Dravik and starts it.  Arguments are passed to the program.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh" "$top/build" dravik
exec "$top/build/app/dravik" "$@"
