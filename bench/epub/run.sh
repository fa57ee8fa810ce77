#!/bin/sh
# EPUB layout benchmark: the two books of make_books.py laid out by
# BookHost (Bookloom under Wine, real metrics) and by MuPDF's mutool on the
# same page: A4 (210 x 297 mm, 595 x 842 pt), 96 dpi, 11 pt text
# (14.67 px), 20 mm margins. Reported per book: the host's Open-to-Paginate
# time (in process) and its whole-process time, mutool's layout run
# (`mutool run`: open, lay out, count pages) and its text extraction of
# every page (`mutool draw -F txt`), the ratios, both page counts and the
# host's peak memory. Goal: the in-process time below mutool's layout run.
#   bench/epub/run.sh [build dir]        (default build/win64)
# Needs mutool (apt-get install mupdf-tools); without it only the host runs.
# Uses the build tree's Wine prefix: do not run it while the tests run.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/win64}
run="$root/tools/wine-run.sh"
export TAVIK_BINARY_DIR="$build"
cmake --build "$build" --target BookHost Bookloom LythProcessor >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$root/bench/epub/make_books.py" "$work" >/dev/null
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
now() { date +%s.%N; }
# Seconds between two stamps, in milliseconds.
ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", (b - a) * 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

# Every size explicit: mutool's defaults differ from the host's.
cat > "$work/user.css" <<'CSS'
@page { size: 210mm 297mm; margin: 20mm; }
html, body { margin: 0; padding: 0; font-size: 11pt; }
CSS
cat > "$work/layout.js" <<'JS'
setUserCSS(read(scriptArgs[1]));
var doc = typeof Document.openDocument == "function" ? Document.openDocument(scriptArgs[0])
                                                     : new Document(scriptArgs[0]);
doc.layout(595, 842, 11);
print(doc.countPages());
JS

"$run" "$build/bin/BookHost.exe" --help >/dev/null 2>&1 || true  # the Wine prefix and session, made once
have_mutool=0
command -v mutool >/dev/null 2>&1 && have_mutool=1
[ $have_mutool = 1 ] || echo "mutool not found (apt-get install mupdf-tools): the host runs alone"

printf '%-15s %9s %9s %9s %9s %7s %7s %6s %6s %8s\n' book host-ms proc-ms mu-lay-ms mu-txt-ms in/lay proc/lay pages mu-pg peak-MB
for name in prose realworld; do
  book="$work/$name.epub"
  out="$work/$name"
  mkdir -p "$out"
  t0=$(now)
  "$run" "$build/bin/BookHost.exe" "$(winpath "$book")" --out "$(winpath "$out")" --timing \
    --page 210x297 --margins 20,20,20,20 --dpi 96 --font-size 14.67 > "$out/host.txt" || true
  t1=$(now)
  host=$(awk '/^time total/ { printf "%.0f", $3 }' "$out/host.txt")
  pages=$(awk '/^pages/ { print $2 }' "$out/host.txt")
  peak=$(awk '/^peak private/ { print $3 }' "$out/host.txt")
  proc=$(ms "$t0" "$t1")
  lay=- txt=- mupages=-
  if [ $have_mutool = 1 ]; then
    t0=$(now)
    mupages=$(mutool run "$work/layout.js" "$book" "$work/user.css" 2>/dev/null | tail -1 || echo -)
    t1=$(now)
    lay=$(ms "$t0" "$t1")
    t0=$(now)
    mutool draw -q -F txt -W 595 -H 842 -S 11 -U "$work/user.css" -o /dev/null "$book" >/dev/null 2>&1 || true
    t1=$(now)
    txt=$(ms "$t0" "$t1")
  fi
  printf '%-15s %9s %9s %9s %9s %7s %7s %6s %6s %8s\n' "$name" "$host" "$proc" "$lay" "$txt" \
    "$(ratio "$host" "$lay")" "$(ratio "$proc" "$lay")" "$pages" "$mupages" "$peak"
done
