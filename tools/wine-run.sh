#!/usr/bin/env bash
# Runs one Windows program under 64-bit Wine: the emulator of every test.
# Owns the Wine prefix (one per build tree, created once and reused) and the
# X display (an Xvfb of its own when none is set).
#   tools/wine-run.sh program.exe [args...]
# TAVIK_WINEPREFIX overrides the prefix; TAVIK_BINARY_DIR (set by ctest)
# names the build tree; else the tree is found above the program.
set -euo pipefail

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
[ -x "$wine" ] || { echo "wine-run: $wine missing (run tools/setup-system.sh)" >&2; exit 127; }

prog=$1; shift
build=${TAVIK_BINARY_DIR:-}
if [ -z "$build" ]; then
  d=$(cd "$(dirname "$prog")" && pwd)
  while [ "$d" != / ] && [ ! -f "$d/CMakeCache.txt" ]; do d=$(dirname "$d"); done
  [ -f "$d/CMakeCache.txt" ] && build=$d || build=${TMPDIR:-/tmp}/tavik-wine
fi
mkdir -p "$build"

export WINEPREFIX=${TAVIK_WINEPREFIX:-$build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
# No downloads of Wine's add-ons.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
export WINEARCH=win64

if [ -z "${DISPLAY:-}" ]; then
  # One virtual display per build tree, started on first use and kept.
  exec 8>"$build/.xvfb.lock"
  flock 8
  disp=
  if [ -f "$build/.xvfb" ]; then
    read -r disp pid < "$build/.xvfb" || true
    kill -0 "${pid:-0}" 2>/dev/null || disp=
  fi
  if [ -z "$disp" ]; then
    fifo=$(mktemp -u) && mkfifo "$fifo"
    setsid Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9>"$fifo" >/dev/null 2>&1 &
    pid=$!
    read -r -t 30 disp < "$fifo" || { echo "wine-run: Xvfb did not start" >&2; exit 1; }
    rm -f "$fifo"
    echo "$disp $pid" > "$build/.xvfb"
  fi
  flock -u 8
  exec 8>&-
  export DISPLAY=":$disp"
fi

if [ ! -f "$WINEPREFIX/.tavik-ready" ]; then
  exec 7>"$build/.wineprefix.lock"
  flock 7
  if [ ! -f "$WINEPREFIX/.tavik-ready" ]; then
    # A prefix is fully initialised before use: in the Wine session that
    # creates it, COM local servers do not start.
    "$wine" wineboot -i >/dev/null 2>&1 || true
    "$wineserver" -w
    touch "$WINEPREFIX/.tavik-ready"
  fi
  flock -u 7
  exec 7>&-
fi

# Processes that start a Wine session (its server and system processes)
# hand them their output streams, and ctest waits for every holder of a
# test's output to end. So the session is started here, detached from this
# program's output, and kept for two minutes after its last program
# (TAVIK_WINE_PERSIST seconds; a script that waits for the session to end
# sets 0).
exec 6>"$build/.wineserver.lock"
flock 6
if "$wineserver" -p"${TAVIK_WINE_PERSIST:-120}" </dev/null >/dev/null 2>&1; then
  "$wine" cmd /c exit </dev/null >/dev/null 2>&1 || true
fi
flock -u 6
exec 6>&-

# The program must not write into the caller's output either. Wine's server
# keeps a program's standard handles open for as long as any process of the
# session holds them, and processes the program starts on demand inherit
# them: the desktop process (explorer.exe /desktop) that the first window of
# a session brings up lives until no program of the session has a window.
# With tests side by side, ctest would wait for the first test that opened a
# window until the whole suite is idle. So the program writes into files of
# its own, copied out as they grow until the program itself ends; whoever
# still holds those files is never waited for.
out=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")
err=$out.err
: > "$err"
cleanup() { rm -f "$out" "$err"; }
trap cleanup EXIT
trap 'kill "$prog_pid" 2>/dev/null; exit 143' TERM INT HUP

# A program started in the background would otherwise read /dev/null.
exec 3<&0
"$wine" "$prog" "$@" <&3 >"$out" 2>"$err" &
prog_pid=$!
tail -q -n +1 -s 0.1 --pid="$prog_pid" -f "$out" &
tail_out=$!
tail -q -n +1 -s 0.1 --pid="$prog_pid" -f "$err" >&2 &
tail_err=$!
rc=0
wait "$prog_pid" || rc=$?
wait "$tail_out" "$tail_err" 2>/dev/null || true
exit "$rc"
