#!/usr/bin/env bash
# A quick click on a canvas window's title strip (press and release at once, as a touchpad tap
# gives) leaves the window where it is, and plain pointer moves afterwards do not carry it; a
# drag with the button held moves it.
set -euo pipefail
app="$1"
source "$(dirname "$0")/scratch_home.sh"
source "$(dirname "$0")/canvas_app.sh"
trap 'end_and_clean "$pid" "$wm"' EXIT

start_app_with_window_manager "$app"
show_new_canvas

position() { xdotool getwindowgeometry --shell "$canvas" | grep -E '^(X|Y)=' | tr '\n' ' '; }
eval "$(xdotool getwindowgeometry --shell "$canvas")"
strip_x=$((WIDTH / 2)); strip_y=22

# A held drag moves the window.
before="$(position)"
xdotool mousemove --sync --window "$canvas" $strip_x $strip_y mousedown 1
for _ in 1 2 3 4 5; do xdotool mousemove_relative --sync 20 10; sleep 0.05; done
xdotool mouseup 1
moved() { [ "$(position)" != "$before" ]; }
eventually moved || fail "the strip drag did not move the window from $before"
settled() { local a; a="$(position)"; sleep 0.2; [ "$a" = "$(position)" ]; }
eventually settled || fail "the window keeps moving after the drag"

# An instant click, then the pointer wanders without a button.
before="$(position)"
xdotool mousemove --sync --window "$canvas" $strip_x $strip_y
xdotool mousedown 1 mouseup 1
for _ in 1 2 3 4 5 6; do xdotool mousemove_relative --sync 25 15; done
# The window must not follow: watch it for a second.
if wait_until 1 moved; then fail "the window followed the pointer after a click: $before -> $(position)"; fi
echo ok
