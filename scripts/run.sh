#!/usr/bin/env bash
# Builds Dravik and starts it.  Without arguments it opens a small sample
# sheet that the program writes (build/sample-sheet.dxf); otherwise the
# arguments are passed to the program (a DXF drawing to open).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh" "$top/build" dravik
dravik="$top/build/app/dravik"
if [ $# -eq 0 ]; then
  sample="$top/build/sample-sheet.dxf"
  [ -f "$sample" ] || "$dravik" --sample "$sample"
  exec "$dravik" "$sample"
fi
exec "$dravik" "$@"
