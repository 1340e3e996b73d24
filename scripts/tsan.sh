#!/usr/bin/env bash
# The threaded parts under ThreadSanitizer: builds the CAD library, its
# drawing window and the platform with -fsanitize=thread into build-tsan/
# and runs their test programs.  A race report, or a change made under a
# reader (the drawing's check, on in every build), fails the run.  scripts/test.sh runs it after the main
# tests.  Usage: scripts/tsan.sh [ctest arguments...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-tsan"
programs=(cad_tests cad_window_tests platform_tests)
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVIK_SANITIZE=thread \
    -DDRAVIK_BUILD_BENCH=OFF
fi
cmake --build "$build" -- "${programs[@]}"
# halt_on_error: the first report ends the test program, whose case fails;
# the suppressions name what lies outside the project, each with its reason.
export TSAN_OPTIONS="suppressions=$top/scripts/tsan.supp halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
export QT_QPA_PLATFORM=offscreen
# Every case of the CAD's programs; of the platform's, those with threads of
# their own (the runner's signal thread, writers taking turns): the rest
# measure memory, which the sanitizer's allocator changes.
pattern="^(cad_tests/|cad_window_tests/|platform_tests/(RunStop|WriterTurn)\\.)"
# Kernels that lay out memory more randomly than this compiler's
# ThreadSanitizer knows stop it at start ("unexpected memory mapping"):
# the tests run with the layout fixed where the kernel allows it.
fixed=()
if setarch "$(uname -m)" -R true 2>/dev/null; then fixed=(setarch "$(uname -m)" -R); fi
"${fixed[@]}" ctest --test-dir "$build" -R "$pattern" --output-on-failure -j"$(nproc)" --timeout 900 "$@"
