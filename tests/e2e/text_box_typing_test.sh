#!/usr/bin/env bash
# Typing into a text box from outside: xdotool double-clicks the box, types and clicks the empty
# board; the store holds the typed text as one "Edit Text" step.
set -euo pipefail
app="$1"
board="$(dirname "$app")/tests/canvas_board_window"
[ -x "$board" ] || exit 77
source "$(dirname "$0")/scratch_home.sh"
shown=""
trap 'end_and_clean "$shown"' EXIT

"$board" --text > "$scratch/board.log" 2>&1 & shown=$!
window=""
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name "Canvas Board" 2>/dev/null | head -1) || true
    [ -n "$window" ] && grep -q ready "$scratch/board.log" && break
    sleep 0.1
done
[ -n "$window" ] || { echo "no board window"; cat "$scratch/board.log"; exit 1; }
read -r _ x y < <(grep '^box ' "$scratch/board.log")

# Waits up to ten seconds for a line of the board's log.
expect_line() {
    for _ in $(seq 100); do
        grep -qx "$1" "$scratch/board.log" && return 0
        sleep 0.1
    done
    echo "no line $1"
    cat "$scratch/board.log"
    exit 1
}

xdotool mousemove --sync --window "$window" "$x" "$y"
xdotool click --repeat 2 --delay 80 1
expect_line 'editor focused'
xdotool type --delay 40 " typed"
expect_line 'typed=Words typed'
xdotool mousemove --sync --window "$window" 850 40
xdotool click 1
expect_line 'text=Words typed undo=Edit Text'
cat "$scratch/board.log"
grep -qx 'text=Words typed undo=Edit Text' "$scratch/board.log" || { echo "the store did not get the text"; exit 1; }
[ "$(grep -c '^text=' "$scratch/board.log")" = 1 ] || { echo "more than one change"; exit 1; }
echo ok
