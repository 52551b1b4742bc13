#!/usr/bin/env bash
# A start of the application from another path (another build) shows the already-running alert
# and ends with status 0, while the first copy keeps running; quitting the first copy writes the
# history file. (A second start of the same program hands its request over instead.)
set -euo pipefail
app="$1"
source "$(dirname "$0")/scratch_home.sh"
first=""
trap 'end_and_clean "$first"' EXIT

"$app" & first=$!
wait_for_instance_lock

other="$scratch/other/TavelkoVantor"
mkdir -p "$(dirname "$other")"
cp "$app" "$other"
"$other" > "$scratch/second.log" 2>&1 & second=$!
# The alert is a window of the second copy; answer it with its default button. Windows can
# come and go while it maps, so keep answering whatever visible window it has until it ends.
answered=""
for _ in $(seq 200); do
    kill -0 "$second" 2>/dev/null || break
    for window in $(xdotool search --onlyvisible --pid "$second" --name "Tavelko" 2>/dev/null); do
        xdotool windowactivate "$window" 2>/dev/null || true
        # The alert may close before xdotool finishes with it, which it reports as a failure.
        xdotool key --window "$window" Return 2>/dev/null || true
        answered=yes
    done
    sleep 0.1
done
[ -n "$answered" ] || { echo "no alert window"; exit 1; }
status=0; wait "$second" || status=$?
[ "$status" -eq 0 ] || { echo "second copy ended with $status"; exit 1; }
kill -0 "$first" || { echo "first copy ended"; exit 1; }

kill -TERM "$first"; wait "$first" || true
grep -q '"sleptAt"' "$XDG_CONFIG_HOME/com.quorint.tavelko.vantor/defaults.json" || { echo "quit sequence did not run"; exit 1; }
echo ok
