#!/usr/bin/env bash
# Configures (once) and builds the tree in build/. Shared by run.sh and test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${QUILLORA_BUILD_DIR:-build}"
JOBS="${QUILLORA_JOBS:-$(nproc)}"
# Clones and worktrees in other folders share compiled objects through ccache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}"
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$BUILD_DIR" --parallel "$JOBS" "$@"
