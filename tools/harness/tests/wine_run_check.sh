#!/bin/bash
# tools/wine-run.sh: a program that ends in failure without writing anything
# gets a reason on standard error (its whole Windows exit code, or the signal
# that ended it, and what Wine said), a crash ends with a backtrace, a program
# runs as under plain Wine, and ending the emulator ends the program.
#   wine_run_check.sh <wine-run.sh> <WineRunProbe.exe> <WineRunAbsentImport.exe>
set -u
wine_run=$1 probe=$2 absent=$3
work=$(mktemp -d)
# Plain Wine runs in the emulator's prefix and session.
export WINEPREFIX=${TAVIK_WINEPREFIX:-${TAVIK_BINARY_DIR:?}/wineprefix}
# Wine's own words are checked below, as the emulator has Wine say them when
# the caller asks for nothing: a WINEDEBUG of the user's shell would silence them.
unset WINEDEBUG
trap 'rm -rf "$work"' EXIT
# The programs found by their processes below run from a folder whose name
# holds a blank and other characters a path may hold, wherever the tree is.
odd="$work/My Projects (x86) & 'more' [1] 100%"
mkdir -p "$odd" && cp "$probe" "$odd/" && odd=$odd/$(basename "$probe")
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Runs the emulator with a time limit; sets rc, keeps the output in files.
run() {
  rc=0
  timeout 120 "$wine_run" "$@" >"$work/out" 2>"$work/err" || rc=$?
}

# Pids of the program's own process, sleeping under the token $1: its first
# argument names the program's file (a Windows path, blanks and all) and the
# rest are exactly "sleep $1" (Wine pads the list with empty ones). The
# emulator's and the starter's processes name the program as a later argument.
program_pids() {
  local cmdline first pid
  local -a argv
  for cmdline in /proc/[0-9]*/cmdline; do
    mapfile -d '' -t argv 2>/dev/null < "$cmdline" || continue
    while [ "${#argv[@]}" -gt 0 ] && [ -z "${argv[-1]}" ]; do unset 'argv[-1]'; done
    [ "${#argv[@]}" = 3 ] && [ "${argv[1]}" = sleep ] && [ "${argv[2]}" = "$1" ] || continue
    first=${argv[0]//\\//}
    first=${first##*/}
    first=${first%\"}
    [ "${first,,}" = winerunprobe.exe ] || continue
    pid=${cmdline#/proc/}
    echo "${pid%/cmdline}"
  done
}

# Cases: expected exit status of the emulator, text its output must hold
# ("-" for no line of its own), then the program and its arguments.
while IFS='|' read -r want_rc want_err args; do
  # shellcheck disable=SC2086
  set -- $args
  prog=$probe
  [ "$1" = absent ] && { prog=$absent; shift; }
  run "$prog" "$@"
  [ "$rc" = "$want_rc" ] || fail "$args: exit status $rc, not $want_rc"
  if [ "$want_err" = - ]; then
    if grep -q '^wine-run:' "$work/err"; then fail "$args: a reason for a program that spoke: $(cat "$work/err")"; fi
  elif ! cat "$work/err" "$work/out" | grep -qF -- "$want_err"; then
    fail "$args: output lacks \"$want_err\":"; cat "$work/err" "$work/out"
  fi
done <<'CASES'
5|ended with exit code 0xC0000005 and wrote nothing|exit C0000005
1|ended with exit code 0xC0000100 and wrote nothing|exit C0000100
3|ended with exit code 3 and wrote nothing|exit 3
3|Wine said nothing about it|exit 3
53|ended with exit code 0xC0000135 and wrote nothing|absent
53|WineRunAbsent.dll|absent
5|Backtrace:|crash
5|starting debugger|crash
4|-|fail 4
0|-|args
CASES
run "$probe" fail 4
grep -q "^failing on purpose" "$work/out" || { fail "a failing program's own words are not passed on:"; cat "$work/out" "$work/err"; }

# The program sees the command line and arguments that plain Wine gives it.
args=(args 'two words' 'a"quote' '' 'back\slash\')
run "$probe" "${args[@]}"
WINEDEBUG=-all /usr/lib/wine/wine64 "$probe" "${args[@]}" >"$work/plain" 2>/dev/null </dev/null
cmp -s "$work/out" "$work/plain" || { fail "arguments differ from plain Wine's:"; diff "$work/plain" "$work/out"; }

# A file that Windows does not start is left to Wine, which says why.
echo "not a program" > "$work/notwin.exe"
run "$work/notwin.exe"
plain_rc=0
WINEDEBUG=-all /usr/lib/wine/wine64 "$work/notwin.exe" >"$work/plain" 2>&1 </dev/null || plain_rc=$?
[ "$rc" = "$plain_rc" ] || fail "a file Windows does not start: exit status $rc, not $plain_rc as under plain Wine"
cat "$work/out" "$work/err" | cmp -s - "$work/plain" || { fail "a file Windows does not start: Wine's words differ:"; cat "$work/out" "$work/err"; }

# A program killed from outside (by the kernel for memory, say) ends the
# emulator with the signal, whatever Windows makes of it.
token=wine-run-check-$$-kill
"$wine_run" "$odd" sleep "$token" >"$work/out" 2>"$work/err" &
emulator=$!
for _ in $(seq 300); do [ -n "$(program_pids "$token")" ] && break; sleep 0.2; done
# shellcheck disable=SC2046
kill -KILL $(program_pids "$token") 2>/dev/null || fail "the program to kill did not start"
rc=0
wait "$emulator" || rc=$?
[ "$rc" = 137 ] || fail "a killed program: exit status $rc, not 137"
grep -qF "ended with signal 9 (KILL) and wrote nothing" "$work/err" || { fail "a killed program: no reason"; cat "$work/err"; }

# Without its starter (no compiler beside it) the emulator runs the program
# as Wine does and names the low 8 bits of its code.
mkdir -p "$work/tools" "$work/tree"
cp "$wine_run" "$(dirname "$wine_run")/wine-run-reap.py" "$work/tools/"
display=${DISPLAY:-:$(cut -d' ' -f1 "$TAVIK_BINARY_DIR/.xvfb" 2>/dev/null)}
rc=0
DISPLAY=$display TAVIK_BINARY_DIR=$work/tree TAVIK_WINEPREFIX=$WINEPREFIX \
  timeout 120 "$work/tools/wine-run.sh" "$probe" exit C0000005 >"$work/out" 2>"$work/err" || rc=$?
[ "$rc" = 5 ] || fail "without a starter: exit status $rc, not 5"
grep -qF "cannot build" "$work/err" && grep -qF "ended with exit status 5 (the low 8 bits of its exit code)" "$work/err" ||
  { fail "without a starter: no reason"; cat "$work/err"; }

# Ending the emulator (as ctest does at a timeout) ends the program.
token=wine-run-check-$$
"$wine_run" "$odd" sleep "$token" >/dev/null 2>&1 &
emulator=$!
for _ in $(seq 300); do [ -n "$(program_pids "$token")" ] && break; sleep 0.2; done
[ -n "$(program_pids "$token")" ] || fail "the program did not start"
kill -TERM "$emulator"
wait "$emulator" 2>/dev/null
gone=
for _ in $(seq 100); do [ -z "$(program_pids "$token")" ] && { gone=1; break; }; sleep 0.2; done
# shellcheck disable=SC2046
[ -n "$gone" ] || { fail "the program outlives the emulator"; kill $(program_pids "$token"); }

[ "$failures" = 0 ] && echo "wine-run: all checks passed"
exit $((failures > 0))
