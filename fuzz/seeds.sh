#!/usr/bin/env bash
# Seeds for the archive fuzz targets, made by kelmodat pack from small trees:
#
#   fuzz/seeds.sh KELMODAT TARGET CORPUS_DIR
#
# archive_fuzz: small archives (stored, LZW, nested names, an empty member).
# lzw_fuzz: the LZW data of single-member archives, behind the count and the
# split byte that the target reads first.
set -euo pipefail
kelmodat=${1:?usage: seeds.sh KELMODAT TARGET CORPUS_DIR}
target=${2:?}
corpus=${3:?}
mkdir -p "$corpus"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tree() {  # tree NAME: a small tree of a few kinds of files
  local d=$work/$1
  mkdir -p "$d/ARTICLES" "$d/IMAGES" "$d/FONTS"
  printf '<html><title>Kelmo</title><body>The reader of the magazine.</body></html>\n' >"$d/ARTICLES/articles.htm"
  for i in 1 2 3 4 5 6 7 8; do cat "$d/ARTICLES/articles.htm"; done >"$d/ARTICLES/long.htm"
  head -c 300 /dev/urandom >"$d/IMAGES/noise.bmp"
  head -c 2000 /dev/zero >"$d/IMAGES/zeros.bmp"
  : >"$d/FONTS/empty.sft"
  echo "$d"
}

case "$target" in
  archive_fuzz)
    t=$(tree a)
    "$kelmodat" pack "$t" -o "$corpus/seed-smaller.dat"
    "$kelmodat" pack --store "$t" -o "$corpus/seed-stored.dat"
    "$kelmodat" pack --lzw "$t" -o "$corpus/seed-lzw.dat"
    mkdir -p "$work/one"
    printf 'x' >"$work/one/A"
    "$kelmodat" pack "$work/one" -o "$corpus/seed-one.dat"
    ;;
  lzw_fuzz)
    t=$(tree b)
    n=0
    for f in $(cd "$t" && find . -type f | sort); do
      mkdir -p "$work/single$n"
      cp "$t/$f" "$work/single$n/M"
      "$kelmodat" pack --lzw "$work/single$n" -o "$work/single$n.dat"
      size=$(stat -c %s "$t/$f")
      # the count as the target reads it (low 4 bits, then 8 and 8 more, no
      # shift), the split byte, then the data behind the record's 5 + 18 + 1
      # bytes of fields and name.
      printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((size & 15)) $((size >> 4 & 255)) $((size >> 12 & 255)) $((n * 37 & 255)))" >"$corpus/seed-$n"
      tail -c +25 "$work/single$n.dat" >>"$corpus/seed-$n"
      n=$((n + 1))
    done
    ;;
  *)
    echo "seeds.sh: no seeds for $target" >&2
    ;;
esac
