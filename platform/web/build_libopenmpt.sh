#!/usr/bin/env bash
# Builds libopenmpt for the browser: Debian's source package of the version
# the native reader links, compiled with emscripten into a static library.
#
#   platform/web/build_libopenmpt.sh OUTDIR
#
# writes OUTDIR/lib/libopenmpt.a and OUTDIR/include/libopenmpt/*.h, and
# OUTDIR/version with the source package's version. A second run with the
# same version does nothing. Only the library and its sound code are built:
# no zlib, mpg123, ogg or vorbis (none of them is needed for tracker modules),
# no player, no examples. Everything it compiles is built with C++ exceptions
# on (the library's C interface catches what its loaders throw), so the
# program that links it is linked with -fexceptions too.
#
# The source is fetched with apt-get from the Debian mirror this machine
# already uses, through a source list and package index of the script's own
# (the machine's apt set-up is left as it is); apt checks what it fetches
# against the mirror's signed index.
set -euo pipefail

if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "usage: $0 OUTDIR" >&2
  exit 2
fi
mkdir -p "$1"
out=$(cd "$1" && pwd)

# The version the native reader links, so that both play the same library.
version=$(dpkg-query -W -f='${source:Version}' libopenmpt-dev 2>/dev/null || true)
want=${version:-newest}
if [ -f "$out/lib/libopenmpt.a" ] && [ -f "$out/include/libopenmpt/libopenmpt.h" ] &&
   [ "$(cat "$out/version" 2>/dev/null)" = "$want" ]; then
  exit 0
fi

for tool in em++ emar apt-get dpkg-source; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing" >&2; exit 1; }
done

# emscripten's optimiser runs on the first node on the path, which need not
# see the modules Debian installs for it.
if [ -d /usr/share/nodejs ]; then
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
fi

work="$out/work"
rm -rf "$work"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/parts" "$work/src"

# The machine's Debian entries for its release (and the release's updates
# and security suites) with the main component: address, suite and keyring,
# from deb822 .sources files or one-line sources.list files. The source
# list names the same places for sources.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
debian_entries() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v release="$codename" '
      function flush(   n, u, m, i) {
        if (types ~ /(^| )deb( |$)/ && comps ~ /(^| )main( |$)/ && uri != "") {
          split(uri, u, " "); n = split(suites, m, " ")
          for (i = 1; i <= n; i++) if (m[i] == release || index(m[i], release "-") == 1) print u[1] "\t" m[i] "\t" key
        }
        types = suites = comps = uri = key = ""
      }
      /^[ \t]*$/ { flush(); next }
      /^[ \t]*#/ { next }
      tolower($1) == "types:" { sub(/^[^:]*:[ \t]*/, ""); types = $0 }
      tolower($1) == "uris:" { sub(/^[^:]*:[ \t]*/, ""); uri = $0 }
      tolower($1) == "suites:" { sub(/^[^:]*:[ \t]*/, ""); suites = $0 }
      tolower($1) == "components:" { sub(/^[^:]*:[ \t]*/, ""); comps = $0 }
      tolower($1) == "signed-by:" { sub(/^[^:]*:[ \t]*/, ""); key = $0 }
      END { flush() }' "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk -v release="$codename" '
      $1 == "deb" {
        key = ""; i = 2
        if ($2 ~ /^\[/) {
          opts = ""
          for (; i <= NF; i++) { opts = opts " " $i; if ($i ~ /\]$/) { i++; break } }
          if (match(opts, /signed-by=[^] ]+/)) key = substr(opts, RSTART + 10, RLENGTH - 10)
        }
        uri = $i; s = $(i + 1); main = 0
        for (j = i + 2; j <= NF; j++) if ($j == "main") main = 1
        if ((s == release || index(s, release "-") == 1) && main) print uri "\t" s "\t" key
      }' "$f"
  done
}
: >"$work/apt/sources.list"
while IFS=$'\t' read -r uri suite key; do
  # Only an address, a suite name and a key file are taken from the
  # machine's set-up.
  case "$uri" in
    http://*|https://*|file:/*) ;;
    *) continue ;;
  esac
  case "$suite" in
    *[!A-Za-z0-9.-]*) continue ;;
  esac
  if [ -n "$key" ] && [ -f "$key" ]; then
    echo "deb-src [signed-by=$key] $uri $suite main" >>"$work/apt/sources.list"
  else
    echo "deb-src $uri $suite main" >>"$work/apt/sources.list"
  fi
