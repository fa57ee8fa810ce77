#!/usr/bin/env bash
# Runs one Windows program under 64-bit Wine: the emulator of every test.
# Owns the Wine prefix (one per build tree, created once and reused) and the
# X display (an Xvfb of its own when none is set).
#   tools/wine-run.sh program.exe [args...]
# TAVIK_WINEPREFIX overrides the prefix; TAVIK_BINARY_DIR (set by ctest)
# names the build tree; else the tree is found above the program.
# Ends with the program's exit status; a program that fails without writing
# anything gets a line on standard error saying how it ended.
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
# Wine's own error lines (a library it could not load, say) are kept aside
# and shown only when the program ends without a word; a WINEDEBUG of the
# caller's goes through as it is.
wine_lines=
if [ -z "${WINEDEBUG:-}" ]; then
  export WINEDEBUG=-all,err+all
  wine_lines=1
fi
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
if [ "$(cat "$WINEPREFIX/.tavik-ready" 2>/dev/null)" != 2 ]; then
  # A program that crashes ends with the debugger's backtrace on its error
  # output, not under a dialog that nobody sees on the virtual display.
  "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    </dev/null >/dev/null 2>&1 && echo 2 > "$WINEPREFIX/.tavik-ready"
fi
flock -u 6
exec 6>&-

# Wine hands the shell only the low 8 bits of a program's exit code, so the
# program is started by a small Windows program of ours that writes the
# whole code down (built here, once per build tree, from wine-run-exit.c).
# The program's own Unix process is still waited for, by wine-run-reap.py:
# how it ended (a signal, say) is the exit status, as when Wine starts it.
starter=$build/.wine-run-exit.exe
starter_src=$(dirname "$0")/wine-run-exit.c
if [ ! -f "$starter" ] || [ "$starter_src" -nt "$starter" ]; then
  exec 5>"$build/.wine-run-exit.lock"
  flock 5
  if [ ! -f "$starter" ] || [ "$starter_src" -nt "$starter" ]; then
    if x86_64-w64-mingw32-gcc -O2 -municode -static -s -o "$starter.new" "$starter_src" \
        >"$build/.wine-run-exit.log" 2>&1; then
      mv -f "$starter.new" "$starter"
    else
      echo "wine-run: cannot build $starter (see $build/.wine-run-exit.log); exit codes come as Wine gives them" >&2
      rm -f "$starter.new"
    fi
  fi
  flock -u 5
  exec 5>&-
fi
[ -f "$starter" ] && [ -f "$prog" ] && command -v python3 >/dev/null || starter=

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
code=$out.code
kept=$out.wine
cleanup() { rm -f "$out" "$err" "$code" "$kept"; }
trap cleanup EXIT
trap 'kill "$prog_pid" 2>/dev/null; exit 143' TERM INT HUP

# Lines in Wine's own format ("0024:err:module:import_dll ...").
wine_line='^[0-9a-f]\{4,\}:\(err\|fixme\|warn\|trace\):'

# Runs "$@", copying its output as it grows; sets rc.
run() {
  : > "$out"
  : > "$err"
  "$@" <&3 >"$out" 2>"$err" &
  prog_pid=$!
  tail -q -n +1 -s 0.1 --pid="$prog_pid" -f "$out" &
  local tail_out=$!
  if [ -n "$wine_lines" ]; then
    tail -q -n +1 -s 0.1 --pid="$prog_pid" -f "$err" | sed -u -e "/$wine_line/{w $kept" -e 'd' -e '}' >&2 &
  else
    tail -q -n +1 -s 0.1 --pid="$prog_pid" -f "$err" >&2 &
  fi
  local tail_err=$!
  rc=0
  wait "$prog_pid" || rc=$?
  wait "$tail_out" "$tail_err" 2>/dev/null || true
}

# A program started in the background would otherwise read /dev/null.
exec 3<&0
: > "$kept"
if [ -n "$starter" ]; then
  TAVIK_WINE_RUN_EXIT=$code run python3 "$(dirname "$0")/wine-run-reap.py" \
    "$wine" "$starter" "$(realpath "$prog")" "$@"
  # One that Windows would not start (not a Windows program, say) is left
  # to Wine, which says why.
  case $(cat "$code" 2>/dev/null) in not-started*) rm -f "$code"; run "$wine" "$prog" "$@" ;; esac
else
  run "$wine" "$prog" "$@"
fi

# The exit status is the program's code as Wine passes it on: its low 8
# bits, or 1 for a code whose low 8 bits are 0. A program ended from the
# Windows side (by the debugger after a crash, say) may leave its Unix
# process with 0 all the same, so the code the starter saw counts; one that
# only a signal ended (the kernel, for memory) keeps the signal.
whole=$(cat "$code" 2>/dev/null || true)
case $whole in
  0x*) low=$((whole & 255))
       if [ "$low" = 0 ] && [ "$((whole))" != 0 ]; then low=1; fi
       if [ "$low" != 0 ] || [ "$rc" -le 128 ]; then rc=$low; fi ;;
esac

# A program that ends in failure without a word says why: its exit code and
# what Wine said about it.
if [ "$rc" != 0 ] && [ ! -s "$out" ] && ! grep -qv "$wine_line" "$err"; then
  if [ "$rc" = "${low:-}" ]; then
    if [ "$((whole))" -ge 65536 ]; then how="exit code $whole"; else how="exit code $((whole))"; fi
  elif [ "$rc" -gt 128 ]; then
    how="signal $((rc - 128)) ($(kill -l "$((rc - 128))" 2>/dev/null || echo ?))"
  else
    how="exit status $rc (the low 8 bits of its exit code)"
  fi
  echo "wine-run: $prog ended with $how and wrote nothing" >&2
  if [ -s "$kept" ]; then
    echo "wine-run: Wine said:" >&2
    cat "$kept" >&2
  else
    echo "wine-run: Wine said nothing about it" >&2
  fi
fi
exit "$rc"
