#!/bin/sh
# EPUB layout benchmark: BookHost (Bookloom under Wine, real metrics, no
# dump) against MuPDF's mutool on the same page: A4 (210 x 297 mm, 595 x 842
# pt), 96 dpi, 11 pt text (14.67 px), 20 mm margins. Books: the two of
# make_books.py (prose.epub, about 5 MB of text; realworld.epub) and, when
# ../shared/testdata/epub-real/ is beside the checkout, two real books from
# there (paketmanagement-de.epub, 1.4 MB of text; policy.epub); books given
# after the build dir replace those two. Reports per book, cold run and best
# of three: in-process time (Open+Prepare+Paginate against a `mutool run`
# layout script), whole-process time (Wine start included against
# `mutool draw -F txt`) and peak memory, with the ratios. See README.md.
#   bench/epub/run.sh [build dir] [book.epub...]      (default build/win64)
# Needs mutool (apt-get install mupdf-tools); without it only the host runs.
# Uses the build tree's Wine prefix and ends its Wine session before each
# cold run: do not run it while that tree's tests run.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/win64}" && pwd)
[ $# -gt 0 ] && shift
export TAVIK_BINARY_DIR="$build"
cmake --build "$build" --target BookHost Bookloom LythProcessor >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$root/bench/epub/make_books.py" "$work" >/dev/null
# The host runs from copies without debug information, as the shipping
# build has none: Wine reads a test build's (about 20 MB in Bookloom.dll)
# at every start. The test build itself keeps it.
mkdir "$work/host"
for f in BookHost.exe Bookloom.dll LythProcessor.dll; do
  x86_64-w64-mingw32-strip --strip-debug -o "$work/host/$f" "$build/bin/$f"
done
# The Wine prefix and the virtual display, made once.
"$root/tools/wine-run.sh" "$build/bin/BookHost.exe" --help >/dev/null 2>&1 || true

real="$root/../shared/testdata/epub-real"
set -- "$work/prose.epub" "$work/realworld.epub" "$@"
if [ $# -eq 2 ] && [ -d "$real" ]; then
  set -- "$@" "$real/paketmanagement-de.epub" "$real/policy.epub"
fi
python3 "$root/bench/epub/bench.py" "$build" "$work" "$@"
