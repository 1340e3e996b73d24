#!/usr/bin/env bash
# Formats every C++ file of the project as .clang-format says.
# Usage: scripts/format.sh          rewrite the files in place
#        scripts/format.sh --check  only say which files differ (exit 1)
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -name '*.cpp' -o -name '*.h' -not -path './build/*')
if [ "${1:-}" = "--check" ]; then
  exec clang-format --dry-run --Werror "${files[@]}"
fi
clang-format -i "${files[@]}"
