#!/usr/bin/env bash
# Builds the tree with AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize/ and runs
# the whole test suite there. Every report stops the test that caused it, so the suite passes only
# with no findings. Extra arguments go to ctest (e.g. -R Canvas).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$(pwd)"
BUILD_DIR="${QUILLORA_SANITIZE_DIR:-build-sanitize}"
JOBS="${QUILLORA_JOBS:-$(nproc)}"
scripts/install-deps.sh
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLORA_SANITIZE=ON \
        -DQUILLORA_BUILD_BENCH=OFF
fi
cmake --build "$BUILD_DIR" --parallel "$JOBS"
# Leaks inside system libraries (fontconfig, GLib, ...) are theirs; tests/sanitize/lsan.supp names
# each with its library. Nothing of this tree is ever suppressed.
# No strict_string_checks: it takes every string argument for a terminated string, also where a
# length bounds it (strndup), and so stops system libraries that are right (the X keyboard
# library's strndup of an atom name).
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=0:check_initialization_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$ROOT/tests/sanitize/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
# The program built so runs several times slower: tests that start it wait four times as long.
export QUILLORA_TEST_TIME_SCALE="${QUILLORA_TEST_TIME_SCALE:-4}"
cd "$BUILD_DIR"
ctest -j"$JOBS" --timeout 1800 --output-on-failure "$@"
