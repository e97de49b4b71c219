#!/usr/bin/env bash
# Leaves the door waiting for a caller who types nothing, with the line open, and prints what the
# wait cost: the CPU time (from /proc/PID/schedstat, in nanoseconds) and the wake-ups (voluntary
# context switches from /proc/PID/status) during SECONDS, after one second to settle.
#   STATE: prompt  the command prompt           waitkey  the banner's "Press any key"
#          more    a "More (Y/n)?" of the L listing   to  " +TO " after a jump
# Not a test: it prints "STATE cpu_ms wakeups" and exits 1 when the door was not where expected.
# Usage: bench/idle.sh BUILD_DIR SECONDS STATE
set -euo pipefail
build="$(cd "$1" && pwd)"
seconds="$2"
state="$3"
door="$build/door/marvo34"
[ -x "$door" ] || { echo "no door at $door (build marvo34 first)" >&2; exit 1; }
work="$(mktemp -d)"
pid=""
cleanup() {
  exec 3>&- 2>/dev/null || true
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
"$build/bench/bench_fixture" "$work" 100 1000
case "$state" in
  prompt)  keys=$'\r\r';              expect='Enter Marvolen Door Command? ' ;;
  waitkey) keys='';                   expect='Press any key . . . ' ;;
  more)    keys=$'\r\rL\r';           expect='More (Y/n)? ' ;;
  to)      keys=$'\r\rM\r1\rF2-D4\r'; expect=' +TO ' ;;
  *) echo "unknown state $state" >&2; exit 64 ;;
esac
mkfifo "$work/in"
cd "$work"
"$door" -d DOOR32.SYS < in > out 2>/dev/null &
pid=$!
exec 3> in                      # the caller's line stays open
printf '%s' "$keys" >&3
sleep 1
tail_text="$(tail -c 200 out | tr -d '\r')"
case "$tail_text" in
  *"$expect") ;;
  *) echo "the door is not waiting at '$expect'; its last output: ${tail_text: -80}" >&2; exit 1 ;;
esac
cpu_ns() { awk '{print $1}' "/proc/$pid/schedstat"; }
wakeups() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$pid/status"; }
cpu_before=$(cpu_ns); wake_before=$(wakeups)
sleep "$seconds"
cpu_after=$(cpu_ns); wake_after=$(wakeups)
exec 3>&-
wait "$pid" || true
pid=""
awk -v s="$state" -v c=$((cpu_after - cpu_before)) -v w=$((wake_after - wake_before)) \
  'BEGIN { printf "%s %.3f %d\n", s, c / 1e6, w }'
