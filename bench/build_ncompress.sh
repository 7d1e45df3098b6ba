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

version=$(dpkg-query -W -f='${source:Version}' ncompress 2>/dev/null || true)
want=${version:-newest}
if [ -f "$out/libncompress_peer.a" ] && [ "$(cat "$out/version" 2>/dev/null)" = "$want" ]; then
  exit 0
fi

for tool in apt-get dpkg-source dpkg-buildflags cc ar objcopy; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing" >&2; exit 1; }
done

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
echo "ncompress peer: fetching the source of ncompress ${version:-(newest)}"
apt-get "${apt_opts[@]}" update >/dev/null
(cd "$work/src" && apt-get "${apt_opts[@]}" source --download-only "ncompress${version:+=$version}" >/dev/null)
dsc=$(ls "$work"/src/ncompress_*.dsc)
# dpkg-source applies Debian's patches; the files were checked by apt.
(cd "$work/src" && dpkg-source -q -x "$dsc" tree >/dev/null 2>&1) || {
  echo "$0: the source package could not be unpacked" >&2
  exit 1
}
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
