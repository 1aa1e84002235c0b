#!/usr/bin/env bash
# The export's enlargement side by side with ImageMagick and libvips, on the same machine in the
# same run: the DVD box part rendered at 600 dpi (6412 x 4475 pixels, with bleed) enlarged four
# times with a Lanczos 3 filter to 2400 dpi (25648 x 17900 pixels, 459 megapixels) and written
# as PNG (zlib level 2) and JPEG (quality 90). Reports file size, wall time, processor time and
# peak resident memory of each program (/usr/bin/time -v), best of $RUNS, and the written
# picture's size and resolution as identify reads them. The writer "export" is the program's
# whole export of the part at that resolution (rendering, enlargement and file in one run), the
# job the peers' enlargement of the rendered picture stands beside.
#
#   bench/export_peers.sh [WORKDIR]      (RUNS=1 by default; BUILD_DIR=build; FACTOR=4;
#                                         WRITERS="export quillora imagemagick vips";
#                                         DESIGN=FILE: the DVD box of a saved design instead,
#                                         e.g. "resources/Templates/DVD Cover.vpz")
#
# ImageMagick's system policy refuses pictures wider than 16,000 pixels; it runs here under a
# policy of this script's own (MAGICK_CONFIGURE_PATH) that allows the picture, with 2 GiB of
# memory and the rest of its pixel cache on disk in WORKDIR: expect minutes per file.
#
# The peers are installed with apt-get when missing; they are needed for this measurement only.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/support/peers.sh
. bench/support/peers.sh
TOP=$(pwd)
BUILD_DIR="${BUILD_DIR:-build}"
RUNS="${RUNS:-1}"
FACTOR="${FACTOR:-4}"
WRITERS="${WRITERS:-export quillora imagemagick vips}"
DPI=$((600 * FACTOR))
WORK="${1:-${TMPDIR:-/tmp}/quillora-export-peers}"
mkdir -p "$WORK"
# The rendered part is kept in WORK under a name of the design it comes from.
SRC=dvd600
if [ -n "${DESIGN:-}" ]; then
  DESIGN=$(realpath "$DESIGN")
  export DESIGN
  SRC="dvd600-$(basename "$DESIGN" | tr -c 'A-Za-z0-9\n' _)"
fi

need=()
[ -x /usr/bin/convert ] || need+=(imagemagick)
command -v vips >/dev/null || need+=(libvips-tools)
[ -x /usr/bin/time ] || need+=(time)
install_missing "${need[@]}"
CONVERT=/usr/bin/convert
IDENTIFY=/usr/bin/identify

QUILLORA_JOBS="${QUILLORA_JOBS:-3}" ./scripts/build.sh --target export_peer_tool >&2
TOOL="$TOP/$BUILD_DIR/bench/export_peers/export_peer_tool"

cd "$WORK"
[ -s "$SRC.ppm" ] || "$TOOL" dvd600 "$SRC.ppm"
[ -s "$SRC.v" ] || vips copy "$SRC.ppm" "$SRC.v"
mkdir -p policy cache
cat > policy/policy.xml <<POLICY
<policymap>
  <policy domain="resource" name="width" value="64KP"/>
  <policy domain="resource" name="height" value="64KP"/>
  <policy domain="resource" name="area" value="4GP"/>
  <policy domain="resource" name="memory" value="2GiB"/>
  <policy domain="resource" name="map" value="2GiB"/>
  <policy domain="resource" name="disk" value="16GiB"/>
  <policy domain="resource" name="temporary-path" value="$WORK/cache"/>
</policymap>
POLICY

read -r W H < <(head -c 64 "$SRC.ppm" | awk 'NR == 2 {print $1, $2}')
OW=$(awk "BEGIN {printf \"%d\", $W * $FACTOR + 0.5}")
OH=$(awk "BEGIN {printf \"%d\", $H * $FACTOR + 0.5}")
echo
echo "Enlarging ${W} x ${H} by $FACTOR to ${OW} x ${OH} (${DPI} dpi) on $(nproc) cores, $(date -u '+%Y-%m-%d %H:%M UTC'), best of $RUNS"
echo "peers: $($CONVERT -version | head -1 | cut -d' ' -f2-3), $(vips --version)"
echo
printf '| %-6s | %-12s | %12s | %7s | %7s | %8s | %-26s |\n' format writer "file bytes" "wall s" "cpu s" "peak MiB" "identify"
printf '|%s|\n' "--------|--------------|--------------|---------|---------|----------|----------------------------"
for ext in png jpg; do
  declare -A cmds=(
    ["export"]="$TOOL export out-e.$ext $DPI"
    ["quillora"]="$TOOL enlarge $SRC.ppm out-q.$ext $FACTOR $DPI"
    ["imagemagick"]="env MAGICK_CONFIGURE_PATH=$WORK/policy $CONVERT $SRC.ppm -filter Lanczos -resize ${OW}x${OH}! -units PixelsPerInch -density $DPI -quality $([ $ext = png ] && echo 25 || echo 90) out-im.$ext"
    ["vips"]="vips resize $SRC.v out-v.$ext[$([ $ext = png ] && echo compression=2 || echo Q=90)] $FACTOR --kernel lanczos3"
  )
  for writer in $WRITERS; do
    cmd=${cmds[$writer]}
    out=$(echo "$cmd" | grep -o "out-[a-z]*\.$ext" | head -1)
    rm -f "$out"
    # shellcheck disable=SC2086
    read -r wall cpu rss status < <(measure $cmd)
    if [ "$status" -ne 0 ] || [ ! -s "$out" ]; then
      printf '| %-6s | %-12s | %12s | %7.2f | %7.2f | %8d | %-26s |\n' "$ext" "$writer" "failed" \
        "$wall" "$cpu" "$rss" "$(head -c 60 run.err | tr '\n' ' ')"
      continue
    fi
    id=$(MAGICK_CONFIGURE_PATH="$WORK/policy" $IDENTIFY -units PixelsPerInch -format '%w x %h @ %x' "$out" 2>/dev/null | head -1)
    printf '| %-6s | %-12s | %12d | %7.2f | %7.2f | %8d | %-26s |\n' "$ext" "$writer" \
      "$(stat -c %s "$out")" "$wall" "$cpu" "$rss" "$id"
    rm -f "$out"
  done
  unset cmds
done
rm -rf cache/*
