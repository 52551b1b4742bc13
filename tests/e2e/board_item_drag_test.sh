#!/usr/bin/env bash
# Real pointer events on a canvas board: xdotool drags a picture 100 px at zoom 2 (it moves 50
# units in one "Move" step), then draws a pen stroke on another board (one sketch is added).
set -euo pipefail
app="$1"
board="$(dirname "$app")/tests/canvas_board_window"
[ -x "$board" ] || exit 77
source "$(dirname "$0")/scratch_home.sh"
shown=""
trap 'kill $shown 2>/dev/null || true; rm -rf "$scratch"' EXIT

# Starts the board with the given options and waits for its window.
start() {
    "$board" "$@" > "$scratch/board.log" 2>&1 & shown=$!
    window=""
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --name "Canvas Board" 2>/dev/null | head -1) || true
        [ -n "$window" ] && grep -q ready "$scratch/board.log" && break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "no board window"; cat "$scratch/board.log"; exit 1; }
    eval "$(xdotool getwindowgeometry --shell "$window")"
}

# Drags with the left button from (x1, y1) to (x2, y2) in window points, in steps.
drag() {
    local x1=$1 y1=$2 x2=$3 y2=$4 steps=10
    xdotool mousemove $((X + x1)) $((Y + y1))
    sleep 0.1
    xdotool mousedown 1
    for step in $(seq 1 $steps); do
        xdotool mousemove $((X + x1 + (x2 - x1) * step / steps)) $((Y + y1 + (y2 - y1) * step / steps))
        sleep 0.03
    done
    xdotool mouseup 1
}

# Waits for a change line matching the pattern.
expect_change() { expect_log "$1" "$scratch/board.log"; }

# The picture lies at (40, 40) 150 x 100 units: at zoom 2, board points (80, 80) to (380, 280).
start --picture --zoom 2
drag 200 150 300 150
expect_change '^change Move | picture 90 40 150 100$'
echo "picture moved 50 units in one Move"
kill $shown; wait $shown 2>/dev/null || true

start --pen
drag 200 200 400 260
expect_change '^change .* | .*ink [0-9.-]* [0-9.-]* [0-9.]* [0-9.]*$'
[ "$(grep '^change' "$scratch/board.log" | tail -1 | grep -o 'ink' | wc -l)" = 1 ] || {
    echo "not exactly one sketch"; cat "$scratch/board.log"; exit 1; }
echo "one sketch added"
echo ok
