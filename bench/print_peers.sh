#!/usr/bin/env bash
# Printing and opening side by side with glabels (glabels-3-batch), on the same machine in the
# same run, the same content given to both:
#   sheet   an A4 sheet of two disc labels, each covered by a 3000 x 3000 photo, printed to PDF
#           (ours at 600 dpi, lossless);
#   cover   the ordinary cover-art sheet: the same two discs, each covered by a 1500 x 1500
#           JPEG with a title text over it;
#   texts   a design of N texts (1,000 / 5,000 / 10,000), each with its own two lines: our open
#           of the design (read, draw, paint in a shown window; bench/workspace/open_memory)
#           against glabels opening it and writing its one page (it has no open on its own, so
#           its figure is an upper bound of its open).
# Reports wall time, processor time and peak resident memory (/usr/bin/time -v), best of $RUNS,
# and the PDF's size.
#
#   bench/print_peers.sh [WORKDIR]      (RUNS=3 by default; BUILD_DIR=build; TEXTS="1000 5000 10000")
#
# TOOL_DIR=/path/to/build measures another build of our side (say, of an older commit).
# glabels is installed with apt-get when missing; it is needed for this measurement only.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/support/peers.sh
. bench/support/peers.sh
TOP=$(pwd)
BUILD_DIR="${BUILD_DIR:-build}"
RUNS="${RUNS:-3}"
TEXTS="${TEXTS:-1000 5000 10000}"
WORK="${1:-${TMPDIR:-/tmp}/quillora-print-peers}"
mkdir -p "$WORK"

need=()
command -v glabels-3-batch >/dev/null || need+=(glabels)
[ -x /usr/bin/time ] || need+=(time)
install_missing "${need[@]}"

if [ -z "${TOOL_DIR:-}" ]; then
  cmake --build "$BUILD_DIR" --parallel 3 --target print_peer_tool open_memory >&2
  TOOL_DIR="$TOP/$BUILD_DIR"
fi
TOOL="$TOOL_DIR/bench/print_peers/print_peer_tool"
OPEN="$TOOL_DIR/bench/workspace/open_memory"

cd "$WORK"
[ -s cover.png ] || "$TOOL" photo 3000 3000 cover.png
[ -s cover.jpg ] || "$TOOL" photo 1500 1500 cover.jpg

# glabels documents: the A4 two-up disc template from its own template files, with the cover
# picture over each disc; and N texts on a one-label sheet.
python3 - "$TEXTS" <<'PY'
import glob, re, sys, xml.etree.ElementTree as ET
ns = '{http://glabels.org/xmlns/3.0/}'
def find_template(want):
    for path in sorted(glob.glob('/usr/share/libglabels-3.0/templates/*-templates.xml')):
        root = ET.parse(path).getroot()
        for t in root.iter():
            if not t.tag.endswith('Template') or t.tag.endswith('Glabels-templates'):
                continue
            if want(t):
                return t
    raise SystemExit('no matching glabels template')
def pt(v):
    m = re.match(r'([0-9.]+)\s*(pt|in|mm|cm)?', v)
    f = {'pt': 1, 'in': 72, 'mm': 72 / 25.4, 'cm': 72 / 2.54, None: 1}[m.group(2)]
    return float(m.group(1)) * f
def layouts(t):
    return [l for l in t.iter() if l.tag.endswith('Layout')]
def two_discs(t):
    if t.get('size') != 'A4':
        return False
    cd = [c for c in t if c.tag.endswith('Label-cd')]
    return cd and sum(int(l.get('nx')) * int(l.get('ny')) for l in layouts(t)) == 2
def xml_template(t):
    s = ET.tostring(t, encoding='unicode')
    return re.sub(r'\s*xmlns(:\w+)?="[^"]*"', '', s).replace('ns0:', '')
disc = find_template(two_discs)
cd = [c for c in disc if c.tag.endswith('Label-cd')][0]
r = pt(cd.get('radius'))
head = '<?xml version="1.0"?>\n<Glabels-document xmlns="http://glabels.org/xmlns/3.0/">\n'
with open('sheet.glabels', 'w') as f:
    f.write(head + xml_template(disc) + '\n<Objects id="0" rotate="False">\n')
    f.write(f'<Object-image x="0pt" y="0pt" w="{2*r}pt" h="{2*r}pt" src="cover.png" '
            'lock_aspect_ratio="False" a0="1" a1="0" a2="0" a3="1" a4="0" a5="0"/>\n')
    f.write('</Objects>\n</Glabels-document>\n')
