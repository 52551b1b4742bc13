#!/usr/bin/env bash
# A first start shows the guide; going through it with the keyboard to the last window and
# "Start Using Tavelko" leaves the autostart entry and "onboardingDone". A start with
# "-onboarding screenshotsOff" opens the guide again.
set -euo pipefail
app="$1"
source "$(dirname "$0")/scratch_home.sh"
trap 'kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true; rm -rf "$scratch"' EXIT
# A first run: nothing stored yet. The screenshot folder exists, so "Turn On" succeeds.
rm -f "$XDG_CONFIG_HOME/com.quorint.tavelko.vantor/defaults.json"
mkdir -p "$HOME/Pictures"
defaults="$XDG_CONFIG_HOME/com.quorint.tavelko.vantor/defaults.json"

guide_window() { { xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true; } | head -1; }
wait_for_guide() {
    for _ in $(seq 300); do
        window=$(guide_window)
        if [ -n "$window" ] && xdotool getwindowgeometry "$window" | grep -q "Geometry: 720x520"; then
            return 0
        fi
        sleep 0.1
    done
    echo "no guide window"; exit 1
}
guide_title() { local w; w=$(guide_window); [ -n "$w" ] && xdotool getwindowname "$w" 2>/dev/null || true; }
# The step's main button holds the keyboard focus; Space presses it. The guide's window is
# named after its step, so a new name means the press was taken.
wait_for_focus() {
    for _ in $(seq 300); do
        local w
        w=$(guide_window)
        [ -n "$w" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$w" ] && return 0
        sleep 0.1
    done
    echo "the guide never took the keyboard focus"; exit 1
}
press_main_button() {
    local before
    wait_for_focus
    before=$(guide_title)
    xdotool key --clearmodifiers space
    for _ in $(seq 300); do
        local now
        now=$(guide_title)
        [ -n "$now" ] && [ "$now" != "$before" ] && return 0
        sleep 0.1
    done
    echo "the guide stayed at \"$before\""; exit 1
}

"$app" & pid=$!
wait_for_guide
# Get Started, Continue, Turn On, Done (trusted on X11), then the last window's Start Using.
for _ in 1 2 3 4; do press_main_button; done
wait_for_guide
# The last press closes the guide: its effect is in the settings file.
wait_for_focus
xdotool key --clearmodifiers space
wait_until 5 grep -q '"onboardingDone":true' "$defaults" 2>/dev/null \
    || { echo "onboardingDone not stored"; cat "$defaults"; exit 1; }
grep -q '"screenshotFolderPath"' "$defaults" || { echo "screenshots not turned on"; exit 1; }
entry="$XDG_CONFIG_HOME/autostart/com.quorint.tavelko.vantor.desktop"
[ -f "$entry" ] || { echo "no autostart entry"; exit 1; }
grep -q "^Exec=\"$(readlink -f "$app")\"$" "$entry" || { echo "entry starts another program"; cat "$entry"; exit 1; }
kill -TERM "$pid"; wait "$pid" || true

"$app" -onboarding screenshotsOff & pid=$!
wait_for_guide
[ "$(guide_title)" = "Screenshots are off" ] || { echo "opened at \"$(guide_title)\""; exit 1; }
echo ok
