#!/usr/bin/env bash
# Real drops through XDND from another process onto the application's canvas: a PNG file dragged
# as a file manager offers it and a picture dragged as a browser offers it both reach the
# canvas's "canvas.json"; a dragged canvas file opens in a window of its own and leaves the
# canvas alone. xdotool presses on the drag source, moves onto the board and lets go.
set -euo pipefail
app="$1"
source_app="$(dirname "$app")/tests/drag_source"
[ -x "$source_app" ] || exit 77
source "$(dirname "$0")/scratch_home.sh"
source "$(dirname "$0")/canvas_app.sh"
drag=
trap 'end_and_clean "$drag" "$pid" "$wm"' EXIT

# A 64 x 48 PNG and a canvas file with one note.
picture="$scratch/Dropped Picture.png"
python3 - "$picture" <<'PY'
import struct, sys, zlib
w, h = 64, 48
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
rows = b"".join(b"\0" + bytes([40, 120, 200]) * w for _ in range(h))
with open(sys.argv[1], "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
PY
document="$scratch/Dropped Board.DOREL"
python3 - "$document" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("canvas.json", '[{"id":"6A1D2E8C-3F4B-4C5D-9E6F-7A8B9C0D1E2F","x":0,"y":0,"width":220,"height":160}]')
    z.writestr("board.json", '{"format":1}')
PY

start_app_with_window_manager "$app"
show_new_canvas
# Clear of the drag source, which sits near the top-right corner of the screen.
xdotool windowmove --sync "$canvas" 40 120
eval "$(xdotool getwindowgeometry --shell "$canvas")"
targetX=$((X + WIDTH / 2)); targetY=$((Y + HEIGHT / 2))

canvas_json() { find "$XDG_DATA_HOME/Tavelko Working" -name canvas.json -exec cat {} + 2>/dev/null; }
pictures() { canvas_json | grep -o '"imageName"' | wc -l; }
has_pictures() { [ "$(pictures)" -eq "$1" ]; }

# Starts the drag source with the given offer, drags from it onto the board and lets go once the
# board has taken the drag; waits until the source saw the drop. The source stays until the next
# drag: the board reads the dragged data from it after the drop.
drop() {
    end_drag
    "$source_app" "$@" > "$scratch/drag.log" 2>&1 & drag=$!
    eventually grep -q ready "$scratch/drag.log" || fail "no drag source"
    local window
    window=$(timeout 5 xdotool search --sync --onlyvisible --name "^Drag Source$" | head -n 1) \
        || fail "no drag source window"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    local fromX=$((X + WIDTH / 2)) fromY=$((Y + HEIGHT / 2))
    xdotool mousemove --sync "$fromX" "$fromY" mousedown 1
    for step in 1 2 3 4 5 6 7 8; do
        xdotool mousemove --sync $((fromX + (targetX - fromX) * step / 8)) $((fromY + (targetY - fromY) * step / 8))
    done
    # The target answers each move; nudge until it has taken the drag.
    taken() { xdotool mousemove_relative --sync 1 1; grep -q accepted "$scratch/drag.log"; }
    eventually taken || { xdotool mouseup 1; fail "the board did not take the drag: $(cat "$scratch/drag.log")"; }
    xdotool mouseup 1
    eventually grep -q '^dropped$' "$scratch/drag.log" || fail "no drop: $(cat "$scratch/drag.log")"
}
end_drag() {
    [ -z "$drag" ] || { kill "$drag"; wait "$drag" 2>/dev/null || true; drag=; }
}

drop --files "$picture"
eventually has_pictures 1 || fail "the dropped file is not on the canvas: $(canvas_json)"
echo "a file manager's PNG landed"

drop --browser "$picture"
eventually has_pictures 2 || fail "the browser's picture is not on the canvas: $(canvas_json)"
echo "a browser's picture landed"

drop --files "$document"
timeout 10 xdotool search --sync --onlyvisible --name "^Dropped Board" >/dev/null || fail "the canvas file did not open"
has_pictures 2 || fail "the canvas changed: $(canvas_json)"
echo "the canvas file opened as a document"
echo ok
