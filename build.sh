#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Kelmo with the sample issue, and
# then opens the issue (./build.sh run), runs every test (./build.sh test) or
# makes the Debian package (./build.sh package).
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libopenmpt-dev libfreetype-dev libpng-dev libjpeg62-turbo-dev libimagequant-dev
  fonts-dejavu-core
  xvfb xauth xdotool x11-utils openbox imagemagick sox
  ncompress valgrind clang-14 libclang-rt-14-dev libgumbo-dev
  desktop-file-utils dpkg-dev file groff-base lintian
)
# For the browser: the compiler, and the browser and Python of its tests.
WEB_PACKAGES=(emscripten chromium python3)

# Installs what is missing of the lists given (PACKAGES by default).
install_packages() {
  local missing=()
  [ $# -eq 0 ] && set -- "${PACKAGES[@]}"
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

jobs() { nproc 2>/dev/null || echo 2; }

build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$(jobs)"
}

case "${1:-}" in
  run)
    shift
    install_packages
    build build
    cd build/magazine/issue
    exec ../../kelmo "$@"
    ;;
  test)
    install_packages "${PACKAGES[@]}" "${WEB_PACKAGES[@]}"
    build build
    ctest --test-dir build -j "$(jobs)" --output-on-failure
    # The same tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
    build build-asan -DKELMO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
    ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan -j "$(jobs)" --output-on-failure
    ;;
  build)
    install_packages
    build build
    ;;
  package)
    install_packages
    build build
    (cd build && cpack -G DEB)
    ;;
  *)
    echo "usage: ./build.sh run [switches] | test | build | package" >&2
    exit 2
    ;;
esac
