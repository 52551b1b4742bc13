#!/usr/bin/env bash
# Real pointer events on a note's colour picker: xdotool selects a note, clicks its swatch, then
# "rose" in the real popup; the note takes it in one "Colour" step, the popup stays open, and a
# click outside closes it without another step.
set -euo pipefail
app="$1"
board="$(dirname "$app")/tests/canvas_board_window"
[ -x "$board" ] || exit 77
source "$(dirname "$0")/scratch_home.sh"
shown=""
trap 'end_and_clean $shown' EXIT
log="$scratch/board.log"

# Waits for a line matching the pattern and prints the last such line.
wait_for() {
    for _ in $(seq 50); do
        if grep -q "$1" "$log"; then grep "$1" "$log" | tail -1; return 0; fi
        sleep 0.1
    done
    echo "nothing matching $1" >&2
    cat "$log" >&2
    exit 1
}

click() {
    xdotool mousemove "$1" "$2"
    sleep 0.1
    xdotool click 1
}

"$board" --picker > "$log" 2>&1 & shown=$!
wait_for '^ready$' > /dev/null
read -r _ x y < <(wait_for '^note [0-9]')
click "$x" "$y"
read -r _ x y < <(wait_for '^swatch ')
click "$x" "$y"
read -r _ _ x y < <(wait_for '^colour rose ')
click "$x" "$y"
wait_for '^step Colour | colour rose fill -$' > /dev/null
grep -q '^popover closed$' "$log" && { echo "the choice closed the popup"; cat "$log"; exit 1; }
echo "the note took rose in one Colour step"

# Far from the note and its bar: the board's bottom-right corner.
read -r _ x y < <(wait_for '^note [0-9]')
click $((x + 600)) $((y + 350))
wait_for '^popover closed$' > /dev/null
[ "$(grep -c '^step' "$log")" = 1 ] || { echo "not exactly one step"; cat "$log"; exit 1; }
echo "a click outside closed the popup"
echo ok
