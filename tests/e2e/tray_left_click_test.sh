#!/usr/bin/env bash
# Under Openbox with trayer hosting the tray, a left click on the docked icon opens the tray
# menu, the same one the right click opens: its "Settings…" shows the settings window.
set -euo pipefail
app="$1"
command -v trayer >/dev/null || exit 77
source "$(dirname "$0")/scratch_home.sh"
source "$(dirname "$0")/canvas_app.sh"
tray=""
trap 'end_and_clean "$pid" "$tray" "$wm"' EXIT

openbox --sm-disable & wm=$!
eventually bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "no window manager"
source "$(dirname "$0")/tray_settings.sh"
"$app" & pid=$!
wait_for_instance_lock

# The icon takes clicks once it has embedded.
for _ in $(seq 10); do
    xdotool mousemove 11 12 click 1
    wait_until 2 menu_shown && break
done
menu_shown || fail "a left click on the icon opened no menu"
# "Settings…" is the item above "Quit Tavelko", the last one.
xdotool key Up Up Return
wait_until 5 settings_shown || fail "the left-click menu's Settings… showed no settings window"
echo ok
