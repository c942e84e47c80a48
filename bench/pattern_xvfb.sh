#!/usr/bin/env bash
# The pattern view of the real program on a 1920x1080 Xvfb screen, driven with xdotool:
# for each file, "Go !" on the first page (after hiding and showing the window, so the page
# is read from the file again), then five pages forward and five back. Prints each build's
# final caption (whose time covers the page read and the drawing), the time from the click
# to that caption as an outside clock sees it (xdotool's own start-up included), and the
# program's peak RSS after paging 25 pages forward and back.
#
# Usage: bench/pattern_xvfb.sh FILE...
# Uses the quarvel of QUARVEL_BUILD_DIR (default build/release). Needs xvfb-run, xdotool
# and xprop (packages xvfb, xdotool, x11-utils). The click positions follow from the window
# layout on a 1920x1080 screen with no taskbar; a file over one page gets "Too big" once,
# which is answered.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUARVEL_BUILD_DIR:-$root/build/release}"
export QUARVEL_BIN="$build/src/quarvel"
[ -x "$QUARVEL_BIN" ] || { echo "no $QUARVEL_BIN: build the program first" >&2; exit 1; }
(($#)) || { echo "usage: $0 FILE..." >&2; exit 2; }

session() {
    local file="$1" work pid pwid
    work="$(mktemp -d)"
    local spy="$work/spy" xprop_pid="$work/xprop.pid"
    now() { date +%s%3N; }
    # Clicks at ($1, $2), answers "Too big" if $3 is set, and prints the next final caption
    # with the milliseconds from the click to its arrival.
    click() {
        : > "$spy"
        ( (xprop -id "$pwid" -spy _NET_WM_NAME & echo $! > "$xprop_pid"; wait) |
          while IFS= read -r line; do echo "$(now) $line"; done > "$spy") &
        local spier=$!
        sleep 0.3
        local start line=""
        start=$(now)
        xdotool mousemove "$1" "$2" click 1
        for _ in $(seq 1 100); do
            if [ -n "${3:-}" ] && xdotool search --onlyvisible --name '^Too big$' >/dev/null 2>&1; then
                xdotool key Return
            fi
            [ -z "${3:-}" ] && sleep 1.5  # nothing else runs while the page is built
            line=$(grep -E 's - [0-9]+x[0-9]+ - ' "$spy" | tail -1 || true)
            [ -n "$line" ] && break
            sleep 0.05
        done
        kill "$(cat "$xprop_pid")" 2>/dev/null || true
        wait "$spier" 2>/dev/null || true
        local caption="${line#*= \"}"
        echo "  $(( ${line%% *} - start )) ms | ${caption%\"}"
    }
    show() {
        xdotool mousemove 1009 720 click 1  # "Pattern Analyzer" in the main window
        pwid=$(xdotool search --sync --onlyvisible --name '^Pattern Analyzer' | head -1)
        sleep 1
    }
    "$QUARVEL_BIN" "$file" >/dev/null 2>&1 &
    pid=$!
    xdotool search --sync --onlyvisible --name 'Quarvel' >/dev/null
    sleep 0.5
    show
    echo "$file"
    echo " first build:"
    click 967 988 answer
    xdotool mousemove 1813 988 click 1  # "Close": the bytes are let go of
    sleep 0.5
    show
    echo " first page read again after showing the window again:"
    click 967 988
    echo " five pages forward, five back:"
    for x in 1207 1207 1207 1207 1207 1175 1175 1175 1175 1175; do click "$x" 983; done
    for x in $(seq 1 25 | sed 's/.*/1207/') $(seq 1 25 | sed 's/.*/1175/'); do
        xdotool mousemove "$x" 983 click 1
        sleep 0.4
    done
    echo " after 25 pages forward and back: $(grep VmHWM "/proc/$pid/status" | tr -s ' \t' ' ')"
    kill "$pid"
    rm -rf "$work"
}
# xvfb-run starts this script again inside the X session, for one file.
if [ "$1" = --session ]; then
    session "$2"
    exit
fi
for file in "$@"; do
    xvfb-run -a -s "-screen 0 1920x1080x24" "$0" --session "$(realpath "$file")"
done
