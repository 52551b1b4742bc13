#!/usr/bin/env bash
# With copying turned on, a screenshot saved into the Pictures folder reaches the X clipboard
# as PNG within a second and is recorded in the history with the source "Screenshot".
set -euo pipefail
app="$1"
source "$(dirname "$0")/scratch_home.sh"
pid=""
trap 'end_and_clean "$pid"' EXIT
pictures="$HOME/Pictures"
mkdir -p "$pictures"
printf '{"onboardingDone":true,"screenshotFolderPath":"%s"}' "$pictures" \
    > "$XDG_CONFIG_HOME/com.quorint.tavelko.vantor/defaults.json"
# A 4x3 red picture.
echo 'iVBORw0KGgoAAAANSUhEUgAAAAQAAAADCAIAAAA7ljmRAAAAEElEQVR4nGP4z8AARww4OQD1MQv1NXv7ggAAAABJRU5ErkJggg==' \
    | base64 -d > "$scratch/shot.png"

"$app" & pid=$!
# Watching has begun once the application holds an inotify descriptor.
watching=0
for _ in $(seq 100); do
    if ls -l "/proc/$pid/fd" 2>/dev/null | grep -q inotify; then watching=1; break; fi
    sleep 0.05
done
[ "$watching" -eq 1 ] || { echo "the screenshot folder is not watched"; exit 1; }

clipboard_has_png() {
    xclip -selection clipboard -o -t image/png > "$scratch/out.png" 2>/dev/null \
        && [ "$(head -c 8 "$scratch/out.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ]
}
clipboard_has_png && { echo "a picture was on the clipboard before the screenshot"; exit 1; }

start=$(date +%s%N)
cp "$scratch/shot.png" "$pictures/Screenshot From 2026-12-16 10-00-00.png"
copied=0
while [ $(( $(date +%s%N) - start )) -lt 1000000000 ]; do
    if clipboard_has_png; then copied=1; break; fi
    sleep 0.05
done
[ "$copied" -eq 1 ] || { echo "the screenshot did not reach the clipboard within a second"; exit 1; }

items="$XDG_DATA_HOME/Tavelko/items.json"
for _ in $(seq 100); do
    grep -q '"sourceApp":"Screenshot"' "$items" 2>/dev/null && break
    sleep 0.05
done
grep -q '"sourceApp":"Screenshot"' "$items" || { echo "the screenshot was not recorded"; exit 1; }
grep -q '"kind":"image"' "$items" || { echo "the recorded screenshot is not a picture"; exit 1; }

kill -TERM "$pid"; wait "$pid" || true
echo "ok"
