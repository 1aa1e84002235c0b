#!/usr/bin/env bash
# JPEG decoding side by side with libjpeg-turbo's own djpeg, on the same machine in the same run
# and the same file: a detailed 24-megapixel photo written at quality 90 (4:2:0). Both decode
# with the accurate integer transform and smooth upsampling; djpeg writes its PPM to /dev/null
# row by row, ours decodes into the picture as the program does when it loads a photo. Reports
# wall time, user and system processor time, minor page faults and peak resident memory of each
# program (/usr/bin/time -v), best of $RUNS, and whether both give the same pixels.
#
#   bench/jpeg_peers.sh [WORKDIR]      (RUNS=5 by default; BUILD_DIR=build)
#
# TOOL=/path/to/jpeg_peer_tool measures another build of our side (say, of an older commit)
# instead of building this tree's. Our line is followed by the decoder's own figures: the time,
# processor time and page faults of decoding alone, without starting the program and reading
# the file.
#
# The peers are installed with apt-get when missing; they are needed for this measurement only.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/support/peers.sh
. bench/support/peers.sh
TOP=$(pwd)
BUILD_DIR="${BUILD_DIR:-build}"
RUNS="${RUNS:-5}"
WORK="${1:-${TMPDIR:-/tmp}/quillora-jpeg-peers}"
mkdir -p "$WORK"

need=()
command -v djpeg >/dev/null || need+=(libjpeg-turbo-progs)
[ -x /usr/bin/time ] || need+=(time)
install_missing "${need[@]}"

if [ -z "${TOOL:-}" ]; then
  QUILLORA_JOBS="${QUILLORA_JOBS:-3}" ./scripts/build.sh --target jpeg_peer_tool >&2
  TOOL="$TOP/$BUILD_DIR/bench/jpeg_peers/jpeg_peer_tool"
fi

cd "$WORK"
[ -s photo.jpg ] || "$TOOL" photo 6000 4000 photo.jpg 90

# Runs a command RUNS times under /usr/bin/time -v; prints "wall_s user_s sys_s faults maxrss_MiB"
# (best wall, best user and system time, fewest faults, largest peak).
measure_decode() {
  local best_wall="" best_user="" best_sys="" best_faults="" peak=0
  for _ in $(seq "$RUNS"); do
    local start end wall user sys faults rss
    start=$(date +%s%N)
    /usr/bin/time -v -o time.txt "$@" >/dev/null 2>run.err
    end=$(date +%s%N)
    wall=$(awk "BEGIN {print ($end - $start) / 1e9}")  # finer than time's hundredths
    user=$(awk -F': ' '/User time/ {print $2}' time.txt)
    sys=$(awk -F': ' '/System time/ {print $2}' time.txt)
    faults=$(awk -F': ' '/Minor \(reclaiming a frame\) page faults/ {print $2}' time.txt)
    rss=$(awk -F': ' '/Maximum resident set size/ {printf "%.0f", $2 / 1024}' time.txt)
    if [ -z "$best_wall" ] || awk "BEGIN {exit !($wall < $best_wall)}"; then best_wall=$wall; fi
    if [ -z "$best_user" ] || awk "BEGIN {exit !($user < $best_user)}"; then best_user=$user; fi
    if [ -z "$best_sys" ] || awk "BEGIN {exit !($sys < $best_sys)}"; then best_sys=$sys; fi
    if [ -z "$best_faults" ] || [ "$faults" -lt "$best_faults" ]; then best_faults=$faults; fi
    [ "$rss" -gt "$peak" ] && peak=$rss
  done
  echo "$best_wall $best_user $best_sys $best_faults $peak"
}

echo
echo "JPEG decoding of a $(stat -c %s photo.jpg)-byte 6000 x 4000 photo on $(nproc) cores," \
     "$(date -u '+%Y-%m-%d %H:%M UTC'), best of $RUNS runs"
echo "peer: djpeg of libjpeg-turbo $(dpkg-query -W -f='${Version}' libjpeg-turbo-progs 2>/dev/null)"
echo
printf '| %-8s | %7s | %7s | %7s | %8s | %8s | %-9s |\n' decoder "wall s" "user s" "sys s" faults \
  "peak MiB" "wall/djpeg"
printf '|%s|\n' "----------|---------|---------|---------|----------|----------|-----------"
read -r dwall duser dsys dfaults drss < <(measure_decode djpeg -dct int -ppm -outfile /dev/null photo.jpg)
read -r qwall quser qsys qfaults qrss < <(measure_decode "$TOOL" decode photo.jpg)
own=$(cat run.err)
printf '| %-8s | %7.3f | %7.3f | %7.3f | %8d | %8d | %-10s |\n' djpeg "$dwall" "$duser" "$dsys" \
  "$dfaults" "$drss" "1.00"
printf '| %-8s | %7.3f | %7.3f | %7.3f | %8d | %8d | %-10s |\n' quillora "$qwall" "$quser" "$qsys" \
  "$qfaults" "$qrss" "$(awk "BEGIN {printf \"%.2f\", $qwall / $dwall}")"
echo
echo "Our decoder alone (last run): $own"

# The same pixels: djpeg's PPM against ours.
djpeg -dct int -ppm -outfile djpeg.ppm photo.jpg
"$TOOL" decode photo.jpg ours.ppm 2>/dev/null
if cmp -s djpeg.ppm ours.ppm; then echo "pixels: same as djpeg"; else echo "pixels: DIFFERENT from djpeg"; fi
rm -f djpeg.ppm ours.ppm
