#!/usr/bin/env bash
# The main job: installs what is missing, builds every deliverable for both
# targets, turns a text file into PostScript through the plain-text input
# plug-in (plainprint.ipn, loaded by the plug-in host) and renders its first
# page to PNG with Ghostscript, then starts the workbench ZelvoTavik under
# Wine in a prepared install tree with the stand-ins of its outside parts and
# hands it a copy of the text file to convert.
#   tools/run.sh [text file] [output folder]
# Without a text file a bilingual sample is used; output goes to out/.
# On the user's display the workbench runs until its window is closed; on a
# virtual one (no DISPLAY) it is closed after TAVIK_WORKBENCH_SECONDS (15).
set -euo pipefail
# The workbench step waits for the Wine session to end: keep none alive.
export TAVIK_WINE_PERSIST=0
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
input=$(realpath "${1:-plugins/plainprint/tests/samples/sample.txt}")
outdir=$(realpath -m "${2:-out}")

tools/setup-system.sh
tools/setup-deps.sh
. tools/build-env.sh

jobs=${TAVIK_JOBS:-$(nproc)}
for preset in win32 win64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs" >/dev/null
done

echo "Deliverables (32-bit ship from build/win32/bin; 64-bit builds of all from build/win64/bin):"
for preset in win32 win64; do
  for f in ZelvoTavik.exe officeprint.ipn plainprint.ipn Jobquill.dll ZelPrintServer.exe Bookloom.dll \
           Addinreg.exe Drivepane.dll KivInkforgeBridge.dll; do
    [ -f "build/$preset/bin/$f" ] && echo "  $preset  $f"
  done
done

mkdir -p "$outdir"
name=$(basename "${input%.*}")
ps="$outdir/$name.ps"
png="$outdir/$name-page1.png"
# Chinese text needs the GBK code page inside Wine.
LANG=zh_CN.UTF-8 tools/wine-run.sh build/win64/bin/PlugInHost.exe \
  build/win64/bin/plainprint.ipn "$input" "$ps"
gs -q -dSAFER -dBATCH -dNOPAUSE -sPAPERSIZE=a4 -I plugins/plainprint/tests/gs -sDEVICE=png16m -r96 \
  -dFirstPage=1 -dLastPage=1 -sOutputFile="$png" plugins/plainprint/tests/gs/fonts.ps "$ps"
echo
echo "PostScript: $ps"
echo "First page: $png"

# The workbench gets a copy of the text file as a "Convert" command line from
# another process; its e-book lands beside the copy.
copy="$outdir/$name.txt"
[ "$input" -ef "$copy" ] || cp "$input" "$copy"
export TAVIK_CONVERT_FILE=$copy

echo
if [ -n "${DISPLAY:-}" ]; then
  echo "Starting the workbench on $DISPLAY; close its window to end."
  workbench/run-workbench.sh 0
else
  seconds=${TAVIK_WORKBENCH_SECONDS:-15}
  echo "Starting the workbench on a virtual display for $seconds s."
  workbench/run-workbench.sh "$seconds"
fi
