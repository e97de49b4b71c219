#!/usr/bin/env bash
# Starts the door in a temporary directory, leaves it waiting at the command prompt for 10 s
# with the caller's line open, and prints the CPU time it used meanwhile. A door that polls
# with one blocking poll uses close to none. Not a test: it prints a figure.
# Usage: bench/idle_cpu.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
door="$build/door/marvo34"
[ -x "$door" ] || { echo "no door at $door (build marvo34 first)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf 'DEFAULT\r\nBench BBS\r\nBench\r\nSysop\r\nDEFAULT\r\n10\r\nNULL\r\nNULL\r\n' > "$work/MARVOLEN.CFG"
printf '2\r\n-1\r\n38400\r\nBench\r\n1\r\nUNKNOWN\r\nIdle Caller\r\n20\r\n60\r\n1\r\n1\r\n' > "$work/DOOR32.SYS"
mkfifo "$work/in"
cd "$work"
"$door" -d DOOR32.SYS < in > out 2>&1 &
pid=$!
exec 3> in                      # the caller's line stays open
printf '\r\r\r' >&3             # past the greeting: the door now waits at the prompt
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
sleep 1
before=$(cpu)
sleep 10
after=$(cpu)
exec 3>&-
wait "$pid" || true
echo "marvo34 waiting at the prompt for 10 s used $(( (after - before) * 1000 / ticks )) ms of CPU"
