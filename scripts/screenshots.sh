#!/usr/bin/env bash
# Builds what is missing, starts the program's windows under a virtual X server with a sample
# design and writes a PNG of the main window, its menus and every dialog it opens into a
# folder (default: screenshots/). Also runs the controls gallery when it is built.
#   scripts/screenshots.sh [output folder] [design file]
set -euo pipefail
cd "$(dirname "$0")/.."
OUT="${1:-screenshots}"
DESIGN="${2:-resources/Templates/Jewel Case.vpz}"
BUILD_DIR="${QUILLORA_BUILD_DIR:-build}"
./scripts/install-deps.sh
./scripts/build.sh --target quillora_screenshots
if [ -f "$BUILD_DIR/build.ninja" ] && ninja -C "$BUILD_DIR" -t targets all 2>/dev/null | grep -q '^quillora_gallery:'; then
  ./scripts/build.sh --target quillora_gallery
fi
mkdir -p "$OUT"
OUT="$(cd "$OUT" && pwd)"
# A private home, so the pictures show a first start and nothing of the user's settings changes.
HOME_DIR="$(mktemp -d)"
trap 'rm -rf "$HOME_DIR"' EXIT
export HOME="$HOME_DIR" XDG_CONFIG_HOME="$HOME_DIR/.config" XDG_DATA_HOME="$HOME_DIR/.local/share"
export XDG_RUNTIME_DIR="$HOME_DIR/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 1400x1000x24" "$BUILD_DIR/app/quillora_screenshots" --out "$OUT" "$DESIGN"
GALLERY="$(find "$BUILD_DIR" -type f -name quillora_gallery -perm -u+x 2>/dev/null | head -n 1)"
if [ -n "$GALLERY" ]; then
  xvfb-run -a -s "-screen 0 1400x1000x24" "$GALLERY" --out "$OUT/gallery"
fi
echo "screenshots in $OUT"
