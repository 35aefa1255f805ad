#!/usr/bin/env bash
# Installs every Debian package the program, its tests and its benchmarks need
# on Debian 12 (bookworm) or 13 (trixie) (with --packaging, also what
# scripts/package.sh needs). Safe to run again: apt-get skips what is already there.
set -euo pipefail

# The release decides the names where the two differ; a later release is taken as 13.
. /etc/os-release
release=${VERSION_CODENAME:-bookworm}

packages=(
  # build
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev-tools
  qt6-webengine-dev qt6-webengine-dev-tools qt6-declarative-dev
  qt6-multimedia-dev qt6-svg-dev libqt6svg6 libqt6opengl6-dev libgl-dev
  libqt6sql6-sqlite libqt6sql6-psql libpq-dev
  libjpeg62-turbo-dev libsodium-dev
  mdbtools-dev libgmime-3.0-dev libwmf-dev libemf2svg-dev libxcb1-dev
  # libwmf's link flags name -lexpat, which libwmf-dev does not bring
  libexpat1-dev
  libxlsxwriter-dev zlib1g-dev
  # run (the package's Depends name the same, in packaging/CMakeLists.txt)
  qt6-qpa-plugins qt6-image-formats-plugins libqt6webenginecore6-bin
  fluid-soundfont-gm
  # MIDI rendered to sound where Qt's media back end has no synthesiser (Qt 6.8;
  # on Debian 12 only its tests use it)
  fluidsynth
  qt6-translations-l10n
  fonts-dejavu-core fonts-liberation
  # libwmf draws no metafile without its fonts (only a Recommends of libwmf)
  fonts-urw-base35
  # tests; openbox stacks the windows that stay on top, xprop reads window properties
  xvfb xauth xdotool poppler-utils sqlite3 openbox x11-utils
  unzip
  # tests and benchmarks of a course on a server: a private server they start themselves
  postgresql
  # tests and benchmarks with a screen reader's desktop: the session and accessibility
  # buses (AT-SPI) they start themselves, and keyboard layouts switched on the test display
  dbus-daemon at-spi2-core x11-xkb-utils
  # the check of the desktop entry and the AppStream metainfo
  desktop-file-utils appstream
  # QtTest prints the stacks of a test that crashes or hangs with it
  gdb
)
if [ "$release" = bookworm ]; then
  packages+=(
    # Qt 6.4 plays media through GStreamer, MIDI with its FluidSynth plugin
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
    gstreamer1.0-libav
  )
else
  packages+=(
    # xlsxwriter.pc requires minizip and libcrypto, which libxlsxwriter-dev does not bring
    libminizip-dev libssl-dev
    # Qt 6.8 keeps the SVG icon engine and image plugin apart from the library
    qt6-svg-plugins
  )
fi
# scripts/package.sh: dpkg-shlibdeps (and file, which CPack asks) and the package's checker
if [ "${1:-}" = --packaging ]; then
  packages+=(dpkg-dev file lintian)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