done < <(debian_entries)
if [ ! -s "$work/apt/sources.list" ]; then
  echo "$0: no Debian entry for $codename main in the apt sources" >&2
  exit 1
fi
apt_opts=(-q -o "Dir::Etc::SourceList=$work/apt/sources.list" -o "Dir::Etc::SourceParts=$work/apt/parts"
  -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache")
[ "$(id -u)" -eq 0 ] && apt_opts+=(-o APT::Sandbox::User=root)
echo "libopenmpt for the browser: fetching the source of libopenmpt ${version:-(newest)}"
apt-get "${apt_opts[@]}" update >/dev/null
(cd "$work/src" && apt-get "${apt_opts[@]}" source --download-only "libopenmpt${version:+=$version}" >/dev/null)
dsc=$(ls "$work"/src/libopenmpt_*.dsc)
(cd "$work/src" && dpkg-source -q -x "$dsc" tree >/dev/null 2>&1) || {
  echo "$0: the source package could not be unpacked" >&2
  exit 1
}
src="$work/src/tree"

# The library's own sources, as its Makefile.am lists them.
sources=$(awk '
  /^(MPT_FILES_(SRC_MPT|SRC_OPENMPT|COMMON|SOUNDBASE|SOUNDLIB|SOUNDDSP)|libopenmpt_la_SOURCES) \+= .*\.cpp$/ { print $3 }
' "$src/Makefile.am")
count=$(echo "$sources" | wc -l)
echo "libopenmpt for the browser: compiling $count files"

flags=(-std=c++17 -O2 -fexceptions -fvisibility=hidden -DNDEBUG -DLIBOPENMPT_BUILD -DMPT_PACKAGE=true
  -ffile-prefix-map="$src"=libopenmpt
  -I"$src/build/svn_version" -I"$src" -I"$src/src" -I"$src/common" -w)
mkdir -p "$work/obj"
# One compiler per core (or as many as CMAKE_BUILD_PARALLEL_LEVEL says); an
# object is named after its path.
cores=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}
failed=0
for f in $sources; do
  while [ "$(jobs -rp | wc -l)" -ge "$cores" ]; do wait -n || failed=1; done
  em++ "${flags[@]}" -c "$src/$f" -o "$work/obj/${f//\//_}.o" &
done
while [ -n "$(jobs -rp)" ]; do wait -n || failed=1; done
wait || failed=1
if [ "$failed" -ne 0 ]; then
  echo "$0: libopenmpt did not compile" >&2
  exit 1
fi
rm -f "$work/libopenmpt.a"
emar rcs "$work/libopenmpt.a" "$work"/obj/*.o

mkdir -p "$out/lib" "$out/include/libopenmpt"
mv "$work/libopenmpt.a" "$out/lib/libopenmpt.a"
for h in libopenmpt.h libopenmpt.hpp libopenmpt_config.h libopenmpt_version.h libopenmpt_ext.h libopenmpt_ext.hpp \
         libopenmpt_stream_callbacks_buffer.h libopenmpt_stream_callbacks_fd.h libopenmpt_stream_callbacks_file.h; do
  [ -f "$src/libopenmpt/$h" ] && cp "$src/libopenmpt/$h" "$out/include/libopenmpt/"
done
cp "$src/LICENSE" "$out/LICENSE.libopenmpt"
echo "$want" >"$out/version"
rm -rf "$work"
echo "libopenmpt for the browser: $out/lib/libopenmpt.a"
