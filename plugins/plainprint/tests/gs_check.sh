#!/bin/sh
# Turns a set of texts into PostScript with the plug-in host under Wine, in
# horizontal and in vertical layout, then has Ghostscript render every output:
# no error, and as many pages as the trailer's %%Pages: says. ASCII text must
# read back through txtwrite. The first page of one document of each layout
# is kept as a PNG for a person to look at.
#   gs_check.sh <wine-run.sh> <PlugInHost.exe> <plainprint.ipn> <tests dir> <work dir> <artifacts dir>
set -eu
wine_run=$1 host=$2 plugin=$3 tests=$4 work=$5 artifacts=$6
fonts="$tests/gs"
rm -rf "$work"
mkdir -p "$work" "$artifacts"

winpath() { printf 'Z:%s' "$1" | tr / '\\'; }

# Inputs made here: a long ASCII text, an empty file, GBK texts with CR LF,
# and malformed GBK whose second bytes are parentheses and backslashes.
i=0
while [ $i -lt 300 ]; do
  printf 'Line %d: the quick brown fox jumps over the lazy dog (%d)\r\n' $i $i
  i=$((i + 1))
done > "$work/ascii.txt"
: > "$work/empty.txt"
iconv -f UTF-8 -t GBK "$tests/samples/sample.txt" | sed 's/$/\r/' > "$work/gbk.txt"
cp "$tests/samples/sample.txt" "$work/utf8.txt"
iconv -f UTF-8 -t GBK "$tests/samples/vertical.txt" | sed 's/$/\r/' > "$work/vgbk.txt"
cp "$tests/samples/vertical.txt" "$work/vutf8.txt"
printf 'a(b)c\\d \260(\260)\260\\ \242(\242)\242\\ \252(\252)\252\\ end\r\n\241\260q\241\261\032after' > "$work/odd.txt"
printf 'Short (text)\r\n\326\320\316\304 and more\r\n' > "$work/short.txt"

run_host() {
  name=$1 out=$2; shift 2
  LANG=zh_CN.UTF-8 "$wine_run" "$host" "$@" "$(winpath "$plugin")" "$(winpath "$work/$name.txt")" \
    "$(winpath "$work/$out.ps")" || { echo "host failed on $out"; exit 1; }
}
run_host ascii ascii --header "Report (draft)"
run_host empty empty
run_host gbk gbk --filter --tab 8 --header "Sample (GBK)"
run_host utf8 utf8 --header "页眉 Header" --size 14 --paper 148x210
run_host vutf8 vutf8 --header "页眉 Header"
run_host odd odd --header "(\\"
run_host ascii ascii-v --vertical --header "Report (draft)"
run_host empty empty-v --vertical
run_host gbk gbk-v --vertical --filter --tab 8
run_host utf8 utf8-v --vertical --header "页眉 Header" --size 14 --paper 148x210
run_host vgbk vgbk-v --vertical --header "竖排页眉 Header"
run_host vutf8 vutf8-v --vertical --size 9 --paper 210x148
run_host odd odd-v --vertical --header "(\\"
# The extremes of the font sizes and papers the plug-in accepts.
run_host short size1-tiny --size 1 --paper 1x1 --header "H"
run_host short size1000-tiny --size 1000 --paper 1x1 --header "H"
run_host short size1000 --size 1000
run_host gbk size1-huge --size 1 --paper 10000x10000 --header "Huge"
run_host short size1-tiny-v --vertical --size 1 --paper 1x1 --header "H"
run_host short size1000-tiny-v --vertical --size 1000 --paper 1x1 --header "H"
run_host short size1000-v --vertical --size 1000
run_host gbk size1-huge-v --vertical --size 1 --paper 10000x10000 --header "Huge"

status=0
for ps in "$work"/*.ps; do
  want=$(sed -n 's/^%%Pages: \([0-9][0-9]*\)\r$/\1/p' "$ps")
  out=$(gs -q -dBATCH -dNOPAUSE -I"$fonts" -sDEVICE=bbox "$fonts/fonts.ps" "$ps" 2>&1) || {
    echo "FAIL $ps: Ghostscript error"; echo "$out"; status=1; continue; }
  got=$(printf '%s\n' "$out" | grep -c '^%%BoundingBox:' || true)
  if printf '%s\n' "$out" | grep -qi 'error'; then
    echo "FAIL $ps: $out"; status=1
  elif [ "$want" != "$got" ]; then
    echo "FAIL $ps: $got pages rendered, trailer says ${want:-nothing}"; status=1
  else
    echo "ok   $ps: $got pages"
  fi
done

text=$(gs -q -dBATCH -dNOPAUSE -I"$fonts" -sDEVICE=txtwrite -sOutputFile=- "$fonts/fonts.ps" "$work/ascii.ps")
for line in 'Report (draft)' 'Line 0: the quick brown fox jumps over the lazy dog (0)' 'Line 299: the quick brown fox'; do
  printf '%s\n' "$text" | grep -qF "$line" || { echo "FAIL ascii.ps: \"$line\" not read back"; status=1; }
done

for layout in horizontal:gbk vertical:vgbk-v; do
  png="$artifacts/plainprint-${layout%%:*}.png"
  gs -q -dBATCH -dNOPAUSE -I"$fonts" -sDEVICE=png16m -r100 -dFirstPage=1 -dLastPage=1 -sOutputFile="$png" \
    "$fonts/fonts.ps" "$work/${layout#*:}.ps" || { echo "FAIL $png not rendered"; status=1; }
  [ -s "$png" ] && echo "kept $png"
done
exit $status
