# Sourced, after scratch_home.sh, by the scripts that drive the application's canvas windows under
# a window manager. The caller's exit trap ends $pid and $wm.
pid=; wm=

fail() { echo "$1"; exit 1; }
# Waits up to ten seconds for a command to succeed.
eventually() { wait_until 10 "$@"; }

# Openbox, then the application ($1).
start_app_with_window_manager() {
    openbox --sm-disable & wm=$!
    eventually bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "no window manager"
    "$1" & pid=$!
    wait_for_instance_lock
}

# The canvas shortcut (Alt+Shift+V) shows an active untitled canvas, its window id in $canvas. The
# shortcut works once the application has taken it: pressed again until the canvas shows.
show_new_canvas() {
    canvas=""
    for _ in $(seq 15); do
        xdotool key alt+shift+v
        canvas=$(timeout 2 xdotool search --sync --onlyvisible --name "^Untitled" | head -n 1) || true
        [ -n "$canvas" ] && break
    done
    [ -n "$canvas" ] || fail "the canvas did not show"
    eventually test "$(xdotool getactivewindow)" = "$canvas" || fail "the canvas is not active"
}
