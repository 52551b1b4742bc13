#!/usr/bin/env bash
# With trayer hosting the tray, "Settings…" from the tray menu shows the settings window
# with the keyboard focus.
set -euo pipefail
app="$1"
command -v trayer >/dev/null || exit 77
source "$(dirname "$0")/scratch_home.sh"
trap 'kill $pid $tray 2>/dev/null || true; wait $pid 2>/dev/null || true; rm -rf "$scratch"' EXIT

trayer --edge top --align left --widthtype pixel --width 200 --heighttype pixel --height 24 & tray=$!
"$app" & pid=$!
wait_for_instance_lock

# The icon embeds at the left of trayer's bar.
icon_click() { xdotool mousemove 11 12 click 3; }
settings_window() { { xdotool search --onlyvisible --pid "$pid" --name "Tavelko Settings" 2>/dev/null || true; } | head -1; }
window=""
for _ in $(seq 50); do
    icon_click
    sleep 0.3
    # "Settings…" is the item above "Quit Tavelko", the last one.
    xdotool key Up Up Return
    sleep 0.5
    window=$(settings_window)
    [ -n "$window" ] && break
    xdotool key Escape
done
[ -n "$window" ] || { echo "no settings window"; exit 1; }
for _ in $(seq 30); do [ "$(xdotool getwindowfocus)" = "$window" ] && break; sleep 0.1; done
[ "$(xdotool getwindowfocus)" = "$window" ] || { echo "settings window without the focus"; exit 1; }
echo ok
