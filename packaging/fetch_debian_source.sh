#!/usr/bin/env bash
# Fetches and unpacks a Debian source package, for the builds that compile a
# library of Debian's for a peer or a target of their own:
#
#   packaging/fetch_debian_source.sh PACKAGE VERSION WORK
#
# leaves the unpacked source, Debian's patches applied, in WORK/src/tree
# (WORK is made anew). An empty VERSION takes the newest.
#
# The source is fetched with apt-get from the Debian mirror this machine
# already uses, through a source list and package index of the script's own
# (the machine's apt set-up is left as it is); apt checks what it fetches
# against the mirror's signed index.
set -euo pipefail

if [ $# -ne 3 ] || [ -z "$1" ] || [ -z "$3" ]; then
  echo "usage: $0 PACKAGE VERSION WORK" >&2
  exit 2
fi
package=$1
version=$2
work=$3
case "$package" in
  *[!a-z0-9.+-]*) echo "$0: not a package name: $package" >&2; exit 2 ;;
esac
case "$version" in
  *[!A-Za-z0-9.+~:-]*) echo "$0: not a version: $version" >&2; exit 2 ;;
esac
for tool in apt-get dpkg-source; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing" >&2; exit 1; }
done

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
apt-get "${apt_opts[@]}" update >/dev/null
(cd "$work/src" && apt-get "${apt_opts[@]}" source --download-only "$package${version:+=$version}" >/dev/null)
dsc=$(ls "$work"/src/"$package"_*.dsc)
# dpkg-source applies Debian's patches; the files were checked by apt.
(cd "$work/src" && dpkg-source -q -x "$dsc" tree >/dev/null 2>&1) || {
  echo "$0: the source package could not be unpacked" >&2
  exit 1
}
