#!/usr/bin/env bash
# Builds the peer of lzw_bench's in-process rows: ncompress's compress42.c
# from Debian's source package of the version this machine has installed
# (the newest when none is), compiled with the flags Debian's package build
# gives it (dpkg-buildflags with hardening=+all, and the options its
# Makefile adds), its main renamed, into a static library:
#
#   bench/build_ncompress.sh OUTDIR
#
# writes OUTDIR/libncompress_peer.a and OUTDIR/version. Only its compress()
# and decompress() (renamed ncompress_compress and ncompress_decompress) and
# the settings they read (maxbits, block_mode, ifname) stay global; the rest
# of its symbols are made local. A second run with the same version does
# nothing. The source stays in OUTDIR/work's place only while it is built:
# none of it is kept in this repository.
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

version=$(dpkg-query -W -f='${source:Version}' ncompress 2>/dev/null || true)
want=${version:-newest}
if [ -f "$out/libncompress_peer.a" ] && [ "$(cat "$out/version" 2>/dev/null)" = "$want" ]; then
  exit 0
fi

for tool in dpkg-buildflags cc ar objcopy; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing" >&2; exit 1; }
done

work="$out/work"
echo "ncompress peer: fetching the source of ncompress ${version:-(newest)}"
bash "$(dirname "$0")/../packaging/fetch_debian_source.sh" ncompress "$version" "$work"
src="$work/src/tree"
[ -f "$src/compress42.c" ] || { echo "$0: no compress42.c in the source package" >&2; exit 1; }

# Debian's flags (debian/rules: hardening=+all and dpkg-buildflags), and the
# options of the package's Makefile (Makefile.def as GNUmakefile edits it).
options=$(cd "$src" && sed -n 's/^options=[ \t]*//p' Makefile.def | head -1)
options=${options//'$(CFLAGS)'/}
options=${options//'$(CPPFLAGS)'/}
[ -n "$options" ] || { echo "$0: no options line in Makefile.def" >&2; exit 1; }
cflags=$(cd "$src" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CFLAGS)
cppflags=$(cd "$src" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS)
# shellcheck disable=SC2086
(cd "$src" && cc $cflags -Wall $cppflags -DUTIME_H $options -Dmain=ncompress_main -Dcompress=ncompress_compress \
  -Ddecompress=ncompress_decompress -w -c compress42.c -o "$work/compress42.o")
objcopy --keep-global-symbol=ncompress_compress --keep-global-symbol=ncompress_decompress \
  --keep-global-symbol=maxbits --keep-global-symbol=block_mode --keep-global-symbol=ifname \
  "$work/compress42.o" "$work/peer.o"
rm -f "$work/libncompress_peer.a"
ar rcs "$work/libncompress_peer.a" "$work/peer.o"
mv "$work/libncompress_peer.a" "$out/libncompress_peer.a"
echo "cc $cflags -Wall $cppflags -DUTIME_H $options" >"$out/flags"
echo "$want" >"$out/version"
rm -rf "$work"
echo "ncompress peer: $out/libncompress_peer.a (ncompress $want)"
