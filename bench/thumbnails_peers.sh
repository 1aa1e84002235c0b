#!/usr/bin/env bash
# Thumbnails of a folder of camera photos, side by side with libvips' vipsthumbnail and
# ImageMagick's -thumbnail, on the same machine in the same run and the same folder: COUNT
# photos of 4000 x 3000 (12 megapixels, quality 90, written once by our writer into WORKDIR),
# fitted into 96 x 96. Reports, best of $RUNS, the time until the first screen (the first FIRST
# pictures in name order) and until every thumbnail is made:
# - ours: the image browser's loader (worker threads, DCT-scaled JPEG decoding), without the
#   disk cache, and again with a warm disk cache;
# - vipsthumbnail (shrink-on-load) and ImageMagick with and without the jpeg:size hint (which
#   lets its JPEG reader scale while decoding), each over the FIRST files and over all files.
#
#   bench/thumbnails_peers.sh [WORKDIR]     (COUNT=200 FIRST=20 RUNS=3 BUILD_DIR=build)
#
# The peers are installed with apt-get when missing; they are needed for this measurement only.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/support/peers.sh
. bench/support/peers.sh
TOP=$(pwd)
BUILD_DIR="${BUILD_DIR:-build}"
RUNS="${RUNS:-3}"
COUNT="${COUNT:-200}"
FIRST="${FIRST:-20}"
WORK="${1:-${TMPDIR:-/tmp}/quillora-thumbnail-peers}"
mkdir -p "$WORK"

need=()
command -v vipsthumbnail >/dev/null || need+=(libvips-tools)
command -v mogrify >/dev/null || need+=(imagemagick)
install_missing "${need[@]}"

if [ -z "${TOOL:-}" ]; then
  QUILLORA_JOBS="${QUILLORA_JOBS:-3}" ./scripts/build.sh --target thumbnail_peer_tool >&2
  TOOL="$TOP/$BUILD_DIR/bench/thumbnails/thumbnail_peer_tool"
fi

PHOTOS="$WORK/photos"
"$TOOL" photos "$PHOTOS" "$COUNT" 4000 3000
mapfile -t ALL < <(cd "$PHOTOS" && ls -1 photo_*.jpg | sort | head -n "$COUNT")
FIRSTS=("${ALL[@]:0:$FIRST}")

# Best wall time in milliseconds of RUNS runs of a command (output thrown away).
best_ms() {
  local best=""
  for _ in $(seq "$RUNS"); do
    rm -rf "$WORK/out" && mkdir -p "$WORK/out"
    local start end ms
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

# Ours: the best of RUNS for each figure.
ours() {
  local cache="$1" bf="" ba="" line f a
  for _ in $(seq "$RUNS"); do
    [ "$cache" = cold ] && line=$("$TOOL" run "$PHOTOS" 96 "$FIRST") \
                        || line=$("$TOOL" run "$PHOTOS" 96 "$FIRST" "$WORK/cache")
    f=$(sed -n "s/.*first${FIRST}_ms=\([0-9]*\).*/\1/p" <<<"$line")
    a=$(sed -n 's/.*all_ms=\([0-9]*\).*/\1/p' <<<"$line")
    if [ -z "$bf" ] || [ "$f" -lt "$bf" ]; then bf=$f; fi
    if [ -z "$ba" ] || [ "$a" -lt "$ba" ]; then ba=$a; fi
  done
  echo "$bf $ba"
}

vips() { (cd "$PHOTOS" && vipsthumbnail --size 96x96 -o "$WORK/out/%s.png" "$@"); }
magick_hint() { (cd "$PHOTOS" && mogrify -path "$WORK/out" -format png -define jpeg:size=192x192 -thumbnail 96x96 "$@"); }
magick_plain() { (cd "$PHOTOS" && mogrify -path "$WORK/out" -format png -thumbnail 96x96 "$@"); }

echo "folder: $COUNT photos of 4000 x 3000, $(du -sh "$PHOTOS" | cut -f1); first screen = $FIRST; $(nproc) processors; best of $RUNS"
printf '%-38s %12s %12s\n' "program" "first (ms)" "all (ms)"
read -r f a < <(ours cold)
printf '%-38s %12s %12s\n' "ours, no disk cache" "$f" "$a"
rm -rf "$WORK/cache"
"$TOOL" run "$PHOTOS" 96 "$FIRST" "$WORK/cache" >/dev/null
read -r f a < <(ours warm)
printf '%-38s %12s %12s\n' "ours, warm disk cache" "$f" "$a"
printf '%-38s %12s %12s\n' "vipsthumbnail $(vipsthumbnail --vips-version 2>/dev/null | head -1 | awk '{print $2}')" \
  "$(best_ms vips "${FIRSTS[@]}")" "$(best_ms vips "${ALL[@]}")"
printf '%-38s %12s %12s\n' "ImageMagick -thumbnail, jpeg:size" \
  "$(best_ms magick_hint "${FIRSTS[@]}")" "$(best_ms magick_hint "${ALL[@]}")"
printf '%-38s %12s %12s\n' "ImageMagick -thumbnail" \
  "$(best_ms magick_plain "${FIRSTS[@]}")" "$(best_ms magick_plain "${ALL[@]}")"
