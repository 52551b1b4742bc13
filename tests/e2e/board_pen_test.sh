#!/usr/bin/env bash
# Drawing on the board as a new user does: in a new canvas window the tools pill's pen button
# takes up the pen, a drag across the empty board draws, Escape puts the pen down, and saving
# writes a ".dorel" whose one sketch item covers the drag.
set -euo pipefail
app="$1"
source "$(dirname "$0")/scratch_home.sh"
source "$(dirname "$0")/canvas_app.sh"
trap 'end_and_clean "$pid" "$wm"' EXIT

start_app_with_window_manager "$app"
show_new_canvas
eval "$(xdotool getwindowgeometry --shell "$canvas")"

# The tools pill sits 14 points from the board's left and bottom edges: 4 points of padding, then
# 32 x 30 buttons 2 apart; the pen is the fifth.
xdotool mousemove --sync --window "$canvas" $((14 + 4 + 4 * 34 + 16)) $((HEIGHT - 14 - 15)) click 1

working() { find "$XDG_DATA_HOME/Tavelko Working" -name canvas.json -exec cat {} + 2>/dev/null; }
# The drag, in window points, through the middle of the board.
x1=$((WIDTH / 2 - 120)); y1=$((HEIGHT / 2 - 60)); x2=$((WIDTH / 2 + 120)); y2=$((HEIGHT / 2 + 40))
xdotool mousemove --sync --window "$canvas" "$x1" "$y1" mousedown 1
for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove --sync --window "$canvas" $((x1 + (x2 - x1) * step / 10)) $((y1 + (y2 - y1) * step / 10))
done
xdotool mouseup 1
drawn() { working | grep -q '"kind":"ink"'; }
eventually drawn || fail "no sketch after the drag: $(working)"
xdotool key Escape

xdotool key ctrl+s
dialog=$(timeout 10 xdotool search --sync --onlyvisible --name "^Save" | head -n 1) || fail "no save panel"
eventually test "$(xdotool getactivewindow)" = "$dialog" || fail "the save panel is not active"
saved="$scratch/Sketch.dorel"
xdotool key ctrl+a
xdotool type --delay 20 "$saved"
xdotool key Return
eventually test -s "$saved" || fail "nothing was saved"

python3 - "$saved" "$x1" "$y1" "$x2" "$y2" <<'PY' || fail "the saved canvas does not hold the sketch"
import json, sys, zipfile
x1, y1, x2, y2 = map(float, sys.argv[2:])
with zipfile.ZipFile(sys.argv[1]) as z:
    items = json.loads(z.read("canvas.json"))
    # Left out while the board keeps its first zoom and pan.
    board = json.loads(z.read("board.json")) if "board.json" in z.namelist() else {}
assert len(items) == 1, items
ink = items[0]
assert ink.get("kind") == "ink", ink
zoom = board.get("zoom", 1)
pan = (board.get("panX", 0), board.get("panY", 0))
# The drag's ends in canvas units; the rectangle holds both, give or take the stroke's width.
ends = [((x - pan[0]) / zoom, (y - pan[1]) / zoom) for x, y in ((x1, y1), (x2, y2))]
slack = ink.get("stroke", 3.5)
left, top = ink["x"] - slack, ink["y"] - slack
right, bottom = ink["x"] + ink["width"] + slack, ink["y"] + ink["height"] + slack
for x, y in ends:
    assert left <= x <= right and top <= y <= bottom, (ends, ink)
assert ink["width"] >= 240 / zoom - slack and ink["height"] >= 100 / zoom - slack, ink
print("saved one sketch at", ink["x"], ink["y"], ink["width"], "x", ink["height"])
PY
echo "ok"
