#!/usr/bin/env bash
# The canvas shortcut (Alt+Shift+V) shows an active untitled canvas; Ctrl+= zooms and saves
# the board settings; the shortcut hides it again. Keep on Top reaches the window manager,
# the title strip moves the window, its edges resize it, and a second start naming a canvas
# file hands it to the running copy.
set -euo pipefail
app="$1"
source "$(dirname "$0")/scratch_home.sh"
source "$(dirname "$0")/canvas_app.sh"
trap 'kill $pid $wm 2>/dev/null || true; wait $pid $wm 2>/dev/null || true; rm -rf "$scratch"' EXIT

start_app_with_window_manager "$app"
show_new_canvas

xdotool key ctrl+equal
board() { find "$XDG_DATA_HOME/Tavelko Working" -name board.json -exec cat {} + 2>/dev/null; }
zoomed() { board | grep -q '"zoom":1.25'; }
eventually zoomed || fail "board.json: $(board)"

xdotool key alt+shift+v
eventually bash -c "! xdotool search --onlyvisible --name '^Untitled' >/dev/null" || fail "the canvas did not hide"
xdotool key alt+shift+v
eventually bash -c "xdotool search --onlyvisible --name '^Untitled' >/dev/null" || fail "the canvas did not come back"

geometry() { xdotool getwindowgeometry --shell "$canvas"; }
eval "$(geometry)"
# The pin sits left of the More control, right of the window buttons.
xdotool mousemove --sync --window "$canvas" $((WIDTH - 150)) 22 click 1
states() { xprop -id "$canvas" _NET_WM_STATE; }
above() { states | grep -q "_NET_WM_STATE_ABOVE"; }
eventually above || fail "not above: $(states)"
# On every desktop: by the sticky state where the window manager knows it, else (Openbox) by
# the desktop number of all desktops.
desktops() { xprop -id "$canvas" _NET_WM_STATE _NET_WM_DESKTOP; }
everywhere() { desktops | grep -q "_NET_WM_STATE_STICKY\|_NET_WM_DESKTOP(CARDINAL) = 4294967295"; }
eventually everywhere || fail "not on every desktop: $(desktops)"

# Dragging the strip moves the window.
startX=$X; startY=$Y
xdotool mousemove --sync --window "$canvas" $((WIDTH / 2)) 22 mousedown 1
for step in 1 2 3 4 5; do xdotool mousemove_relative --sync 20 10; sleep 0.05; done
xdotool mouseup 1
moved() { eval "$(geometry)"; [ "$X" -ne "$startX" ] || [ "$Y" -ne "$startY" ]; }
eventually moved || fail "the strip drag did not move the window"

# Dragging the bottom-right corner resizes it.
eval "$(geometry)"
startWidth=$WIDTH; startHeight=$HEIGHT
xdotool mousemove --sync --window "$canvas" $((WIDTH - 2)) $((HEIGHT - 2)) mousedown 1
for step in 1 2 3 4 5; do xdotool mousemove_relative --sync 16 12; sleep 0.05; done
xdotool mouseup 1
resized() { eval "$(geometry)"; [ "$WIDTH" -gt "$startWidth" ] && [ "$HEIGHT" -gt "$startHeight" ]; }
eventually resized || fail "the edge drag did not resize the window"

# A second start naming a canvas file hands it over and ends at once.
file="$scratch/Handed Over.DOREL"
python3 - "$file" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("canvas.json", "[]")
    z.writestr("board.json", '{"format":1}')
PY
status=0
timeout 10 "$app" "$file" || status=$?
[ "$status" -eq 0 ] || fail "the second start ended with $status"
timeout 10 xdotool search --sync --onlyvisible --name "^Handed Over" >/dev/null || fail "the file did not open"
if xdotool search --onlyvisible --name "^Tavelko$" >/dev/null; then fail "an alert was shown"; fi
kill -0 "$pid" || fail "the running copy ended"
echo "ok"
