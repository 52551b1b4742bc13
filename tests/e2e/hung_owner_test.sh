#!/usr/bin/env bash
# A program that takes the clipboard, lists its formats and then never hands any of them over
# holds up nothing: while the application waits for it, the history panel opens at once, and
# the next ordinary copy is recorded.
set -euo pipefail
app="$1"
offer="$(dirname "$app")/tests/clipboard_offer"
source "$(dirname "$0")/scratch_home.sh"
pid=""
hung=""
trap 'end_and_clean "$pid" "$hung"' EXIT
history="$XDG_DATA_HOME/Tavelko/items.json"
texts() { [ -f "$history" ] && python3 -c 'import json,sys; print([i.get("text") for i in json.load(open(sys.argv[1]))])' "$history" || echo "[]"; }
recorded() { texts | grep -q "$1"; }
panel_shown() { xdotool search --onlyvisible --name "Tavelko History" >/dev/null 2>&1; }

"$app" & pid=$!
wait_for_instance_lock
# The shortcut works once the application has taken it: pressed again until the panel shows.
for _ in $(seq 20); do
    xdotool key alt+v
    wait_until 1 panel_shown && break
done
panel_shown || { echo "the panel did not open"; exit 1; }
xdotool key Escape
wait_until 5 bash -c '! xdotool search --onlyvisible --name "Tavelko History" >/dev/null 2>&1' \
    || { echo "the panel did not close"; exit 1; }

# Copied again until the application asks for the data, which never comes.
for attempt in $(seq 30); do
    "$offer" --hang "text/plain=never handed over" "image/png=never handed over" "text/uri-list=file:///never" > "$scratch/hung.$attempt" & hung=$!
    wait_until 1 grep -q hanging "$scratch/hung.$attempt" && break
    kill "$hung"; wait "$hung" 2>/dev/null || true; hung=""
done
[ -n "$hung" ] || { echo "the application never asked the hung program for its data"; exit 1; }

# Waiting on the owner's thread would hold the panel back for many seconds.
xdotool key alt+v
wait_until 8 panel_shown || { echo "the panel did not open beside the hung program"; exit 1; }
xdotool key Escape

printf 'copied after the hung program' | xclip -selection clipboard
wait_until 20 recorded 'copied after the hung program' \
    || { echo "the next copy was not recorded: $(texts)"; exit 1; }
if recorded 'never handed over'; then echo "recorded what was never handed over"; exit 1; fi
kill -0 "$pid" || { echo "the application ended"; exit 1; }
echo ok
