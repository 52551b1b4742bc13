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

# Runs the command every 0.1 s until it succeeds; fails once the seconds have passed.
wait_until() {
    local tries=$(($1 * 10))
    shift
    for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
    return 1
}

# The process's visible windows with exactly that name.
windows_named() {
    local w
    for w in $({ xdotool search --onlyvisible --pid "$1" 2>/dev/null || true; }); do
        [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$2" ] && echo "$w"
    done
    return 0
}
# The settings window of the application's process ($pid).
settings_window() { windows_named "$pid" "Tavelko Settings" | head -1; }
settings_shown() { [ -n "$(settings_window)" ]; }

has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# Waits up to five seconds for the started copy to write its instance lock.
wait_for_instance_lock() {
    wait_until 5 test -s "$XDG_RUNTIME_DIR/com.quorint.tavelko.vantor.lock" || true
}

# Waits up to five seconds for a line matching the pattern (grep -x when the second argument is
# "whole") in the log file; shows the log and fails the script when none comes.
expect_log() {
    local pattern=$1 log=$2 how=${3:-}
    local flags=-q
    [ "$how" = whole ] && flags=-qx
    for _ in $(seq 50); do
        grep $flags "$pattern" "$log" && return 0
        sleep 0.1
    done
    echo "no line matching $pattern"
    cat "$log"
    exit 1
}
