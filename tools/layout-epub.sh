#!/usr/bin/env bash
# Lays one EPUB book out with the suite's own engine: builds the 64-bit
# tree's Bookloom.dll and BookHost.exe, runs the host under Wine and leaves
# in the output folder the text dump (book.txt), the calls of its progress
# sink and font provider (calls.txt) and pictures of the first pages
# (page-<n>.png).
#   tools/layout-epub.sh <book.epub> [output folder] [BookHost options...]
# Output goes to out/<book name>/ by default; TAVIK_PAGES chooses the pages
# drawn (default 1-3). With --quiet (timing: add --timing) the host writes
# no dump, no calls and no pictures. The host prints each step's result
# code; the exit code is the host's: 0, or 1 when a step failed.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: tools/layout-epub.sh <book.epub> [output folder] [options]" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
book=$(realpath "$1")
[ -f "$book" ] || { echo "no such book: $1" >&2; exit 2; }
outdir=$(realpath -m "${2:-out/$(basename "${book%.*}")}")
shift $(( $# >= 2 ? 2 : 1 ))
cd "$root"

tools/setup-system.sh
tools/setup-deps.sh
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "${TAVIK_JOBS:-$(nproc)}" --target BookHost Bookloom LythProcessor >/dev/null

quiet=0
for a in "$@"; do [ "$a" = --quiet ] && quiet=1; done
draw=(--draw "${TAVIK_PAGES:-1-3}")
[ $quiet = 1 ] && draw=()

mkdir -p "$outdir"
# Wine sees the Linux file system as drive Z:.
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
code=0
tools/wine-run.sh build/win64/bin/BookHost.exe "$(winpath "$book")" --out "$(winpath "$outdir")" \
  "${draw[@]}" "$@" || code=$?
if [ $quiet = 0 ]; then
  echo "dump: $outdir/book.txt"
  ls "$outdir"/page-*.png 2>/dev/null | sed 's/^/picture: /' || true
fi
exit $code
