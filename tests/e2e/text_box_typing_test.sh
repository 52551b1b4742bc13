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

xdotool mousemove --sync --window "$window" "$x" "$y"
xdotool click --repeat 2 --delay 80 1
expect_log 'editor focused' "$scratch/board.log" whole
xdotool type --delay 40 " typed"
expect_log 'typed=Words typed' "$scratch/board.log" whole
xdotool mousemove --sync --window "$window" 850 40
xdotool click 1
expect_log 'text=Words typed undo=Edit Text' "$scratch/board.log" whole
cat "$scratch/board.log"
[ "$(grep -c '^text=' "$scratch/board.log")" = 1 ] || { echo "more than one change"; exit 1; }
echo ok
