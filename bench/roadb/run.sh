#!/bin/sh
# Benchmark of printer road B: the driver stand-in prints through
# KivInkforgeBridge, ZelPrintServer (started by COM) and the Inkforge
# stand-in (its drawing calls unlogged): 20 pages of 500 text nodes, 20 pages
# of 100 path nodes and 20 images, reported as calls per second, and the
# cost of one text node against one bare IInkforgeExt::GetCurLanguage call
# of the same run (goal: at most 1.5).
#   bench/roadb/run.sh [build dir] [pages]     (default build/win64, 20)
# Uses the build tree's Wine prefix: do not run it while the tests run.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/win64}
pages=${2:-20}
bin=$build/bin
run="$root/tools/wine-run.sh"
export TAVIK_BINARY_DIR="$build"

cmake --build "$build" --target ZelPrintServer Inkforge KivInkforgeBridge PrinterDriver >/dev/null

work=$(mktemp -d)
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
key='HKLM\SOFTWARE\Wow6432Node\Orvent\Zelvo Tavik'
cleanup() {
  "$run" "$work/Print Server/ZelPrintServer.exe" /UnregServer >/dev/null 2>&1 || true
  "$run" reg delete "$key" /f >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/Print Server" "$work/install/bin"
cp "$bin/ZelPrintServer.exe" "$work/Print Server/"
cp "$bin/Inkforge.dll" "$work/install/bin/"
printf 'TAVIK_STANDIN_DIR=%s\\\n' "$(winpath "$work")" > "$work/Print Server/ZelPrintServer.testenv"
printf 'quiet=1\n' > "$work/Inkforge.ctl"
"$run" reg add "$key\\5.0\\InstallInfo" /v InstallDir /d "$(winpath "$work/install")\\" /f >/dev/null 2>&1
"$run" "$work/Print Server/ZelPrintServer.exe" /RegServer
TAVIK_STANDIN_DIR="$(winpath "$work")\\" "$run" "$bin/PrinterDriver.exe" roadb bench "$pages"
