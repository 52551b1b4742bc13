#!/usr/bin/env bash
# Without any tray: a second start of the same program without arguments exits 0 and the
# running copy brings a canvas forward; "--onboarding ready" shows the guide's last step there; the desktop entry's "Settings" action's command line
# opens the settings window, and its "Quit" action ends the running copy cleanly, its history
# written. A copy of another program path still shows the already-running alert.
set -euo pipefail
app="$1"
source "$(dirname "$0")/scratch_home.sh"
entry="$(dirname "$0")/../../resources/com.quorint.tavelko.vantor.desktop"
pid=""
trap 'end_and_clean "$pid"' EXIT
fail() { echo "$1"; exit 1; }

# The command line of one of the entry's actions, with the built program in place of the
# installed one.
action_command() {
    local exec
    exec=$(awk -v group="[Desktop Action $1]" '$0 == group { inside = 1; next } /^\[/ { inside = 0 }
                                               inside && /^Exec=/ { sub(/^Exec=/, ""); print }' "$entry")
    [ -n "$exec" ] || fail "no action $1 in the desktop entry"
    echo "$app ${exec#TavelkoVantor }"
}
# Runs a second start; it must end with status 0 within twenty seconds (an alert would keep it).
second_start() {
    local status=0
    timeout 20 "$@" > "$scratch/second.log" 2>&1 || status=$?
    [ "$status" -eq 0 ] || { cat "$scratch/second.log"; fail "'$*' ended with $status"; }
}

"$app" & pid=$!
wait_for_instance_lock

canvas_shown() { [ -n "$(xdotool search --onlyvisible --pid "$pid" --name '^Untitled' 2>/dev/null)" ]; }
canvas_shown && fail "a canvas showed before it was asked for"
second_start "$app"
wait_until 10 canvas_shown || fail "no canvas window came forward in the running copy"

# shellcheck disable=SC2046
second_start $(action_command settings)
wait_until 10 settings_shown || fail "the Settings action showed no settings window"

# The guide at a step is handed over too, not answered with the already-running alert (which
# would keep the second start waiting).
second_start "$app" --onboarding ready
guide_shown() { [ -n "$(windows_named "$pid" "You're all set")" ]; }
wait_until 10 guide_shown || fail "--onboarding ready showed no guide in the running copy"

history="$XDG_DATA_HOME/Tavelko/items.json"
recorded() { grep -q "quit after me" "$history" 2>/dev/null; }
for _ in $(seq 30); do
    printf 'quit after me' | xclip -selection clipboard
    wait_until 1 recorded && break
done
recorded || fail "the copy never reached the history"
# shellcheck disable=SC2046
second_start $(action_command quit)
gone() { ! kill -0 "$pid" 2>/dev/null; }
wait_until 20 gone || fail "the Quit action did not end the running copy"
status=0; wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "the running copy ended with $status"
grep -q '"sleptAt"' "$XDG_CONFIG_HOME/com.quorint.tavelko.vantor/defaults.json" || fail "the quit sequence did not run"
recorded || fail "the history lost the copy"
echo ok
