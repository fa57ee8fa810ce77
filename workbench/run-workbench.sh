#!/usr/bin/env bash
# Starts the workbench ZelvoTavik under Wine in a prepared install tree
# (out/workbench/) with the stand-ins of its outside components: the
# resource libraries, Ferrywell, the estimator, LUMXCore and the tray program.
#   workbench/run-workbench.sh [seconds] [ENU|CHS]
# Without seconds the workbench runs until its window is closed; with them
# it is closed after that long, the normal way. The window shows on $DISPLAY,
# or on a virtual display of its own when none is set. Afterwards the day log
# and the stand-ins' records are printed.
# TAVIK_BUILD_DIR names the 64-bit build tree (default build/win64).
# TAVIK_CONVERT_FILE names a document that is handed to the running workbench
# as a "Convert" command line (TavikSend, as another process does); the
# e-book lands beside it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${TAVIK_BUILD_DIR:-$root/build/win64}")
seconds=${1:-0}
language=${2:-ENU}
tree=$root/out/workbench

[ -f "$build/bin/ZelvoTavik.exe" ] || { echo "run-workbench: build $build first" >&2; exit 1; }
rm -rf "$tree"
mkdir -p "$tree/bin" "$tree/records"
for f in ZelvoTavik.exe LexpackEN.dll LexpackZH.dll Ferrywell.dll KivEstimateTimeAndProgress.dll LUMXCore.dll \
         ZelTavikTray.exe; do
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

# Sends the document once the main window is up (TavikSend answers 255
# while there is no window).
send_document() {
  local file=$1 path line i rc
  path=$(winpath "$(realpath "$file")")
  line="Convert ${#path} $path|"
  for i in $(seq 1 30); do
    rc=0
    run "$build/bin/TavikSend.exe" line "$line" >/dev/null 2>&1 || rc=$?
    if [ "$rc" -ne 255 ]; then
      echo "Sent to the workbench: $line"
      return 0
    fi
    sleep 1
  done
  echo "run-workbench: the workbench window did not come up; nothing sent" >&2
}

run "$tree/bin/ZelvoTavik.exe" &
pid=$!
[ -n "${TAVIK_CONVERT_FILE:-}" ] && send_document "$TAVIK_CONVERT_FILE"
if [ "$seconds" -gt 0 ]; then
  sleep "$seconds"
  # taskkill without /f closes the windows, which is the normal stop.
  run taskkill /im ZelvoTavik.exe >/dev/null 2>&1 || true
fi
wait "$pid" || true
# The tray program outlives the workbench, as it does in an installation.
run taskkill /im ZelTavikTray.exe >/dev/null 2>&1 || true
WINEPREFIX=$build/wineprefix /usr/lib/wine/wineserver64 -w || true

echo "Day log:"
[ -n "$appdata" ] && cat "$appdata/Orvent/Zelvo Tavik/5.0/log/"*.log 2>/dev/null | tr -d '\r' | iconv -f GBK -t UTF-8 -c | tail -n 8
for f in "$tree/records/"*.log; do
  [ -f "$f" ] || continue
  echo "$(basename "$f"):"
  sed 's/^/  /' "$f"
done
