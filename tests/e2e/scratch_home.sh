# Sourced by the end-to-end scripts: every standard folder in a fresh scratch folder ($scratch),
# onboarding marked done, so a run never touches the real home folder.
scratch=$(mktemp -d)
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
       XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME/com.quorint.tavelko.vantor"
echo '{"onboardingDone":true}' > "$XDG_CONFIG_HOME/com.quorint.tavelko.vantor/defaults.json"

# The exit trap of every script: ends the processes it started (their ids in the arguments; empty
# ones are skipped) and waits for them before removing the scratch folder, which a copy still
# quitting writes into.
end_and_clean() {
    for p in "$@"; do [ -z "$p" ] || kill "$p" 2>/dev/null || true; done
    for p in "$@"; do [ -z "$p" ] || wait "$p" 2>/dev/null || true; done
    rm -rf "$scratch"
}

# Waits up to five seconds for the started copy to write its instance lock.
wait_for_instance_lock() {
    for _ in $(seq 50); do [ -s "$XDG_RUNTIME_DIR/com.quorint.tavelko.vantor.lock" ] && return 0; sleep 0.1; done
}

# Starts Openbox ($wm) and waits up to five seconds until it manages the screen.
start_window_manager() {
    openbox --sm-disable & wm=$!
    for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" && return 0; sleep 0.1; done
    return 1
}

# Presses the canvas shortcut until the started copy shows an untitled canvas (the shortcut works
# once the application has taken it); prints the canvas window's id, nothing when none showed.
untitled_canvas() {
    local canvas=""
    for _ in $(seq 15); do
        xdotool key alt+shift+v
        canvas=$(timeout 2 xdotool search --sync --onlyvisible --name "^Untitled" | head -n 1) || true
        [ -n "$canvas" ] && break
    done
    echo "$canvas"
}
