#!/usr/bin/env bash
# The history shortcut (Alt+V) opens the panel on the screen under the pointer with the
# keyboard in it; Escape closes it and gives the keyboard back to the window that had it.
set -euo pipefail
app="$1"
source "$(dirname "$0")/scratch_home.sh"
pid=""
other=""
trap 'end_and_clean "$pid" "$other"' EXIT

xmessage -geometry +40+40 "other window" & other=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --classname xmessage | head -n 1)
"$app" & pid=$!
wait_for_instance_lock
xdotool windowfocus --sync "$window"
xdotool mousemove --sync 900 500

# The shortcut works once the application has taken it: pressed again until the panel shows.
panel=""
for _ in $(seq 20); do
    xdotool key alt+v
    panel=$(timeout 1 xdotool search --sync --onlyvisible --name "Tavelko History" | head -n 1) || true
    [ -n "$panel" ] && break
done
[ -n "$panel" ] || { echo "the panel did not open"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$panel")"
# Centred on the 1280 x 800 screen, its top 12 % of the height down.
[ "$X" -eq 400 ] && [ "$Y" -eq 96 ] || { echo "panel at $X,$Y"; exit 1; }
wait_until 5 has_focus "$panel" || { echo "the panel did not take the keyboard"; exit 1; }

xdotool key Escape
wait_until 5 has_focus "$window" || { echo "the keyboard did not go back"; exit 1; }
if xdotool search --onlyvisible --name "Tavelko History" >/dev/null; then echo "the panel is still shown"; exit 1; fi
echo "ok"
