#!/usr/bin/env bash
# In focus mode a canvas board's top strip moves its window: xdotool drags the strip under a
# window manager and the window's position follows.
set -euo pipefail
app="$1"
board="$(dirname "$app")/tests/canvas_board_window"
[ -x "$board" ] || exit 77
command -v openbox > /dev/null || exit 77
source "$(dirname "$0")/scratch_home.sh"
trap 'kill $wm $shown 2>/dev/null || true; rm -rf "$scratch"' EXIT

openbox > /dev/null 2>&1 & wm=$!
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
"$board" --focus > "$scratch/board.log" 2>&1 & shown=$!
window=""
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name "Canvas Board" 2>/dev/null | head -1) || true
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "no board window"; cat "$scratch/board.log"; exit 1; }
xdotool windowactivate --sync "$window" 2>/dev/null || true

position() { xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y)=' | tr '\n' ' '; }
before="$(position)"
# Press on the strip (the top 28 points of the board), move in steps, release.
xdotool mousemove --sync --window "$window" 450 12
eval "$(xdotool getmouselocation --shell)"
xdotool mousedown 1
for step in $(seq 1 12); do
    xdotool mousemove $((X + step * 10)) $((Y + step * 6))
    sleep 0.05
done
xdotool mouseup 1
after="$before"
for _ in $(seq 50); do
    after="$(position)"
    [ "$before" != "$after" ] && break
    sleep 0.1
done
[ "$before" != "$after" ] || { echo "the window stayed at $before"; exit 1; }
echo "moved from $before to $after"
echo ok
