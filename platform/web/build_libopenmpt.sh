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
# The source is fetched by packaging/fetch_debian_source.sh, which apt checks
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

for tool in em++ emar; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing" >&2; exit 1; }
done

# emscripten's optimiser runs on the first node on the path, which need not
# see the modules Debian installs for it.
if [ -d /usr/share/nodejs ]; then
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
fi

work="$out/work"
echo "libopenmpt for the browser: fetching the source of libopenmpt ${version:-(newest)}"
bash "$(dirname "$0")/../../packaging/fetch_debian_source.sh" libopenmpt "$version" "$work"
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
