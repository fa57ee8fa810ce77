#!/usr/bin/env bash
# Starts the workbench ZelvoTavik under Wine in a prepared install tree
# (out/workbench/) with the stand-ins of its outside components: the
# resource libraries, Ferrywell, the estimator, LUMXCore, the job runner
# Jobmule, Docsifter, the template and batch dialogs TavikUI, the folder
# watcher KivWatchFolder and the tray program; one sample template per
# output type (workbench/templates/) goes into the data folder's ParamTpl\.
#   workbench/run-workbench.sh [seconds] [ENU|CHS] [document]
# Without seconds the workbench runs until its window is closed; with them
# it is closed after that long, the normal way. The window shows on $DISPLAY,
# or on a virtual display of its own when none is set; there, before it is
# closed, each page is saved as out/workbench-<page>-96dpi.png (the job
# monitor also as out/workbench.png), and the workbench is then run once
# more at 120 DPI, in a Wine prefix of its own (<build>/wineprefix-120dpi)
# with the same start jobs writing into out/workbench/120dpi/, for
# out/workbench-<page>-120dpi.png.
# The document (by default the newest PostScript file in out/, the main job's
# first step) is queued at start for conversion to <name>.lum beside it, then
# a document that does not exist. Once the window is up, the text file
# TAVIK_CONVERT_FILE (by default <name>.txt beside the document) is handed to
# the running workbench as a "Convert" command line through the sender
# program, as another process does: the convert page queues it as a packaged
# e-book <name>.lumx beside it (through the job runner). With seconds the
# workbench is closed once the jobs have ended (at most 120 s). Afterwards
# the day-log entries, the failed job's log, the outputs and the stand-ins'
# records are printed.
# TAVIK_BUILD_DIR names the 64-bit build tree (default build/win64).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${TAVIK_BUILD_DIR:-$root/build/win64}")
seconds=${1:-0}
own_display=${DISPLAY:-}
language=${2:-ENU}
document=${3:-$(ls -t "$root"/out/*.ps 2>/dev/null | head -n 1 || true)}
tree=$root/out/workbench

[ -f "$build/bin/ZelvoTavik.exe" ] || { echo "run-workbench: build $build first" >&2; exit 1; }
rm -rf "$tree"
mkdir -p "$tree/bin" "$tree/records"
for f in ZelvoTavik.exe LexpackEN.dll LexpackZH.dll Ferrywell.dll KivEstimateTimeAndProgress.dll LUMXCore.dll \
         ZelTavikTray.exe jobmule.exe Docsifter.dll TavikUI.dll KivWatchFolder.dll; do
  cp "$build/bin/$f" "$tree/bin/"
done
# The engine's file marks the folder above bin\ as the install folder.
: > "$tree/bin/LUMCore.dll"

export TAVIK_BINARY_DIR=$build
# Logs are ANSI text: Chinese texts need the Chinese code page inside Wine.
if [ "$language" != ENU ]; then export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8; fi
# Waits for the Wine session to end below, so it must not be kept alive.
export TAVIK_WINE_PERSIST=0
run() { "$root/tools/wine-run.sh" "$@"; }
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
export TAVIK_STANDIN_DIR; TAVIK_STANDIN_DIR=$(winpath "$tree/records/")

# The UI language lives in the per-user settings of the Wine prefix; the
# templates in the data folder, here the same roaming folder.
# prepare_profile <prefix>: prints the prefix's roaming folder.
prepare_profile() {
  local appdata data
  TAVIK_WINEPREFIX=$1 run cmd /c exit >/dev/null 2>&1 || true
  appdata=$(ls -d "$1/drive_c/users/$(whoami)/AppData/Roaming" 2>/dev/null || true)
  [ -n "$appdata" ] || return 0
  data="$appdata/Orvent/Zelvo Tavik/5.0"
  mkdir -p "$data/Sysdata" "$data/ParamTpl"
  printf '[LanguageVersion]\r\nLanguage=%s\r\n' "$language" > "$data/Sysdata/SysParam.ini"
  for t in "$root"/workbench/templates/*.tpd*; do
    sed 's/$/\r/' "$t" > "$data/ParamTpl/$(basename "$t")"
  done
  echo "$appdata"
}
appdata=$(prepare_profile "$build/wineprefix")

daylog=
if [ -n "$appdata" ]; then daylog="$appdata/Orvent/Zelvo Tavik/5.0/log/$(date +%Y%m%d).log"; fi
# Every day-log entry that ends a run or a job ends with an empty line.
entries() {
  local n=0 log=${1:-$daylog}
  if [ -n "$log" ] && [ -f "$log" ]; then n=$(grep -c $'^\r*$' "$log" || true); fi
  echo "${n:-0}"
}
# wait_for_jobs <day log> <entries before> <jobs>: the program's start entry
# and the jobs' end entries, at most 120 s.
wait_for_jobs() {
  for _ in $(seq 1 240); do
    [ "$(entries "$1")" -ge $(($2 + 1 + $3)) ] && break
    sleep 0.5
  done
  sleep 1
}
# capture_pages <dpi>: each page of the running workbench, then the monitor.
capture_pages() {
  local page
  for page in convert batch merge split monitor; do
    run "$build/bin/TavikCapture.exe" "$(winpath "$root/out/workbench-$page-$1.png")" "$page" ||
      echo "run-workbench: no picture of the $page page at $1" >&2
  done
  echo "Saved each page at $1: out/workbench-{convert,batch,merge,split,monitor}-$1.png"
}
before=$(entries)
logstart=0
if [ -n "$daylog" ] && [ -f "$daylog" ]; then logstart=$(stat -c %s "$daylog"); fi
jobs=0
if [ -n "$document" ] && [ -f "$document" ]; then
  document=$(realpath "$document")
  base=${document%.*}
  missing=$(dirname "$document")/no-such-document
  rm -f "$base.lum" "$base.lumx" "$base.log" "$missing.lum" "$missing.log"
  export TAVIK_START_JOBS
  TAVIK_START_JOBS="$(winpath "$document")|$(winpath "$base.lum")|$(winpath "$missing.doc")|$(winpath "$missing.lum")"
  echo "Queued at start: $document -> $base.lum, and the missing $missing.doc"
  jobs=2
else
  document=
fi
convert_file=${TAVIK_CONVERT_FILE:-}
if [ -z "$convert_file" ] && [ -n "$document" ] && [ -f "$base.txt" ]; then convert_file=$base.txt; fi
if [ -n "$convert_file" ] && [ -f "$convert_file" ]; then
  convert_file=$(realpath "$convert_file")
  rm -f "${convert_file%.*}.lumx"
  jobs=$((jobs + 1))
else
  convert_file=
fi

# Hands the text file to the running workbench once its window is up
# (the sender program answers 255 while there is no window).
send_document() {
  local path line rc
  path=$(winpath "$convert_file")
  line="Convert ${#path} $path|"
  for _ in $(seq 1 60); do
    rc=0
    run "$build/bin/TavikSend.exe" line "$line" >/dev/null 2>&1 || rc=$?
    if [ "$rc" -ne 255 ]; then
      echo "Sent to the workbench: $line"
      return 0
    fi
    sleep 0.5
  done
  echo "run-workbench: the workbench window did not come up; nothing sent" >&2
}

run "$tree/bin/ZelvoTavik.exe" &
pid=$!
[ -n "$convert_file" ] && send_document
if [ "$seconds" -gt 0 ]; then
  if [ "$jobs" -gt 0 ]; then
    wait_for_jobs "$daylog" "$before" "$jobs"
  else
    sleep "$seconds"
  fi
  if [ -z "$own_display" ]; then
    capture_pages 96dpi
    run "$build/bin/TavikCapture.exe" "$(winpath "$root/out/workbench.png")" && echo "Saved the main window: out/workbench.png"
  fi
  # taskkill without /f closes the windows, which is the normal stop.
  run taskkill /im ZelvoTavik.exe >/dev/null 2>&1 || true
fi
wait "$pid" || true
# The tray program outlives the workbench, as it does in an installation.
run taskkill /im ZelTavikTray.exe >/dev/null 2>&1 || true
WINEPREFIX=$build/wineprefix /usr/lib/wine/wineserver64 -w || true


echo "Day log of this run:"
[ -n "$daylog" ] && [ -f "$daylog" ] && tail -c +$((logstart + 1)) "$daylog" | tr -d '\r' | iconv -f GBK -t UTF-8 -c
if [ -n "$document" ]; then
  echo "Log of the failed job ($missing.log):"
  [ -f "$missing.log" ] && tr -d '\r' < "$missing.log" | iconv -f GBK -t UTF-8 -c | sed 's/^/  /'
  echo "Output $base.lum:"
  [ -f "$base.lum" ] && tr -d '\r' < "$base.lum" | sed 's/^/  /'
fi
if [ -n "$convert_file" ]; then
  echo "Output ${convert_file%.*}.lumx:"
  [ -f "${convert_file%.*}.lumx" ] && tr -d '\r' < "${convert_file%.*}.lumx" | sed 's/^/  /'
fi
for f in "$tree/records/"*.log; do
  [ -f "$f" ] || continue
  echo "$(basename "$f"):"
  sed 's/^/  /' "$f"
done

# The same at 120 DPI, in a prefix of its own so that the tests' prefix
# keeps 96: the start jobs write into out/workbench/120dpi/.
if [ "$seconds" -gt 0 ] && [ -z "$own_display" ]; then
  prefix120=$build/wineprefix-120dpi
  appdata120=$(prepare_profile "$prefix120")
  TAVIK_WINEPREFIX=$prefix120 run reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 120 /f >/dev/null
  WINEPREFIX=$prefix120 /usr/lib/wine/wineserver64 -w || true
  log120="$appdata120/Orvent/Zelvo Tavik/5.0/log/$(date +%Y%m%d).log"
  before120=$(entries "$log120")
  jobs120=0
  mkdir -p "$tree/120dpi"
  if [ -n "$document" ]; then
    TAVIK_START_JOBS="$(winpath "$document")|$(winpath "$tree/120dpi/$(basename "$base").lum")|$(winpath "$missing.doc")|$(winpath "$tree/120dpi/no-such-document.lum")"
    jobs120=2
  fi
  echo "Starting the workbench again at 120 DPI."
  TAVIK_STANDIN_DIR=$(winpath "$tree/120dpi/")
  TAVIK_WINEPREFIX=$prefix120 run "$tree/bin/ZelvoTavik.exe" &
  pid=$!
  if [ "$jobs120" -gt 0 ]; then wait_for_jobs "$log120" "$before120" "$jobs120"; else sleep "$seconds"; fi
  TAVIK_WINEPREFIX=$prefix120 capture_pages 120dpi
  TAVIK_WINEPREFIX=$prefix120 run taskkill /im ZelvoTavik.exe >/dev/null 2>&1 || true
  wait "$pid" || true
  TAVIK_WINEPREFIX=$prefix120 run taskkill /im ZelTavikTray.exe >/dev/null 2>&1 || true
  WINEPREFIX=$prefix120 /usr/lib/wine/wineserver64 -w || true
fi
