#!/usr/bin/env bash
# Starts the workbench ZelvoTavik under Wine in a prepared install tree
# (out/workbench/) with the stand-ins of its outside components: the
# resource libraries, Ferrywell, the estimator, LUMXCore, the job runner
# Jobmule, Docsifter and the tray program.
#   workbench/run-workbench.sh [seconds] [ENU|CHS] [document]
# Without seconds the workbench runs until its window is closed; with them
# it is closed after that long, the normal way. The window shows on $DISPLAY,
# or on a virtual display of its own when none is set; there, before it is
# closed, the window is saved with its job monitor page in front as
# out/workbench.png.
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
         ZelTavikTray.exe jobmule.exe Docsifter.dll; do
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

# The UI language lives in the per-user settings of the Wine prefix.
run cmd /c exit
appdata=$(ls -d "$build/wineprefix/drive_c/users/$(whoami)/AppData/Roaming" 2>/dev/null || true)
if [ -n "$appdata" ]; then
  sysdata="$appdata/Orvent/Zelvo Tavik/5.0/Sysdata"
  mkdir -p "$sysdata"
  printf '[LanguageVersion]\r\nLanguage=%s\r\n' "$language" > "$sysdata/SysParam.ini"
fi

daylog=
if [ -n "$appdata" ]; then daylog="$appdata/Orvent/Zelvo Tavik/5.0/log/$(date +%Y%m%d).log"; fi
# Every day-log entry that ends a run or a job ends with an empty line.
entries() {
  local n=0
  if [ -n "$daylog" ] && [ -f "$daylog" ]; then n=$(grep -c $'^\r*$' "$daylog" || true); fi
  echo "${n:-0}"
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
    # The program's start entry and the jobs' end entries.
    for _ in $(seq 1 240); do
      [ "$(entries)" -ge $((before + 1 + jobs)) ] && break
      sleep 0.5
    done
    sleep 1
  else
    sleep "$seconds"
  fi
  if [ -z "$own_display" ]; then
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
