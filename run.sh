#!/usr/bin/env bash
# Installs what is missing, builds and starts Quillora.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh --target quillora
exec "${QUILLORA_BUILD_DIR:-build}/app/quillora" "$@"
