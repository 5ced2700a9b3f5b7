#!/bin/bash
# Starts every command line of the shared table with Windows' own process
# creation under Wine, the stand-in game program built for Windows being the
# program, and checks that its C runtime hands it the arguments the table
# gives; the Linux process start is tested against the same table.
#
#   compare-windows.sh STANDIN.exe [RAWSTART.exe]
#
# RAWSTART.exe (morvane_rawstart, built beside the stand-in) is looked for next
# to STANDIN.exe and compiled with x86_64-w64-mingw32-g++-posix when missing.
# Uses $WINEPREFIX when set, else a fresh prefix that is removed afterwards.
# Environment: MORVANE_COMMAND_LINES, another table to use.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
table=${MORVANE_COMMAND_LINES:-$here/../data/command-lines.txt}
[ $# -ge 1 ] && [ -f "$1" ] || { echo "usage: $0 STANDIN.exe [RAWSTART.exe]" >&2; exit 2; }
standin=$(realpath "$1")
rawstart=${2:-$(dirname "$standin")/morvane_rawstart.exe}

work=$(mktemp -d)
own_prefix=
cleanup() {
    if [ -n "$own_prefix" ]; then
        WINEPREFIX=$own_prefix wineserver -k 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

if [ ! -f "$rawstart" ]; then
    rawstart=$work/rawstart.exe
    x86_64-w64-mingw32-g++-posix -static -O2 "$here/windows/rawstart.cpp" -o "$rawstart"
fi
rawstart=$(realpath "$rawstart")

if [ -z "${WINEPREFIX:-}" ]; then
    own_prefix=$work/wineprefix
    export WINEPREFIX=$own_prefix
fi
export WINEDEBUG=-all
# The stand-in records into its current directory, the game folder.
unset MORVANE_STANDIN_RECORD MORVANE_STANDIN_DONE MORVANE_STANDIN_STDERR_BYTES \
      MORVANE_STANDIN_STDERR_DELAY_MS MORVANE_STANDIN_STDOUT_BYTES MORVANE_STANDIN_SLEEP_MS

MORVANE_STANDIN_EXE=$standin python3 "$here/record.py" prepare "$table" "$work/game" "$work/lines.bin"
(cd "$work/game" && wine "$rawstart" ../lines.bin) > "$work/starts.txt" 2> "$work/wine.log" || {
    echo "wine failed:" >&2; cat "$work/wine.log" >&2; exit 1; }
tr -d '\r' < "$work/starts.txt" > "$work/starts.unix"

status=0
if grep -qv '^started 0$' "$work/starts.unix"; then
    echo "Not every command line started the stand-in:"
    grep -n -v '^started 0$' "$work/starts.unix" || true
    status=1
fi
python3 "$here/record.py" compare "$table" "$work/game/morvane-args.txt" || status=1
exit $status
