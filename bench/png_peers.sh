#!/usr/bin/env bash
# PNG writing side by side with libpng (through ImageMagick) and libvips, on the same machine in
# the same run: a detailed 24-megapixel photo and a busy label rendered at 600 dpi, each written
# at zlib level 2 and 6. Reports file size, the zlib stream's size (IDAT bytes), wall time,
# processor time and peak resident memory of each program (/usr/bin/time -v), best of $RUNS.
#
#   bench/png_peers.sh [WORKDIR]      (RUNS=3 by default; BUILD_DIR=build)
#
# TOOL=/path/to/png_peer_tool measures another build of our side (say, of an older commit)
# instead of building this tree's. Our own line is followed by the writer's own figures: the
# time and processor time of writing alone and the peak memory above the picture it writes.
#
# The peers are installed with apt-get when missing; they are needed for this measurement only.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/support/peers.sh
. bench/support/peers.sh
TOP=$(pwd)
BUILD_DIR="${BUILD_DIR:-build}"
RUNS="${RUNS:-3}"
WORK="${1:-${TMPDIR:-/tmp}/quillora-png-peers}"
mkdir -p "$WORK"

need=()
[ -x /usr/bin/convert ] || need+=(imagemagick)
command -v vips >/dev/null || need+=(libvips-tools)
[ -x /usr/bin/time ] || need+=(time)
install_missing "${need[@]}"
CONVERT=/usr/bin/convert

if [ -z "${TOOL:-}" ]; then
  QUILLORA_JOBS="${QUILLORA_JOBS:-3}" ./scripts/build.sh --target png_peer_tool >&2
  TOOL="$TOP/$BUILD_DIR/bench/png_peers/png_peer_tool"
fi

cd "$WORK"
[ -s photo.ppm ] || "$TOOL" photo 6000 4000 photo.ppm
[ -s label.ppm ] || "$TOOL" label label.ppm 2>/dev/null
for pic in photo label; do
  [ -s "$pic.v" ] || vips copy "$pic.ppm" "$pic.v"
done

# The bytes of the IDAT chunks of a PNG file.
idat_bytes() {
  python3 - "$1" <<'EOF'
import struct, sys
d = open(sys.argv[1], 'rb').read()
at, total = 8, 0
while at + 8 <= len(d):
    n, t = struct.unpack('>I4s', d[at:at + 8])
    if t == b'IDAT':
        total += n
    at += 12 + n
print(total)
EOF
}

# Checks that a PNG file holds exactly the pixels of the PPM file (decoded by ImageMagick).
same_pixels() {
  python3 - "$1" "$2" "$CONVERT" <<'EOF'
import subprocess, sys
png, ppm, convert = sys.argv[1:4]
raw = open(ppm, 'rb').read()
fields, at = [], 0
while len(fields) < 4:
    while raw[at:at + 1].isspace():
        at += 1
    start = at
    while not raw[at:at + 1].isspace():
        at += 1
    fields.append(raw[start:at])
pixels = raw[at + 1:]
got = subprocess.run([convert, png, '-depth', '8', 'rgb:-'], capture_output=True, check=True).stdout
print('same' if got == pixels else 'DIFFERENT')
EOF
}

echo
echo "PNG writing on $(nproc) cores, $(date -u '+%Y-%m-%d %H:%M UTC'), best of $RUNS runs"
echo "peers: $($CONVERT -version | head -1 | cut -d' ' -f2-3), libpng $(dpkg-query -W -f='${Version}' libpng16-16 2>/dev/null), $(vips --version)"
echo
printf '| %-6s | %-5s | %-30s | %12s | %12s | %7s | %7s | %8s | %-6s |\n' \
  picture level writer "file bytes" "IDAT bytes" "wall s" "cpu s" "peak MiB" pixels
printf '|%s|\n' "--------|-------|--------------------------------|--------------|--------------|---------|---------|----------|--------"
notes=()
for pic in photo label; do
  for level in 2 6; do
    declare -A cmds=(
      ["quillora"]="$TOOL encode $pic.ppm out-q.png $level"
      ["imagemagick -quality ${level}5"]="$CONVERT $pic.ppm -quality ${level}5 out-im.png"
      ["imagemagick filter=5"]="$CONVERT $pic.ppm -define png:compression-level=$level -define png:compression-filter=5 out-imf.png"
      ["vips --filter all"]="vips pngsave $pic.v out-v.png --compression $level --filter all"
    )
    for writer in "quillora" "imagemagick -quality ${level}5" "imagemagick filter=5" "vips --filter all"; do
      cmd=${cmds[$writer]}
      out=$(echo "$cmd" | awk '{for (i = 1; i <= NF; i++) if ($i ~ /\.png$/) print $i}')
      # shellcheck disable=SC2086
      read -r wall cpu rss _ < <(measure $cmd)
      [ "$writer" = quillora ] && notes+=("$pic level $level: $(cat run.err)")
      printf '| %-6s | %-5s | %-30s | %12d | %12d | %7.2f | %7.2f | %8d | %-6s |\n' \
        "$pic" "$level" "$writer" "$(stat -c %s "$out")" "$(idat_bytes "$out")" "$wall" "$cpu" \
        "$rss" "$(same_pixels "$out" "$pic.ppm")"
    done
    unset cmds
  done
done
echo
echo "Our writer alone (last run; peak_MiB is the process's, rss_before_MiB holds the picture):"
for n in "${notes[@]}"; do echo "  $n"; done
