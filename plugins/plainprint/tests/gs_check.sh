#!/bin/sh
# Turns a set of texts into PostScript with the plug-in host under Wine, then
# has Ghostscript render every output: no error, and as many pages as the
# trailer's %%Pages: says. ASCII text must read back through txtwrite.
#   gs_check.sh <wine-run.sh> <PlugInHost.exe> <plainprint.ipn> <tests dir> <work dir>
set -eu
wine_run=$1 host=$2 plugin=$3 tests=$4 work=$5
fonts="$tests/gs"
rm -rf "$work"
mkdir -p "$work"

winpath() { printf 'Z:%s' "$1" | tr / '\\'; }

# Inputs made here: a long ASCII text, an empty file, a GBK text with CR LF.
i=0
while [ $i -lt 300 ]; do
  printf 'Line %d: the quick brown fox jumps over the lazy dog (%d)\r\n' $i $i
  i=$((i + 1))
done > "$work/ascii.txt"
: > "$work/empty.txt"
iconv -f UTF-8 -t GBK "$tests/samples/sample.txt" | sed 's/$/\r/' > "$work/gbk.txt"
cp "$tests/samples/sample.txt" "$work/utf8.txt"

run_host() {
  name=$1; shift
  LANG=zh_CN.UTF-8 "$wine_run" "$host" "$@" "$(winpath "$plugin")" "$(winpath "$work/$name.txt")" \
    "$(winpath "$work/$name.ps")" || { echo "host failed on $name"; exit 1; }
}
run_host ascii --header "Report (draft)"
run_host empty
run_host gbk --filter --tab 8
run_host utf8 --header "页眉 Header" --size 14 --paper 148x210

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
exit $status
