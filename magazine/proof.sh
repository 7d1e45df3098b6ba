#!/bin/sh
# Proofs of the sample issue: every page of the archive drawn by kelmodat render
# in the three video modes, contents pages as their column shows them.
#   magazine/proof.sh [BUILD_DIR [OUT_DIR]]   (defaults: build, build/magazine/proofs)
set -eu
build=${1:-build}
out=${2:-$build/magazine/proofs}
kelmodat=$build/tools/kelmodat/kelmodat
archive=$build/magazine/issue/kelmo.dat
[ -x "$kelmodat" ] && [ -f "$archive" ] || { echo "proof.sh: build the issue first (no $archive)" >&2; exit 1; }
mkdir -p "$out"
"$kelmodat" list "$archive" | awk '$1 ~ /^ARTICLES\\/ { print $1 }' | while read -r page; do
    case "$page" in
        'ARTICLES\articles.htm' | 'ARTICLES\iviews.htm' | 'ARTICLES\blank.htm' | 'ARTICLES\blank2.htm') view=--contents ;;
        *) view= ;;
    esac
    file=$(printf '%s' "${page#ARTICLES\\}" | tr '#' '_')
    for mode in 640 800 1024; do
        "$kelmodat" render "$archive" "$page" -o "$out/$file-$mode.png" --mode "$mode" $view
    done
done
echo "proofs in $out"
