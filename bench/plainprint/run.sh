#!/bin/sh
# Benchmark: a 10 MB plain text through plainprint (in one process at pull
# sizes of 260 B, 4 KiB, 64 KiB and 1 MiB, and end to end through the plug-in
# host under Wine) against enscript and paps with their nearest options (a
# page header with page numbers, A4).
#   bench/plainprint/run.sh [build dir]     (default build/win64)
# Needs: apt-get install -y enscript paps
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/win64}
bin=$build/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --build "$build" --target plainprint_bench >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }

# 10 MB of ASCII prose in lines of about 70 characters, with some long lines
# that wrap and a few tabs.
python3 - "$work/input.txt" <<'PY'
import random, sys
random.seed(7)
words = ("the of and to in is that for it as with was on be by this are from at or an which "
         "typesetter page margin column header footer printer stream chunk buffer worker thread "
         "document PostScript conversion encoding character paragraph (note) [ref] 2026").split()
out, size = [], 0
while size < 10 * 1000 * 1000:
    n = random.choice([8, 10, 12, 30])
    line = ("\t" if random.random() < 0.05 else "") + " ".join(random.choice(words) for _ in range(n))
    out.append(line)
    size += len(line) + 2
open(sys.argv[1], "w", newline="\r\n").write("\n".join(out) + "\n")
PY
ls -l "$work/input.txt" | awk '{print "input:", $5, "bytes"}'

winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
measure() {  # name, command...: wall seconds and peak RSS
  name=$1; shift
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >"$work/stdout" 2>"$work/stderr" || {
    echo "$name failed"; cat "$work/stderr"; exit 1; }
  read -r secs kb < "$work/time"
  printf '%-28s %8.2f s  %8.1f MB peak RSS\n' "$name" "$secs" "$(echo "$kb / 1024" | bc -l)"
}

export TAVIK_BINARY_DIR=$build
"$root/tools/wine-run.sh" "$bin/plainprint_bench.exe" "$(winpath "$bin/plainprint.ipn")" \
  "$(winpath "$work/input.txt")" 5 > "$work/inproc"
sed "s/^/plainprint in-process, /" "$work/inproc"
inproc=$(sed -n 's/^pulls of 1048576 bytes:.* best of [0-9]*: \([0-9.]*\) s.*/\1/p' "$work/inproc")
: > "$work/empty.txt"
measure "Wine start-up (empty text)" "$root/tools/wine-run.sh" "$bin/PlugInHost.exe" \
  "$(winpath "$bin/plainprint.ipn")" "$(winpath "$work/empty.txt")" "$(winpath "$work/empty.ps")"
measure "plainprint (host, Wine)" "$root/tools/wine-run.sh" "$bin/PlugInHost.exe" --header Benchmark \
  "$(winpath "$bin/plainprint.ipn")" "$(winpath "$work/input.txt")" "$(winpath "$work/plainprint.ps")"
host=$secs
measure "enscript" enscript -q --media=A4 --header='$n||Page $% of $=' -p "$work/enscript.ps" "$work/input.txt"
enscript=$secs
measure "paps" sh -c "paps --header --paper=a4 '$work/input.txt' > '$work/paps.ps'"
paps=$secs
echo "pages: plainprint $(sed -n 's/^%%Pages: \([0-9]*\)\r$/\1/p' "$work/plainprint.ps")," \
  "enscript $(grep -c '^%%Page:' "$work/enscript.ps"), paps $(grep -c '^%%Page:' "$work/paps.ps")"
ratio() { echo "$1 / $2" | bc -l | awk '{printf "%.2f", $1}'; }
echo "time ratios, plainprint in-process (1 MiB pulls): enscript/plainprint $(ratio "$enscript" "$inproc")," \
  "paps/plainprint $(ratio "$paps" "$inproc")"
echo "time ratios, plainprint through the host with Wine start-up: enscript/plainprint $(ratio "$enscript" "$host")," \
  "paps/plainprint $(ratio "$paps" "$host")"
