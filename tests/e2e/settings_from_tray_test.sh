#!/usr/bin/env bash
# With trayer hosting the tray, "Settings…" from the tray menu shows the settings window
# with the keyboard focus.
set -euo pipefail
app="$1"
command -v trayer >/dev/null || exit 77
source "$(dirname "$0")/scratch_home.sh"
pid=""
source "$(dirname "$0")/tray_settings.sh"
trap 'end_and_clean "$pid" "$tray"' EXIT

"$app" & pid=$!
wait_for_instance_lock
open_settings_from_tray
echo ok
