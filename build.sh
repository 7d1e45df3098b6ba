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
  debhelper appstream shared-mime-info xdg-utils libfile-mimeinfo-perl
  gzip util-linux libc-bin
)
# The web reader (./build.sh web) and its tests in a real browser.
WEB_PACKAGES=(emscripten chromium firefox-esr pulseaudio python3)

# Installs what is missing of the lists given (PACKAGES by default).
install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

jobs() { nproc 2>/dev/null || echo 2; }

build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$(jobs)"
}

# The web reader in build-web/site, with the sample issue of the native build.
# Debian's emscripten runs its JavaScript optimiser with the first node on the
# path, which must see Debian's Node.js modules.
# With the audio part there (platform/web/audio.cmake and the script that
# builds libopenmpt for the browser), the reader plays the music.
build_web() {
  local root=$PWD audio=(-DKELMO_WEB_AUDIO=OFF)
  # The native build's web audio test shares libopenmpt for the browser.
  build build -DKELMO_WEB_LIBOPENMPT_DIR="$root/build-web/libopenmpt"
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
  if [ -f platform/web/audio.cmake ] && [ -f platform/web/build_libopenmpt.sh ]; then
    bash platform/web/build_libopenmpt.sh "$root/build-web/libopenmpt"
    audio=(-DKELMO_WEB_AUDIO=ON -DKELMO_LIBOPENMPT_DIR="$root/build-web/libopenmpt")
  fi
  emcmake cmake -S platform/web -B build-web/cmake -G Ninja "${audio[@]}" \
    -DKELMO_SITE_DIR="$root/build-web/site" -DKELMO_ISSUE_DIR="$root/build/magazine/issue" >/dev/null
  cmake --build build-web/cmake -j "$(jobs)"
}

case "${1:-}" in
  run)
    # Only what the window needs: the reader, and the issue with the tools
    # it is made with. Switches after "run" go to the reader.
    shift
    install_packages
    cmake -S . -B build -G Ninja >/dev/null
    cmake --build build -j "$(jobs)" --target kelmo magazine
    cd build/magazine/issue
    exec ../../kelmo "$@"
    ;;
  test)
    install_packages "${WEB_PACKAGES[@]}"
    build_web
    ctest --test-dir build -j "$(jobs)" --output-on-failure
    # The same tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
    build build-asan -DKELMO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
    ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan -j "$(jobs)" --output-on-failure
    ;;
  build)
    install_packages
    build build
    ;;
  web)
    install_packages "${WEB_PACKAGES[@]}"
    build_web
    echo "The site is in build-web/site: python3 -m http.server -d build-web/site"
    ;;
  package)
    # debhelper builds the packages from a copy of the sources in build-deb/
    # (dpkg-buildpackage writes them beside the source folder).
    install_packages
    rm -rf build-deb
    mkdir -p build-deb/src
    tar --exclude=./.git --exclude=./build --exclude='./build-*' -cf - . | tar -xf - -C build-deb/src
    (cd build-deb/src && DEB_BUILD_OPTIONS="nocheck parallel=$(jobs)" dpkg-buildpackage -b -us -uc)
    lintian --pedantic build-deb/*.changes || true
    ls build-deb/*.deb
    ;;
  *)
    echo "usage: ./build.sh run [switches] | test | build | web | package" >&2
    exit 2
    ;;
esac
