#!/usr/bin/env bash
# In a scratch home with a history, a stored setting, a login item and a cached file,
# "Erase All Tavelko Data…" in the settings window and "Erase" in its alert end this copy;
# a new copy starts with the guide, and none of them is left.
set -euo pipefail
app="$1"
command -v trayer >/dev/null || exit 77
source "$(dirname "$0")/scratch_home.sh"
pid=""
fresh=""
source "$(dirname "$0")/tray_settings.sh"
gone() { ! kill -0 "$1" 2>/dev/null; }
# The new copy is no child of this script: it is ended and waited for by its id.
end_fresh() { [ -z "$fresh" ] || { kill "$fresh" 2>/dev/null || true; wait_until 10 gone "$fresh" || true; }; }
trap 'end_fresh; end_and_clean "$pid" "$tray"' EXIT

config="$XDG_CONFIG_HOME/com.quorint.tavelko.vantor"
echo '{"onboardingDone":true,"historyLimit":50}' > "$config/defaults.json"
cached="$XDG_CACHE_HOME/com.quorint.tavelko.vantor/previews/a.png"
mkdir -p "$(dirname "$cached")"
echo png > "$cached"
entry="$XDG_CONFIG_HOME/autostart/com.quorint.tavelko.vantor.desktop"
mkdir -p "$(dirname "$entry")"
printf '[Desktop Entry]\nType=Application\nName=Tavelko\nExec="%s"\n' "$(readlink -f "$app")" > "$entry"
history="$XDG_DATA_HOME/Tavelko/items.json"
lock="$XDG_RUNTIME_DIR/com.quorint.tavelko.vantor.lock"

"$app" & pid=$!
wait_for_instance_lock
# Copied again until the monitor, started a moment after the lock, has seen it.
recorded() { grep -q "erase me" "$history" 2>/dev/null; }
for _ in $(seq 30); do
    printf 'erase me' | xclip -selection clipboard
    wait_until 1 recorded && break
done
recorded || { echo "the copy never reached the history"; exit 1; }

open_settings_from_tray
# "Erase All Tavelko Data…" follows the tab bar and the login toggle in the focus order.
xdotool key Tab Tab space
alert_focused() {
    local w
    w=$(xdotool getwindowfocus 2>/dev/null) || return 1
    [ "$(xdotool getwindowpid "$w" 2>/dev/null)" = "$pid" ] && [ "$(xdotool getwindowname "$w")" = Tavelko ]
}
wait_until 10 alert_focused || { echo "no erase alert"; exit 1; }
# "Erase" is the alert's default button. On a slow start the settings window, still being
# raised, can take the focus back from its alert: while the alert shows it is focused again
# before each Return.
for _ in $(seq 10); do
    alerts=$(windows_named "$pid" Tavelko)
    [ -n "$alerts" ] || break
    xdotool windowfocus --sync "${alerts%%$'\n'*}" 2>/dev/null || true
    xdotool key Return
    wait_until 2 gone "$pid" && break
done

wait_until 20 gone "$pid" || { echo "this copy did not end"; exit 1; }
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || { echo "this copy ended with $status"; exit 1; }
fresh_started() { fresh=$(head -1 "$lock" 2>/dev/null || true); [ -n "$fresh" ] && ! gone "$fresh"; }
wait_until 20 fresh_started || { echo "no new copy"; exit 1; }
guide_shown() { [ -n "$(windows_named "$fresh" "Everything you copy, one key away")" ]; }
wait_until 20 guide_shown || { echo "the new copy shows no guide"; exit 1; }

! grep -rq "erase me" "$XDG_DATA_HOME/Tavelko" || { echo "the history is still there"; exit 1; }
[ ! -e "$cached" ] || { echo "the cache is still there"; exit 1; }
[ ! -e "$entry" ] || { echo "the login item is still there"; exit 1; }
! grep -Eq '"(historyLimit|onboardingDone)"' "$config/defaults.json" 2>/dev/null \
    || { echo "settings are still stored"; cat "$config/defaults.json"; exit 1; }
echo ok
