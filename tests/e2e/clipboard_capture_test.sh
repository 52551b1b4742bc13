#!/usr/bin/env bash
# Copies made by other X11 clients land in the history: a text, a PNG picture and a list of
# files, newest first, each once; a copy marked by a password manager is left out, and so are
# copies while the application in front is excluded.
set -euo pipefail
app="$1"
offer="$(dirname "$app")/tests/clipboard_offer"
source "$(dirname "$0")/scratch_home.sh"
pid=""
offered=""
copier=""
trap 'end_and_clean "$pid" "$offered" "$copier"' EXIT
history="$XDG_DATA_HOME/Tavelko/items.json"

# Something already on the clipboard at launch is not a new copy.
printf 'before launch' | xclip -selection clipboard
"$app" & pid=$!

count() { [ -f "$history" ] && python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))))' "$history" || echo 0; }
wait_for_count() {
    for _ in $(seq 100); do [ "$(count)" -ge "$1" ] && return 0; sleep 0.1; done
    echo "history holds $(count) entries, expected $1"; exit 1
}
# An offer prints "asked" once the application asked which formats it has: it looked at that copy.
asked() { grep -q asked "$1" 2>/dev/null; }

# A copy made before the monitor started counts as there at launch: copied again until seen.
for _ in $(seq 30); do
    printf 'copied text' | xclip -selection clipboard
    for _ in $(seq 10); do [ "$(count)" -ge 1 ] && break 2; sleep 0.1; done
done
wait_for_count 1
# A secret from a password manager: text with the desktop's hint. The next copy waits until the
# application has looked at this one, or it would never be judged.
"$offer" "text/plain=hunter2" "x-kde-passwordManagerHint=secret" > "$scratch/marked" & offered=$!
wait_until 10 asked "$scratch/marked" || { echo "the application never looked at the marked copy"; exit 1; }
base64 -d > "$scratch/pixel.png" <<'PNG'
iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGP8z8DAwMDAxMDAwMDAAAANHQEDasKb6QAAAABJRU5ErkJggg==
PNG
xclip -selection clipboard -t image/png -i "$scratch/pixel.png"
wait_for_count 2
mkdir -p "$scratch/files"
touch "$scratch/files/a.txt" "$scratch/files/b.txt"
printf 'file://%s\nfile://%s\n' "$scratch/files/a.txt" "$scratch/files/b.txt" \
    | xclip -selection clipboard -t text/uri-list
wait_for_count 3

# A copy made in the application in front names it as its source; once that application is
# excluded, its copies are left out.
"$offer" --window & offered=$!
window=""
for _ in $(seq 100); do
    window=$(xdotool search --pid "$offered" 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "no window of the application in front"; exit 1; }
xprop -root -format _NET_ACTIVE_WINDOW 32x -set _NET_ACTIVE_WINDOW "$window"
printf 'from the window' | xclip -selection clipboard
wait_for_count 4
kill -TERM "$pid"; wait "$pid" || true; pid=""
python3 - "$XDG_CONFIG_HOME/com.quorint.tavelko.vantor/defaults.json" <<'PY'
import json, sys
path = sys.argv[1]
values = json.load(open(path))
values["ignoredApps"] = ["Offer"]
json.dump(values, open(path, "w"))
PY
"$app" & pid=$!
# Made again until the application looks at it: a copy from before its monitor started counts as
# there at launch and would prove nothing. Each copy replaces the last, whose offer then ends.
for attempt in $(seq 30); do
    "$offer" "text/plain=copied in the excluded application" > "$scratch/excluded.$attempt" & copier=$!
    for _ in $(seq 10); do asked "$scratch/excluded.$attempt" && break 2; sleep 0.1; done
done
asked "$scratch/excluded.$attempt" || { echo "the application never looked at the excluded copy"; exit 1; }
kill "$offered"; wait "$offered" 2>/dev/null || true; offered=""
# The window named in front is gone: the copy has no source and the application carries on.
# (Copies within 1.5 s of leaving the excluded application would still be left out.)
xprop -root -format _NET_ACTIVE_WINDOW 32x -set _NET_ACTIVE_WINDOW 0x3fffff
# Copied again until the 1.5 s after leaving the excluded application have passed as the
# application counts them.
for _ in $(seq 30); do
    printf 'after a vanished window' | xclip -selection clipboard
    for _ in $(seq 5); do [ "$(count)" -ge 5 ] && break 2; sleep 0.1; done
done
wait_for_count 5
kill -0 "$pid" || { echo "the application ended"; exit 1; }

kill -TERM "$pid"; wait "$pid" || true; pid=""
python3 - "$history" "$scratch/files" <<'PY'
import json, sys
items = json.load(open(sys.argv[1]))
kinds = [item["kind"] for item in items]
assert kinds == ["text", "text", "file", "image", "text"], kinds
assert items[0]["text"] == "after a vanished window" and "sourceApp" not in items[0], items[0]
assert items[1]["text"] == "from the window" and items[1]["sourceApp"] == "Offer", items[1]
assert items[2]["text"] == sys.argv[2] + "/a.txt\n" + sys.argv[2] + "/b.txt", items[2]
assert items[4]["text"] == "copied text", items[4]
texts = [item.get("text") for item in items]
assert "hunter2" not in texts and "before launch" not in texts, texts
assert len({item["fingerprint"] for item in items}) == len(items)
PY
[ -f "$XDG_DATA_HOME/Tavelko/images/$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))[3]["imageName"])' "$history")" ] \
    || { echo "picture file missing"; exit 1; }
echo ok
