#!/usr/bin/env bash
# Installs what the console needs to build, run and test on Debian 12, then builds it.
# Sourced by ./run and ./test; safe to run again: it only installs what is missing and the
# build is incremental.
set -euo pipefail

TAVENRA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TAVENRA_BUILD="${TAVENRA_BUILD:-$TAVENRA_ROOT/build}"

tavenra_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-serialport-dev qt6-charts-dev libqt6sql6-sqlite libgl-dev
  # Qt Charts' CMake package needs Qt OpenGL, which qt6-base-dev only recommends.
  libqt6opengl6-dev
  libssl-dev sqlite3
  # Argon2id for the login password.
  libsodium-dev
  # The style check of ./test.
  clang-format git
  # The fuzz targets: clang with its libFuzzer and sanitizer runtimes.
  clang libclang-rt-14-dev
  # Chinese faces: a plain one for the interface and the printed records, and a Kai-style
  # one for the splash and the projection window.
  fonts-wqy-microhei fonts-arphic-ukai
  # Qt's own texts (the standard buttons of message boxes and dialogs) in Chinese.
  qt6-translations-l10n
  # The tests read the exported PDF files back (pdftotext, pdffonts, pdftoppm).
  poppler-utils
  # The tests check the exports' signatures with Debian's own minisign, as anyone given an
  # export and the console's public key would.
  minisign
  # The room display: Qt WebSockets for its stream of changes, libqrencode for the QR code of
  # its address.
  qt6-websockets-dev libqrencode-dev
  # Its tests: the page in headless Chromium (driven by Selenium), and Debian's nginx in front
  # of it with the example configuration of README.
  chromium chromium-driver python3-selenium nginx
)

tavenra_install_packages() {
  local missing=()
  for p in "${tavenra_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# tavenra_configure <build folder> [cmake options...]: a new folder is configured, an existing
# one takes the options given (the cache keeps the rest). A new folder is built from scratch,
# so it is a unity build: the sources of each library and test area compiled in batches of
# eight, which takes a third off a whole build (a folder configured by hand is not, and
# rebuilds one file at a time).
tavenra_configure() {
  local dir="$1"
  shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$TAVENRA_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_UNITY_BUILD=ON "$@"
  elif [ $# -gt 0 ]; then
    cmake -S "$TAVENRA_ROOT" -B "$dir" "$@" >/dev/null
  fi
}

tavenra_build() {
  tavenra_configure "$TAVENRA_BUILD" ${TAVENRA_CMAKE_ARGS:-}
  cmake --build "$TAVENRA_BUILD"
}

tavenra_install_packages
tavenra_build
