#!/usr/bin/env bash
# In a new canvas window, "Templates…" opens the gallery; typing "kanban", Return and Return puts
# Project Board on the canvas, and saving writes a ".dorel" that holds its items and its picture.
set -euo pipefail
app="$1"
source "$(dirname "$0")/scratch_home.sh"
source "$(dirname "$0")/canvas_app.sh"
trap 'end_and_clean "$pid" "$wm"' EXIT

start_app_with_window_manager "$app"
show_new_canvas

geometry() { eval "$(xdotool getwindowgeometry --shell "$canvas")"; }
geometry
[ "$WIDTH" -lt 960 ] || [ "$HEIGHT" -lt 720 ] || fail "a new canvas is already ${WIDTH}x$HEIGHT"

# More (left of the window buttons), then "Templates…": on an empty canvas the entries before it
# that can be chosen are New Canvas, Open… and Duplicate.
xdotool mousemove --sync --window "$canvas" $((WIDTH - 124)) 22 click 1
menu() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vx "$canvas" | head -n 1; }
eventually test -n "$(menu)" || fail "the More menu did not open"
xdotool key Down Down Down Down Return

# The gallery grows the window to fit it as it comes on screen.
grown() { geometry; [ "$WIDTH" -ge 960 ] && [ "$HEIGHT" -ge 720 ]; }
eventually grown || fail "the gallery did not open: the window is ${WIDTH}x$HEIGHT"
eventually test "$(xdotool getactivewindow)" = "$canvas" || fail "the canvas is not active again"

xdotool type --delay 40 kanban
xdotool key Return
xdotool key Return

# Every change of an untitled canvas is written to its working folder at once.
working() { find "$XDG_DATA_HOME/Tavelko Working" -name canvas.json -exec cat {} + 2>/dev/null; }
landed() { working | grep -q '"Write the About page"'; }
eventually landed || fail "Project Board did not land: $(working)"

xdotool key ctrl+s
dialog=$(timeout 10 xdotool search --sync --onlyvisible --name "^Save" | head -n 1) || fail "no save panel"
eventually test "$(xdotool getactivewindow)" = "$dialog" || fail "the save panel is not active"
saved="$scratch/Launch.dorel"
xdotool key ctrl+a
xdotool type --delay 20 "$saved"
xdotool key Return
eventually test -s "$saved" || fail "nothing was saved"

python3 - "$saved" <<'PY' || fail "the saved canvas is not Project Board"
import json, re, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    names = set(z.namelist())
    items = json.loads(z.read("canvas.json"))
    texts = {item.get("title") or item.get("text") for item in items}
    for wanted in ("To do", "Doing", "Done", "Write the About page", "Hosting"):
        assert wanted in texts, (wanted, sorted(t for t in texts if t))
    pictures = [item["imageName"] for item in items if "imageName" in item]
    assert len(pictures) == 1, pictures
    assert re.fullmatch(r"[0-9A-F-]{36}\.png", pictures[0]), pictures
    assert pictures[0] in names, (pictures, sorted(names))
    # The bundled picture's bytes, kept as they were.
    assert z.read(pictures[0])[:3] == b"\xff\xd8\xff", z.read(pictures[0])[:8]
    arrows = [item for item in items if item.get("kind") == "arrow"]
    print("saved", len(items), "items,", len(arrows), "arrows,", pictures[0])
PY
echo "ok"
