#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Quillora needs.
# Only what is missing is installed; works as root or through sudo.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config ccache
  # Qt
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svgwidgets6 libgl-dev
  # lrelease: compiles the program's own translation of the Qt dialogs it shows
  qt6-l10n-tools
  # imaging
  libjpeg62-turbo-dev libpng-dev libtiff-dev zlib1g-dev libgif-dev
  libpoppler-qt6-dev libwmf-dev libemf2svg-dev
  # devices, network, printing, crash reports
  libsane-dev libsane1 libcurl4-openssl-dev libcdio-dev libiso9660-dev libcups2-dev libminizip-dev
  # fonts that measure like the Windows fonts designs name
  fonts-liberation2 fonts-dejavu-core fontconfig
  # locale sources (tests build a decimal-comma locale with localedef)
  locales
  # the desktop icons of the commands; a virtual X server for the windows under Xvfb
  adwaita-icon-theme xvfb xauth xdotool xclip
  # tests and benchmarks (glabels-data: the label-sheet database the shipped layouts are checked against)
  glabels-data
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # tests make ISO 9660 images
  xorriso
  # exported pictures are read back by another program's reader (metafiles by emf2svg's)
  imagemagick emf2svg
  # a private print scheduler for the printing tests, and PDF tools to read what it printed
  cups-daemon cups-client cups-filters poppler-utils
  # the file association: checking the desktop entry, the MIME database and the default handler;
  # gio is the opener xdg-open uses on a desktop that reads the MIME database
  desktop-file-utils shared-mime-info xdg-utils libglib2.0-bin
  # what the program looks up in the file system at start (the icon look-ups)
  strace
)

# --fuzz: also the compiler and the libFuzzer runtime of the fuzz build (README, "Fuzzing").
if [ "${1:-}" = "--fuzz" ]; then
  PACKAGES+=(clang libclang-rt-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "install-deps: missing packages (${missing[*]}) and no root rights" >&2; exit 1
  fi
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