with open('cover.glabels', 'w') as f:
    f.write(head + xml_template(disc) + '\n<Objects id="0" rotate="False">\n')
    f.write(f'<Object-image x="0pt" y="0pt" w="{2*r}pt" h="{2*r}pt" src="cover.jpg" '
            'lock_aspect_ratio="False" a0="1" a1="0" a2="0" a3="1" a4="0" a5="0"/>\n')
    f.write(f'<Object-text x="{r/2}pt" y="{2*r/5}pt" w="{r}pt" h="{0.4*72}pt" '
            'justify="Left" valign="Top" auto_shrink="False" a0="1" a1="0" a2="0" a3="1" '
            'a4="0" a5="0"><Span font_family="Sans" font_size="10" font_weight="normal" '
            'font_italic="False" color="0x000000ff" line_spacing="1">'
            'Summer Sessions 2026</Span></Object-text>\n')
    f.write('</Objects>\n</Glabels-document>\n')
print('glabels sheet:', disc.get('brand'), disc.get('part'), file=sys.stderr)
for n in sys.argv[1].split():
    n = int(n)
    with open(f'texts{n}.glabels', 'w') as f:
        f.write(head + '<Template brand="User" part="Texts" size="A4" description="texts">'
                '<Label-rectangle id="0" width="595pt" height="842pt" round="0pt">'
                '<Layout nx="1" ny="1" x0="0pt" y0="0pt" dx="595pt" dy="842pt"/>'
                '</Label-rectangle></Template>\n<Objects id="0" rotate="False">\n')
        for i in range(n):
            col, row = i % 25, i // 25
            f.write(f'<Object-text x="{col * 16 * 0.75}pt" y="{row * 12 * 0.75}pt" w="45pt" h="15pt" '
                    'justify="Left" valign="Top" auto_shrink="False" a0="1" a1="0" a2="0" a3="1" '
                    'a4="0" a5="0"><Span font_family="Sans" font_size="4" font_weight="normal" '
                    'font_italic="False" color="0x000000ff" line_spacing="1">'
                    f'Track {i + 1}\nArtist name {i % 7}</Span></Object-text>\n')
        f.write('</Objects>\n</Glabels-document>\n')
PY
for n in $TEXTS; do [ -s "texts$n.qdl" ] || "$TOOL" texts "$n" "texts$n.qdl"; done

export QT_QPA_PLATFORM=offscreen
echo
echo "Printing and opening on $(nproc) cores, $(date -u '+%Y-%m-%d %H:%M UTC'), best of $RUNS runs," \
  "load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "peer: glabels $(dpkg-query -W -f='${Version}' glabels 2>/dev/null)"
echo
printf '| %-14s | %-8s | %7s | %7s | %8s | %10s |\n' input program "wall s" "cpu s" "peak MiB" "PDF bytes"
printf '|%s|\n' "----------------|----------|---------|---------|----------|------------"
# Measures a command into wall, cpu and rss; a command that fails ends the comparison.
measured() {
  local status
  read -r wall cpu rss status < <(measure "$@")
  [ "$status" -eq 0 ] || { cat run.err >&2; exit 1; }
}
row() {
  printf '| %-14s | %-8s | %7.2f | %7.2f | %8d | %10s |\n' "$1" "$2" "$3" "$4" "$5" "$6"
}
measured "$TOOL" sheet cover.png ours.pdf
row "sheet" quillora "$wall" "$cpu" "$rss" "$(stat -c %s ours.pdf)"
ours_note=$(cat run.err | grep print_s || true)
measured glabels-3-batch -o peer.pdf sheet.glabels
row "sheet" glabels "$wall" "$cpu" "$rss" "$(stat -c %s peer.pdf)"
measured "$TOOL" cover cover.jpg ours-cover.pdf
row "cover" quillora "$wall" "$cpu" "$rss" "$(stat -c %s ours-cover.pdf)"
cover_note=$(cat run.err | grep print_s || true)
measured glabels-3-batch -o peer-cover.pdf cover.glabels
row "cover" glabels "$wall" "$cpu" "$rss" "$(stat -c %s peer-cover.pdf)"
notes=()
for n in $TEXTS; do
  measured "$OPEN" "texts$n.qdl"
  row "open $n texts" quillora "$wall" "$cpu" "$rss" "-"
  notes+=("open $n texts: $(cat run.out)")
  measured glabels-3-batch -o "texts$n.pdf" "texts$n.glabels"
  row "open $n texts" glabels "$wall" "$cpu" "$rss" "$(stat -c %s "texts$n.pdf")"
done
echo
echo "Our sheet (last run): $ours_note"
echo "Our cover (last run): $cover_note"
for n in "${notes[@]}"; do echo "  $n"; done
